// Drawing primitives into back_buffer: pixels, discs, triangles, rectangles, the clip
// rectangle and the straight-line dispatch. The anti-aliased line is in smooth_line.cpp,
// the circle outline in circle.cpp.

#include "draw/draw.h"

#include <allegro.h>

// ----------------------------------------------------------------------------------------
// Globals
// ----------------------------------------------------------------------------------------
int smooth_drawing = 1;

// ----------------------------------------------------------------------------------------
// Screen layout
// ----------------------------------------------------------------------------------------
static constexpr int MESSAGE_AREA_TOP = 470;  // the strip of the model name and key hint

// ----------------------------------------------------------------------------------------
// Pixels, discs, triangles
// ----------------------------------------------------------------------------------------
void write_pixel(int x, int y, int colour) {
  back_buffer->line[y][x] = static_cast<unsigned char>(colour);
}

void draw_pixel(int x, int y, int colour) { putpixel(back_buffer, x, y, colour); }

void draw_disc(int x, int y, int radius, int colour) {
  circlefill(back_buffer, x, y, radius, colour);
}

void draw_triangle(int x1, int y1, int x2, int y2, int x3, int y3, int colour) {
  triangle(back_buffer, x1, y1, x2, y2, x3, y3, colour);
}

// ----------------------------------------------------------------------------------------
// Straight lines
// ----------------------------------------------------------------------------------------
// The bits of x << 16 without the undefined shift of a negative int.
static fixed whole_pixels(int x) { return static_cast<fixed>(static_cast<unsigned>(x) << 16); }

void draw_line_coloured(int x1, int y1, int x2, int y2, int colour) {
  if (y1 == y2) {
    hline(back_buffer, x1, y1, x2, colour);  // a single point comes here too
  } else if (x1 == x2) {
    vline(back_buffer, x1, y1, y2, colour);
  } else if (smooth_drawing && colour == COLOUR_WHITE) {
    draw_smooth_line(whole_pixels(x1), whole_pixels(y1), whole_pixels(x2), whole_pixels(y2));
  } else {
    line(back_buffer, x1, y1, x2, y2, colour);
  }
}

void draw_line(int x1, int y1, int x2, int y2) { draw_line_coloured(x1, y1, x2, y2, COLOUR_WHITE); }

// ----------------------------------------------------------------------------------------
// Rectangles and the clip rectangle
// ----------------------------------------------------------------------------------------
void clear_view() {
  rectfill(back_buffer, VIEW_FIRST, VIEW_FIRST, VIEW_LAST, VIEW_LAST, COLOUR_BACKGROUND);
}

void clear_message_area() {
  rectfill(back_buffer, VIEW_FIRST, MESSAGE_AREA_TOP, VIEW_LAST, VIEW_LAST, COLOUR_BACKGROUND);
}

void clear_rect(int x1, int y1, int x2, int y2) {
  rectfill(back_buffer, x1, y1, x2, y2, COLOUR_BACKGROUND);
}

void fill_rect(int x1, int y1, int x2, int y2, int colour) {
  rectfill(back_buffer, x1, y1, x2, y2, colour);
}

// What Allegro's deprecated set_clip does, spelt with the calls that replace it: four
// zeros switch clipping off (the whole bitmap), anything else clips to the two corners
// inclusive, in either order.
void set_clip_area(int x1, int y1, int x2, int y2) {
  if (x1 == 0 && y1 == 0 && x2 == 0 && y2 == 0) {
    set_clip_rect(back_buffer, 0, 0, back_buffer->w - 1, back_buffer->h - 1);
    set_clip_state(back_buffer, FALSE);
    return;
  }
  if (x2 < x1) {
    const int t = x1;
    x1 = x2;
    x2 = t;
  }
  if (y2 < y1) {
    const int t = y1;
    y1 = y2;
    y2 = t;
  }
  set_clip_rect(back_buffer, x1, y1, x2, y2);
  set_clip_state(back_buffer, TRUE);
}
