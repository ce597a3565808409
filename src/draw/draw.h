// Drawing primitives into back_buffer: pixels, lines (anti-aliased in white), circles,
// discs, triangles, rectangles and the clip rectangle. Colours are palette indices; no
// operation takes a bitmap, and none returns a value.
#pragma once

#include <allegro.h>  // Required for: fixed

#include "draw/surface.h"  // Required for: back_buffer, the screen geometry, the palette entries

constexpr int COVERAGE_NONE = 235;  // the anti-aliasing ramp: 235 + k is k eighths of white
constexpr int COVERAGE_FULL = 242;

// 1: white lines that are neither horizontal nor vertical (and white circles) are anti-aliased.
extern int smooth_drawing;

void write_pixel(int x, int y, int colour);  // raw store, no clipping: caller keeps 0..511
void draw_pixel(int x, int y, int colour);   // clipped putpixel
void draw_disc(int x, int y, int radius, int colour);
void draw_circle(int x, int y, int radius, int colour);  // white: anti-aliased outline
void draw_line(int x1, int y1, int x2, int y2);          // white, by the line dispatch
void draw_line_coloured(int x1, int y1, int x2, int y2, int colour);
// Anti-aliased white line between 16.16 end points that differ in both x and y.
void draw_smooth_line(fixed x1, fixed y1, fixed x2, fixed y2);
void draw_triangle(int x1, int y1, int x2, int y2, int x3, int y3, int colour);
void clear_view();                                // (1,1)-(510,510) to colour 0
void clear_message_area();                        // (1,470)-(510,510) to colour 0
void clear_rect(int x1, int y1, int x2, int y2);  // to colour 0
void fill_rect(int x1, int y1, int x2, int y2, int colour);
void set_clip_area(int x1, int y1, int x2, int y2);
