// The PNG writer: signature, IHDR, PLTE, one IDAT and IEND. Rows go unfiltered to deflate's
// run-length strategy: the pictures are mostly runs of the background, and finding longer
// matches cost most of a thumbnail's time for a few hundred bytes.

#include "shell/png_write.h"

#include <fcntl.h>   // Required for: open()
#include <unistd.h>  // Required for: close()
#include <zlib.h>    // Required for: deflate(), crc32()

#include <cerrno>
#include <cstdint>  // Required for: uint8_t, uint32_t
#include <cstdio>
#include <cstring>  // Required for: std::memcpy

constexpr int PNG_COLOURS = 256;
constexpr int PNG_VGA_MAX = 63;          // the palette's components are 6-bit
constexpr int PNG_CHUNK_BUFFER = 16384;  // bytes of deflate output written at a time
constexpr int PNG_BAND_BUFFER = 16384;   // bytes of rows deflated at a time, at least a row
// Run-length matches reach one byte back only: a small window and hash compress as well as
// the largest, and deflate's state shrinks from about 270 KiB to about 20 KiB, which matters
// here, as each page first touched costs a fault. Below 4 KiB the window slides so often
// that it costs a fifth more instructions.
constexpr int PNG_WINDOW_BITS = 12;
constexpr int PNG_MEMORY_LEVEL = 2;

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
  uLong crc = crc32(0, head + 4, 4);
  if (length) crc = crc32(crc, data, length);
  uint8_t tail[4];
  png_put_32(tail, (uint32_t)crc);
  return std::fwrite(head, 1, 8, file) == 8 &&
                 (length == 0 || std::fwrite(data, 1, length, file) == length) &&
                 std::fwrite(tail, 1, 4, file) == 4
             ? 0
             : -1;
}

// Feeds what stream holds to deflate and writes what comes out as IDAT chunks; with Z_FINISH
// until the stream has ended.
static int png_deflate(FILE* file, z_stream* stream, int flush) {
  static uint8_t out[PNG_CHUNK_BUFFER];
  for (;;) {
    stream->next_out = out;
    stream->avail_out = sizeof out;
    const int result = deflate(stream, flush);
    if (result == Z_STREAM_ERROR) return -1;
    const uint32_t made = (uint32_t)(sizeof out - stream->avail_out);
    if (made && png_put_chunk(file, "IDAT", out, made) != 0) return -1;
    if (flush == Z_FINISH ? result == Z_STREAM_END : stream->avail_in == 0) return 0;
  }
}

// The rows, each after its filter byte 0 (none), deflated into IDAT chunks, a band of rows
// per call to deflate.
static int png_put_image(FILE* file, BITMAP* bitmap) {
  static uint8_t band[PNG_BAND_BUFFER];
  const size_t row = (size_t)bitmap->w + 1;
  if (row > sizeof band) {
    errno = EINVAL;
    return -1;
  }
  z_stream stream = {};
  if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, PNG_WINDOW_BITS, PNG_MEMORY_LEVEL, Z_RLE) !=
      Z_OK)
    return -1;
  int status = 0;
  size_t filled = 0;
  for (int y = 0; y <= bitmap->h && status == 0; y++) {
    const int last = y == bitmap->h;
    if (filled > 0 && (last || filled + row > sizeof band)) {
      stream.next_in = band;
      stream.avail_in = (uInt)filled;
      status = png_deflate(file, &stream, last ? Z_FINISH : Z_NO_FLUSH);
      filled = 0;
    }
    if (last) break;
    band[filled] = 0;
    std::memcpy(band + filled + 1, bitmap->line[y], (size_t)bitmap->w);
    filled += row;
  }
  deflateEnd(&stream);
  return status;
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
  if (status == 0) status = png_put_image(file, bitmap);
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
