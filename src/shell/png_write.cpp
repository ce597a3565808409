// The PNG writer: signature, IHDR, PLTE, IDAT chunks and IEND. The rows are compressed by
// png_deflate.

#include "shell/png_write.h"

#include <fcntl.h>   // Required for: open()
#include <unistd.h>  // Required for: close()

#include <cerrno>
#include <cstdint>  // Required for: uint8_t, uint32_t, uint64_t
#include <cstdio>
#include <cstring>  // Required for: std::memcpy

#include "shell/png_deflate.h"  // Required for: png_deflate, the IDAT chunks' data

constexpr int PNG_COLOURS = 256;
constexpr int PNG_VGA_MAX = 63;  // the palette's components are 6-bit

// ----------------------------------------------------------------------------------------
// Checksums
// ----------------------------------------------------------------------------------------
static uint32_t png_crc_table[256];

static uint32_t png_crc(uint32_t crc, const uint8_t* data, size_t length) {
  if (png_crc_table[1] == 0) {
    for (uint32_t n = 0; n < 256; n++) {
      uint32_t c = n;
      for (int k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      png_crc_table[n] = c;
    }
  }
  crc = ~crc;
  for (size_t i = 0; i < length; i++) crc = png_crc_table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// ----------------------------------------------------------------------------------------
// Chunks
// ----------------------------------------------------------------------------------------
static void png_put_32(uint8_t* at, uint32_t value) {
  at[0] = (uint8_t)(value >> 24);
  at[1] = (uint8_t)(value >> 16);
  at[2] = (uint8_t)(value >> 8);
  at[3] = (uint8_t)value;
}

// One chunk: length, type, data and the CRC of type and data.
static int png_put_chunk(FILE* file, const char* type, const uint8_t* data, uint32_t length) {
  uint8_t head[8];
  png_put_32(head, length);
  for (int i = 0; i < 4; i++) head[4 + i] = (uint8_t)type[i];
  uint32_t crc = png_crc(0, head + 4, 4);
  if (length) crc = png_crc(crc, data, length);
  uint8_t tail[4];
  png_put_32(tail, crc);
  return std::fwrite(head, 1, 8, file) == 8 &&
                 (length == 0 || std::fwrite(data, 1, length, file) == length) &&
                 std::fwrite(tail, 1, 4, file) == 4
             ? 0
             : -1;
}

// The compressed rows as IDAT chunks, as png_deflate hands them over.
static int png_put_data(void* file, const uint8_t* bytes, uint32_t size) {
  return png_put_chunk(static_cast<FILE*>(file), "IDAT", bytes, size);
}

int png_write_file(const char* path, BITMAP* bitmap, const RGB* palette) {
  if (!bitmap || bitmap_color_depth(bitmap) != 8) {
    errno = EINVAL;
    return -1;
  }
  // Trap: on a failure only a file made here is removed. The path may name the user's
  // earlier file, or a device such as /dev/full, which root could otherwise delete.
  int created = 1;
  int fd = open(path, O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (fd < 0 && errno == EEXIST) {
    created = 0;
    fd = open(path, O_WRONLY | O_TRUNC);
  }
  if (fd < 0) return -1;
  FILE* file = fdopen(fd, "wb");
  if (!file) {
    close(fd);
    return -1;
  }
  static const uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  uint8_t header[13];
  png_put_32(header, (uint32_t)bitmap->w);
  png_put_32(header + 4, (uint32_t)bitmap->h);
  header[8] = 8;   // bits per index
  header[9] = 3;   // palette colour
  header[10] = 0;  // deflate
  header[11] = 0;  // adaptive filters, each row's filter byte 0 here
  header[12] = 0;  // not interlaced
  uint8_t colours[3 * PNG_COLOURS];
  for (int i = 0; i < PNG_COLOURS; i++) {
    colours[3 * i] = (uint8_t)(palette[i].r * 255 / PNG_VGA_MAX);
    colours[3 * i + 1] = (uint8_t)(palette[i].g * 255 / PNG_VGA_MAX);
    colours[3 * i + 2] = (uint8_t)(palette[i].b * 255 / PNG_VGA_MAX);
  }
  errno = 0;
  int status = std::fwrite(SIGNATURE, 1, 8, file) == 8 ? 0 : -1;
  if (status == 0) status = png_put_chunk(file, "IHDR", header, sizeof header);
  if (status == 0) status = png_put_chunk(file, "PLTE", colours, sizeof colours);
  if (status == 0) status = png_deflate(bitmap, png_put_data, file);
  if (status == 0) status = png_put_chunk(file, "IEND", nullptr, 0);
  // A full disk often shows only when the buffer is flushed.
  if (std::fclose(file) != 0) status = -1;
  if (status != 0 && created) {
    const int why = errno;
    std::remove(path);
    errno = why;
  }
  return status;
}
