// --help and --version for people at a terminal: answered before Allegro starts, so they need
// no display and never open a window.

#include "shell/command_line.h"

#include <cstring>

#ifndef KORVANE_VERSION
#define KORVANE_VERSION "unknown"
#endif

const char COMMAND_LINE_HELP[] =
    "Usage: korvane_show [MODEL_FILE]\n"
    "\n"
    "The Korvane model viewer: shows the 32 built-in models in turn in a 512x512 window, or\n"
    "the model of MODEL_FILE (the viewer's own syntax or a 3D Studio ASCII export) in place\n"
    "of the first. The keys are described in 'man korvane_show' and in readme.txt; F12\n"
    "saves a screenshot as korvane_NNN.png in the working directory.\n"
    "\n"
    "  --help       this text\n"
    "  --version    the program's name and version\n"
    "  /?, /h, -h   the short usage text, in a message window where there is a display\n"
    "\n"
    "Exit status: 0 after Escape or a help text, 1 when the window or korvane.dat cannot be\n"
    "opened.\n";

int command_line_answer(int argc, char** argv, FILE* out, int* status) {
  // Only as the one argument, as the usage strings are: "--help x" stays the viewer's own
  // case of two arguments, which shows the built-in models.
  if (argc != 2) return 0;
  if (std::strcmp(argv[1], "--help") == 0) {
    std::fputs(COMMAND_LINE_HELP, out);
  } else if (std::strcmp(argv[1], "--version") == 0) {
    std::fprintf(out, "korvane_show %s\n", KORVANE_VERSION);
  } else {
    return 0;
  }
  std::fflush(out);
  *status = 0;
  return 1;
}
