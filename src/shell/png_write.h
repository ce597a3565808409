// PNG files of 8-bit bitmaps in a palette, written with zlib alone: fast enough for a
// thumbnail per model of a whole folder, and one library fewer to load than Allegro's add-on.
#pragma once

#include <allegro.h>  // Required for: BITMAP, RGB

// Writes bitmap (8-bit) as an 8-bit palette PNG in palette (256 entries of 6-bit components,
// widened to 8 bits as c * 255 / 63). An existing file is replaced. Returns 0, or -1 with
// errno set where the system said why (0 when zlib failed); a file this call created is then
// removed, an existing one is left as far as it was written.
int png_write_file(const char* path, BITMAP* bitmap, const RGB* palette);
