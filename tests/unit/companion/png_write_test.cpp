// The zlib-only PNG writer, read back by Allegro's PNG add-on: sizes from one pixel to wider
// than a band of rows, every palette index, and the failures that must leave no file.

#include "shell/png_write.h"

#include <allegro.h>
#include <gtest/gtest.h>
#include <loadpng.h>   // Required for: load_png, the reader to hold the writer to
#include <sys/stat.h>  // Required for: stat(), to see that no file is left

#include <cerrno>
#include <string>

#include "companion_test_support.h"
#include "headless.h"
#include "shell/startup.h"

namespace {

class PngWrite : public CompanionTest {};

TEST_F(PngWrite, ReadsBackPixelForPixelInThePalette) {
  const RGB* palette = static_cast<const RGB*>(data_file[2].dat);
  // (width, height): a pixel, odd sizes, the view, rows wider than a band can hold in part.
  const int sizes[][2] = {{1, 1}, {7, 3}, {512, 512}, {2048, 40}, {16383, 2}};
  for (const auto& size : sizes) {
    BITMAP* bitmap = create_bitmap_ex(8, size[0], size[1]);
    ASSERT_NE(bitmap, nullptr);
    // Every index, in runs and alone, so that both deflate's runs and literals are used.
    for (int y = 0; y < bitmap->h; y++) {
      for (int x = 0; x < bitmap->w; x++) bitmap->line[y][x] = (uint8_t)((x / (1 + y % 5)) * 7 + y);
    }
    const std::string path = directory + "/out.png";
    ASSERT_EQ(png_write_file(path.c_str(), bitmap, palette), 0) << size[0] << "x" << size[1];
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
