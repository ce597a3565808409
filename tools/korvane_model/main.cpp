// korvane_model's entry point: the subcommand by its name, the program's help and version.

#include <allegro.h>  // Required for: END_OF_MAIN

#include <cstdio>
#include <cstring>

#include "companion.h"

#ifndef KORVANE_VERSION
// Used when the build defines no version, so --version still prints a line.
#define KORVANE_VERSION "unknown"
#endif

// Goes to standard output when help is asked for and to standard error when no command is given.
static const char MAIN_USAGE[] =
    "Usage: korvane_model COMMAND [ARGUMENTS]\n"
    "\n"
    "The Korvane model viewer's companion: models without a window, read and written by\n"
    "the viewer's own code.\n"
    "\n"
    "  info FILE | --builtin N              name, counts, box, corners, colours, unused points\n"
    "  check FILE                           every line the viewer ignores or changes, and why\n"
    "  convert IN -o OUT [OPTIONS]          into the viewer's own syntax from its own, 3D\n"
    "                                       Studio ASCII, OBJ, STL, glTF, 3DS, COLLADA ...,\n"
    "                                       fitted into the viewer's limits\n"
    "  render (FILE | --builtin N) -o OUT.png [--wireframe] [--axes] [--turn P,Y,R]\n"
    "                              [--depth Z] [--stars SEED]\n"
    "                                       the viewer's picture of a model, as a PNG\n"
    "  render (FILE | --builtin N) -o OUT.png --size N\n"
    "                                       a thumbnail of N x N pixels\n"
    "  render (FILE | --builtin N) -o OUT.gif --turntable N [--size N]\n"
    "                                       the model turning round, an animated GIF\n"
    "  sheet -o OUT.png [FILE...]           the given models, or the 32 built-in ones,\n"
    "                                       on one picture with their names\n"
    "\n"
    "'korvane_model COMMAND --help' tells more of each. Messages go to standard error.\n"
    "Exit status: 0 done, 1 no model or an error found, 2 a wrong command line.\n";

// One subcommand: the name matched against the first argument and the handler it runs.
struct MainCommand {
  const char* name;
  int (*run)(int argc, char** argv);
};

static const MainCommand main_commands[] = {
    {"info", companion_info},     {"check", companion_check}, {"convert", companion_convert},
    {"render", companion_render}, {"sheet", companion_sheet},
};

int main(int argc, char** argv) {
  // Kept for render, which looks for the data file beside the program through it; null when the
  // system passes no arguments at all.
  companion_program_path = argc > 0 ? argv[0] : nullptr;
  // No command at all is a usage error, status COMPANION_USAGE, with the help on standard error.
  if (argc < 2) {
    std::fputs(MAIN_USAGE, stderr);
    return COMPANION_USAGE;
  }
  if (companion_is_help(argv[1])) {
    std::fputs(MAIN_USAGE, stdout);
    return COMPANION_DONE;
  }
  if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("korvane_model %s\n", KORVANE_VERSION);
    return COMPANION_DONE;
  }
  for (const MainCommand& command : main_commands) {
    // Names match exactly and case-sensitively; the handler gets the arguments from the command
    // name on, so its argv[0] is the name and its options start at index 1.
    if (std::strcmp(argv[1], command.name) == 0) return command.run(argc - 1, argv + 1);
  }
  // No command name is passed, since none matched.
  return companion_usage_error(nullptr, "unknown command '%s'", argv[1]);
}
// Allegro 4 requires this after main; on some platforms it supplies the entry point that calls
// main.
END_OF_MAIN()
