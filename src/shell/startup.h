// Process start-up and shutdown: Allegro, the window, the data file and the back buffer.
#pragma once

#include <allegro.h>  // Required for: DATAFILE

#include "draw/surface.h"  // Required for: back_buffer, data_file, which start-up makes and frees

constexpr int MODEL_FILE_NAME_SIZE = 256;  // bytes, the terminating NUL included
constexpr const char* DATA_FILE_NAME = "korvane.dat";

// ----------------------------------------------------------------------------------------
// Globals
// ----------------------------------------------------------------------------------------
extern char model_file_name[MODEL_FILE_NAME_SIZE];  // from the command line; empty when none

// ----------------------------------------------------------------------------------------
// Functions
// ----------------------------------------------------------------------------------------
// Starts Allegro with the keyboard and the timer. Returns 0, or non-zero when there is no
// system to start (no display), in which case the keyboard and timer are not installed.
int start_allegro();

// Installs Allegro's keyboard with the process in the C locale, which it keeps afterwards:
// the keyboard starts faster, and numbers in model files keep their decimal point.
void install_keyboard_in_c_locale();

// Opens the window, loads the data file, sets its palette, creates the bordered back buffer
// and starts the 90 ms timer. Returns 0, or 1 after a failure whose message has been shown
// (the display is then back in text mode).
int start_graphics();

// Grows, once, the memory the library takes lazily while a frame is drawn (the polygon
// filler's scratch memory, sized for the most corners a polygon has), so that no frame
// allocates. start_graphics calls it; back_buffer must exist. Leaves back_buffer cleared.
void reserve_frame_memory();

// Loads path into data_file when its items 0 to 2 are FONT, FONT, PALETTE. Returns 0, or 1
// with data_file null.
int load_data_file(const char* path);

// Creates back_buffer, settles the memory frames would otherwise take, and draws the white
// border. Returns 0, or 1 when the bitmap cannot be made.
int create_back_buffer(int width, int height);

// Without a display: Allegro with no system, 8-bit colour, the data file at data_path and a
// bordered 512x512 back_buffer clipped to the whole bitmap, as the window's start-up leaves
// them. For tests, benchmarks and tools. Returns 0 or what failed.
constexpr int HEADLESS_NO_ALLEGRO = 1;
constexpr int HEADLESS_NO_DATA_FILE = 2;
constexpr int HEADLESS_NO_BITMAP = 3;
int start_headless(const char* data_path);

// Releases back_buffer and data_file. The library's exit handling closes the rest.
void stop_graphics();

// Finds korvane.dat: the working directory first, then beside the executable, then in
// share/korvane beside its bin directory, then the installed data directory. Writes the path into
// out (size bytes) and returns 0; returns 1 when none exists (out then holds the working-directory
// name).
int find_data_file(const char* argv0, char* out, int size);

// Checks that items 0 to 2 are FONT, FONT, PALETTE. Returns 0 when they are.
int check_data_file(const DATAFILE* data);

// The whole program: what main() does, so that tests can run it. Returns the exit status.
int korvane_main(int argc, char** argv);
