// The anti-aliased white line: two pixels per step along the major
// axis, full coverage split between them by the fraction of the exact position, every
// pixel through Allegro's clipped putpixel. 16.16 fixed point only, no floating point.

#include <allegro.h>  // Required for: fixed, fixmul(), putpixel()

#include <cerrno>  // Required for: errno, ERANGE
#include <cstdint>

#include "draw/draw.h"

// ----------------------------------------------------------------------------------------
// Fixed-point helpers
// ----------------------------------------------------------------------------------------
static constexpr fixed FRACTION = 0xFFFF;  // the fraction bits; also "almost one"
static constexpr fixed HALF = 0x8000;
static constexpr int LEVEL_SHIFT = 13;  // a 16-bit coverage to eighths

static inline fixed frac(fixed v) { return v & FRACTION; }
static inline int pix(fixed v) { return v >> 16; }  // arithmetic: the whole part, rounded down
static inline int level(fixed coverage) { return COVERAGE_NONE + (coverage >> LEVEL_SHIFT); }

// Sums and differences wrap as on the machine instead of being undefined: only end points
// far outside any bitmap can reach the limits, and then nothing visible depends on them.
static inline fixed add(fixed a, fixed b) {
  return static_cast<fixed>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
static inline fixed sub(fixed a, fixed b) {
  return static_cast<fixed>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
static inline fixed nearest_whole(fixed v) { return add(v, HALF) & ~FRACTION; }  // halves upwards
static inline int64_t magnitude(fixed v) { return v < 0 ? -static_cast<int64_t>(v) : v; }

// The quotient x / y in 16.16, truncated toward zero, in integers: a 64-bit intermediate,
// 0x7FFFFFFF with the sign of the result and errno ERANGE when it does not fit (or y is 0).
// The line's figures depend on truncation. Allegro 4.4's own C fixdiv, used on every platform
// but 32-bit x86, goes through doubles and rounds to nearest: 2/3 gives 0xAAAB, not 0xAAAA.
static fixed fixed_divide(fixed x, fixed y) {
  const bool negative = (x < 0) != (y < 0);
  if (y == 0) {
    errno = ERANGE;
    return x < 0 ? -0x7FFFFFFF : 0x7FFFFFFF;
  }
  const int64_t quotient = static_cast<int64_t>(x) * 0x10000 / y;
  if (quotient > 0x7FFFFFFF || quotient < -0x7FFFFFFF) {
    errno = ERANGE;
    return negative ? -0x7FFFFFFF : 0x7FFFFFFF;
  }
  return static_cast<fixed>(quotient);
}

// ----------------------------------------------------------------------------------------
// The line
// ----------------------------------------------------------------------------------------
// One step of the line: the pixel at (major, minor) and its neighbour at minor + 1, with
// coverages that add up to full. `steep` says that major is y.
static inline void plot_pair(bool steep, int major, int minor, int first_level, int second_level) {
  if (steep) {
    putpixel(back_buffer, minor, major, first_level);
    putpixel(back_buffer, minor + 1, major, second_level);
  } else {
    putpixel(back_buffer, major, minor, first_level);
    putpixel(back_buffer, major, minor + 1, second_level);
  }
}

// The line along its major axis a (x when shallow, y when steep) with minor axis b. The
// end points are given as (a1, b1) and (a2, b2), a1 <= a2.
static void smooth_line_along(bool steep, fixed a1, fixed b1, fixed a2, fixed b2) {
  const fixed gradient = fixed_divide(sub(b2, b1), sub(a2, a1));

  // First end.
  const fixed ae = nearest_whole(a1);
  const fixed be = add(b1, fixmul(gradient, sub(ae, a1)));
  const fixed gap = FRACTION - frac(add(a1, HALF));
  const int pa1 = pix(ae);
  plot_pair(steep, pa1, pix(be), level(fixmul(FRACTION - frac(be), gap)),
            level(fixmul(frac(be), gap)));
  fixed inter = add(be, gradient);

  // Second end.
  const fixed ae2 = nearest_whole(a2);
  const fixed be2 = add(b2, fixmul(gradient, sub(ae2, a2)));
  const fixed gap2 = FRACTION - frac(sub(a2, HALF));
  const int pa2 = pix(ae2);
  plot_pair(steep, pa2, pix(be2), level(fixmul(FRACTION - frac(be2), gap2)),
            level(fixmul(frac(be2), gap2)));

  // Interior, from the first end towards the second.
  for (int a = pa1 + 1; a < pa2; a++) {
    const fixed f = frac(inter);
    plot_pair(steep, a, pix(inter), level(FRACTION - f), level(f));
    inter = add(inter, gradient);
  }
}

void draw_smooth_line(fixed x1, fixed y1, fixed x2, fixed y2) {
  const int64_t dx = magnitude(sub(x2, x1));
  const int64_t dy = magnitude(sub(y2, y1));
  if (dx > dy) {
    if (x1 > x2)
      smooth_line_along(false, x2, y2, x1, y1);
    else
      smooth_line_along(false, x1, y1, x2, y2);
  } else {
    if (y1 > y2)
      smooth_line_along(true, y2, x2, y1, x1);
    else
      smooth_line_along(true, y1, x1, y2, x2);
  }
}
