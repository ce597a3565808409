// Headless Allegro for the unit tests: the system without a display, a 512x512 back buffer
// and the built korvane.dat in data_file, set up once by the test binary's main().
#pragma once

#include <allegro.h>

#include <string>

// The pixel at (x, y) of back_buffer.
int pixel(int x, int y);

// back_buffer to colour 0 everywhere, the clip rectangle to the whole bitmap.
void clear_back_buffer();

// A fixture file's path under tests/fixtures.
std::string fixture_path(const char* name);

// A fresh empty directory for a test to write into; returned as an absolute path.
std::string scratch_directory(const char* test_name);
