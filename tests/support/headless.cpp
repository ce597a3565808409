// The unit tests' main(): Allegro with SYSTEM_NONE, 8-bit memory bitmaps, the built data file.

#include "headless.h"

#include <gtest/gtest.h>
#include <unistd.h>  // Required for: getpid()

#include <cstdio>
#include <cstdlib>

#include "shell/startup.h"

// back_buffer is an 8-bit bitmap, so the value is a palette index.
int pixel(int x, int y) { return getpixel(back_buffer, x, y); }

void clear_back_buffer() {
  // The clip rectangle is reset first because a test may have narrowed it, and clear_to_color only
  // clears inside it.
  set_clip_rect(back_buffer, 0, 0, SCREEN_SIZE - 1, SCREEN_SIZE - 1);
  clear_to_color(back_buffer, 0);
}

std::string fixture_path(const char* name) { return std::string(KORVANE_FIXTURES) + "/" + name; }

std::string scratch_directory(const char* test_name) {
  char dir[512];
  std::snprintf(dir, sizeof dir, "/tmp/korvane_test_%d_%s", static_cast<int>(getpid()), test_name);
  std::string cmd = std::string("rm -rf '") + dir + "' && mkdir -p '" + dir + "'";
  // When the shell command fails the test gets /tmp, which is neither fresh nor empty.
  if (std::system(cmd.c_str()) != 0) return "/tmp";
  return dir;
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (start_headless(KORVANE_DAT_PATH) != 0) {
    std::fprintf(stderr, "cannot start Allegro headless with %s\n", KORVANE_DAT_PATH);
    return 1;
  }
  clear_back_buffer();
  const int status = RUN_ALL_TESTS();
  // Freed only after every test has run, since all the tests share back_buffer and data_file.
  destroy_bitmap(back_buffer);
  unload_datafile(data_file);
  return status;
}
