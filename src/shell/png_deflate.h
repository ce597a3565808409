// The compressed image data of a PNG: the rows of an 8-bit bitmap, each after its filter byte
// 0 (none), as one zlib stream, by a deflate of its own. The pictures are runs of the
// background and of flat polygons, and rows much like the rows above them; matches one byte
// back (a run) or one row back, with Huffman codes made for each block, compress them better
// than zlib's fastest strategy in a fraction of its instructions, and no library is loaded.
#pragma once

#include <allegro.h>  // Required for: BITMAP

#include <cstdint>  // Required for: uint8_t, uint32_t

constexpr int PNG_DEFLATE_WIDEST = 16383;  // pixels of the widest row

// Takes size bytes of the stream; returns 0 to go on, anything else to stop with it.
typedef int (*PngDeflateOut)(void* context, const uint8_t* bytes, uint32_t size);

// Compresses bitmap's rows into one zlib stream handed to out in pieces of at most 16 KiB.
// Returns 0, the first result of out that is not 0, or -1 with errno EINVAL for a row wider
// than PNG_DEFLATE_WIDEST pixels. Uses fixed tables of the module: not reentrant.
int png_deflate(BITMAP* bitmap, PngDeflateOut out, void* context);
