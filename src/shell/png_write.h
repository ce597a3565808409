// PNG files of 8-bit bitmaps in a palette, by a deflate of their own: fast enough for a
// thumbnail per model of a whole folder, and no library to load for it.
#pragma once

#include <allegro.h>  // Required for: BITMAP, RGB

// Writes bitmap (8-bit) as an 8-bit palette PNG in palette (256 entries of 6-bit components,
// widened to 8 bits as c * 255 / 63). An existing file is replaced. Returns 0, or -1 with
// errno set where the system said why (EINVAL for a row wider than 16,383 pixels); a file
// this call created is then removed, an existing one is left as far as it was written.
int png_write_file(const char* path, BITMAP* bitmap, const RGB* palette);
