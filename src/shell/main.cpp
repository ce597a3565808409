// The viewer's entry point.

#include <allegro.h>  // Required for: END_OF_MAIN

#include "shell/startup.h"

int main(int argc, char** argv) { return korvane_main(argc, argv); }
END_OF_MAIN()
