// The drawing target's two globals. Start-up makes them and shutdown releases them; they are
// defined here so that the drawing layer stands without the shell above it.

#include "draw/surface.h"

// ----------------------------------------------------------------------------------------
// Globals
// ----------------------------------------------------------------------------------------
BITMAP* back_buffer = nullptr;
DATAFILE* data_file = nullptr;
