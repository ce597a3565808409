// Circle outlines: Allegro's circle, and for white while smooth_drawing is on an
// anti-aliased outline in the coverage ramp of the smooth line.
//
// The anti-aliased outline. For every column a = 0, 1, ... of the octant where a <= b, the
// exact height of the circle there, sqrt(r^2 - a^2), lies between the rows b = floor of it
// and b + 1; both pixels of that pair are drawn, like the two pixels of a step of the
// smooth line. A pixel's level depends on its own distance d from the centre only:
// coverage 1 - |d - r|, none from one pixel away. The pixels are drawn in all eight
// octants, (+-a, +-b) and (+-b, +-a); a pixel reached twice (on the axes and the diagonals)
// gets the same level both times, so the outline is exactly symmetric in the eight octants
// whatever the order of writes. Integer arithmetic only, distances in 16.16.

#include <allegro.h>  // Required for: circle(), putpixel()

#include <cstdint>

#include "draw/draw.h"

// Above this radius the 16.16 squares would not fit in 64 bits; such a circle is larger
// than any bitmap by far and goes to Allegro's circle.
static constexpr int MAX_SMOOTH_RADIUS = 0x7FFF;
static constexpr int64_t ONE = 0x10000;  // 1.0 in 16.16
static constexpr int64_t FULL = 0xFFFF;  // the largest coverage
static constexpr int LEVEL_SHIFT = 13;   // a 16-bit coverage to eighths

// The largest integer whose square is at most n.
static uint64_t integer_sqrt(uint64_t n) {
  uint64_t root = 0;
  uint64_t bit = uint64_t{1} << 62;
  while (bit > n) bit >>= 2;
  while (bit != 0) {
    if (n >= root + bit) {
      n -= root + bit;
      root = (root >> 1) + bit;
    } else {
      root >>= 1;
    }
    bit >>= 2;
  }
  return root;
}

// The square root of a non-negative integer in 16.16, rounded down.
static int64_t fixed_sqrt(int64_t n) {
  return static_cast<int64_t>(integer_sqrt(static_cast<uint64_t>(n) << 32));
}

// The ramp colour of the pixel (a, b) from the centre on the outline of radius r.
static int outline_level(int64_t a, int64_t b, int64_t r) {
  int64_t off = fixed_sqrt(a * a + b * b) - r * ONE;
  if (off < 0) off = -off;
  int64_t coverage = ONE - off;
  if (coverage < 0) coverage = 0;
  if (coverage > FULL) coverage = FULL;
  return COVERAGE_NONE + static_cast<int>(coverage >> LEVEL_SHIFT);
}

// The pixel (a, b) from the centre (x, y) and its images in the other seven octants.
static void plot_octants(int x, int y, int a, int b, int colour) {
  putpixel(back_buffer, x + a, y + b, colour);
  putpixel(back_buffer, x - a, y + b, colour);
  putpixel(back_buffer, x + a, y - b, colour);
  putpixel(back_buffer, x - a, y - b, colour);
  putpixel(back_buffer, x + b, y + a, colour);
  putpixel(back_buffer, x - b, y + a, colour);
  putpixel(back_buffer, x + b, y - a, colour);
  putpixel(back_buffer, x - b, y - a, colour);
}

static void draw_smooth_circle(int x, int y, int radius) {
  const int64_t r = radius;
  for (int64_t a = 0; 2 * a * a <= r * r; a++) {
    const int b = static_cast<int>(fixed_sqrt(r * r - a * a) >> 16);
    plot_octants(x, y, static_cast<int>(a), b, outline_level(a, b, r));
    plot_octants(x, y, static_cast<int>(a), b + 1, outline_level(a, b + 1, r));
  }
}

void draw_circle(int x, int y, int radius, int colour) {
  if (colour == COLOUR_WHITE && smooth_drawing && radius <= MAX_SMOOTH_RADIUS) {
    if (radius >= 0) draw_smooth_circle(x, y, radius);  // a negative radius draws nothing
  } else {
    circle(back_buffer, x, y, radius, colour);
  }
}
