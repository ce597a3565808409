// The PNG writer and its own deflate, read back by Allegro's PNG add-on (libpng and zlib,
// which check every CRC and the stream's checksum): sizes from one pixel to the widest row,
// pictures that take each kind of match, every palette index, and the failures that must
// leave no file.

#include "shell/png_write.h"

#include <allegro.h>
#include <gtest/gtest.h>
#include <loadpng.h>   // Required for: load_png, the reader to hold the writer to
#include <sys/stat.h>  // Required for: stat(), to see that no file is left
#include <zlib.h>      // Required for: uncompress, the stream held to its checksum

#include <cerrno>
#include <string>

#include "companion_test_support.h"
#include "headless.h"
#include "shell/startup.h"

namespace {

class PngWrite : public CompanionTest {};

// The rows as the IDAT chunks carry them (each after its filter byte), inflated by zlib, which
// checks the stream's own checksum; "" when they do not inflate to exactly size bytes.
std::string inflated_rows(const std::string& png, size_t size) {
  std::string stream;
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(png.data()) + at;
    const size_t length = (size_t)p[0] << 24 | (size_t)p[1] << 16 | (size_t)p[2] << 8 | p[3];
    if (png.compare(at + 4, 4, "IDAT") == 0) stream += png.substr(at + 8, length);
    at += 12 + length;
  }
  std::string rows(size + 1, '\0');
  uLongf made = (uLongf)rows.size();
  if (uncompress(reinterpret_cast<Bytef*>(&rows[0]), &made,
                 reinterpret_cast<const Bytef*>(stream.data()), (uLong)stream.size()) != Z_OK ||
      made != size)
    return "";
  rows.resize(size);
  return rows;
}

TEST_F(PngWrite, ReadsBackPixelForPixelInThePalette) {
  const RGB* palette = static_cast<const RGB*>(data_file[2].dat);
  // (width, height, picture): a pixel, odd sizes, the view, the widest row there is room
  // for. Pictures: every index in runs and alone (runs and literals); noise (literals only);
  // stripes that repeat the row above (matches one row back, runs across rows); one colour
  // (runs of the longest length, from row to row).
  const int sizes[][3] = {{1, 1, 0},     {7, 3, 0},     {512, 512, 0}, {2048, 40, 0},
                          {16383, 2, 0}, {300, 200, 1}, {1, 50, 2},    {513, 64, 2},
                          {600, 9, 3},   {258, 4, 2},   {16383, 3, 3}, {100, 7, 1}};
  uint32_t noise = 12345;
  for (const auto& size : sizes) {
    BITMAP* bitmap = create_bitmap_ex(8, size[0], size[1]);
    ASSERT_NE(bitmap, nullptr);
    for (int y = 0; y < bitmap->h; y++) {
      for (int x = 0; x < bitmap->w; x++) {
        noise = noise * 1103515245u + 12345u;
        const int kinds[] = {(x / (1 + y % 5)) * 7 + y, (int)(noise >> 16), (x * 37 / 5) % 11 + 200,
                             121};
        bitmap->line[y][x] = (uint8_t)kinds[size[2]];
      }
    }
    const std::string path = directory + "/out.png";
    ASSERT_EQ(png_write_file(path.c_str(), bitmap, palette), 0)
        << size[0] << "x" << size[1] << " picture " << size[2];
    std::string rows;
    for (int y = 0; y < bitmap->h; y++)
      rows += '\0' + std::string(reinterpret_cast<const char*>(bitmap->line[y]), (size_t)bitmap->w);
    EXPECT_EQ(inflated_rows(read_file(path), rows.size()), rows)
        << size[0] << "x" << size[1] << " picture " << size[2];
    PALETTE read_palette;
    BITMAP* read = load_png(path.c_str(), read_palette);
    ASSERT_NE(read, nullptr) << size[0] << "x" << size[1];
    ASSERT_EQ(read->w, bitmap->w);
    ASSERT_EQ(read->h, bitmap->h);
    int differing = 0;
    for (int y = 0; y < bitmap->h; y++) {
      for (int x = 0; x < bitmap->w; x++) differing += getpixel(read, x, y) != bitmap->line[y][x];
    }
    EXPECT_EQ(differing, 0) << size[0] << "x" << size[1];
    for (int i = 0; i < 256; i++) {
      EXPECT_EQ(read_palette[i].r, palette[i].r) << i;
      EXPECT_EQ(read_palette[i].b, palette[i].b) << i;
    }
    destroy_bitmap(read);
    destroy_bitmap(bitmap);
  }
}

TEST_F(PngWrite, AFailureSaysWhyAndLeavesNoFile) {
  BITMAP* bitmap = create_bitmap_ex(8, 64, 64);
  clear_bitmap(bitmap);
  const RGB* palette = static_cast<const RGB*>(data_file[2].dat);
  struct Case {
    std::string path;
    int error;
  } cases[] = {
      {directory + "/missing/out.png", ENOENT},
      {"/dev/full", ENOSPC},  // the write fails, as on a full disk; the device stays
  };
  for (const Case& c : cases) {
    errno = 0;
    EXPECT_EQ(png_write_file(c.path.c_str(), bitmap, palette), -1) << c.path;
    EXPECT_EQ(errno, c.error) << c.path;
  }
  struct stat info;
  EXPECT_EQ(stat((directory + "/missing").c_str(), &info), -1);
  EXPECT_EQ(stat("/dev/full", &info), 0) << "a failed write removed a file it had not made";
  destroy_bitmap(bitmap);
}

}  // namespace
