// The screenshot key's file: written under a temporary name, then hard-linked to the first
// free korvane_NNN.png, so that a name taken meanwhile by another program is never replaced
// and a failed write leaves no half file behind.

#include "shell/screenshot.h"

#include <allegro.h>   // Required for: get_palette(), PALETTE
#include <sys/stat.h>  // Required for: fchmod(), umask()
#include <unistd.h>    // Required for: link(), unlink(), close()

#include <cerrno>
#include <cstdio>
#include <cstdlib>  // Required for: mkstemp()

#include "shell/png_write.h"
#include "shell/startup.h"  // Required for: back_buffer

// The next number to try: one past the last file written, so that each press costs one link
// however many screenshots the directory already holds from this run.
static int screenshot_next = 1;

int screenshot_save(char* name_out) {
  if (!back_buffer) return -1;
  // Dot-named, so that a file manager does not show it in the moment it exists.
  char temporary[] = ".korvane_shot_XXXXXX";
  const int fd = mkstemp(temporary);
  if (fd < 0) return -1;
  // mkstemp makes the file private; a screenshot gets the mode any new file gets.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  close(fd);
  // The display's palette, not the data file's: the PNG is what the screen shows.
  PALETTE palette;
  get_palette(palette);
  if (png_write_file(temporary, back_buffer, palette) != 0) {
    unlink(temporary);
    return -1;
  }
  int status = -1;
  char name[SCREENSHOT_NAME_SIZE];
  for (int number = screenshot_next; number <= SCREENSHOT_MAX_NUMBER; number++) {
    std::snprintf(name, sizeof name, "korvane_%03d.png", number);
    // Trap: rename() would replace a file of that name; link() refuses with EEXIST.
    if (link(temporary, name) == 0) {
      screenshot_next = number + 1;
      if (name_out) std::snprintf(name_out, SCREENSHOT_NAME_SIZE, "%s", name);
      status = 0;
      break;
    }
    if (errno != EEXIST) break;
  }
  unlink(temporary);
  return status;
}
