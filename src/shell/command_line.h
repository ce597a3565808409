// The command-line conventions of a Unix program, answered before Allegro starts: --help
// and --version on standard output. The usage text of /?, /h and -h stays in startup.cpp.
#pragma once

#include <cstdio>  // Required for: FILE

// Answers argv[1] when it is exactly "--help" or "--version" and the only argument: the text
// goes to out, ending with a line break, and *status gets the exit status (0). Returns 1 when
// it answered, 0 when the command line is the viewer's to read (nothing written).
int command_line_answer(int argc, char** argv, FILE* out, int* status);

// The help text of --help, with its final line break: the manual page lists every option in it.
extern const char COMMAND_LINE_HELP[];
