// The line dispatch, the anti-aliased line pixel by pixel and write by write,
// clipping, the circle, and the thin Allegro wrappers.

#include <gtest/gtest.h>

#include <vector>

#include "draw/draw.h"
#include "headless.h"
#include "shell/startup.h"
#include "vtable_recorder.h"

namespace {

// Each test starts and ends with a cleared back_buffer and smoothing on, so a case that turns
// smoothing off or leaves pixels behind does not change the next test.
class DrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clear_back_buffer();
    smooth_drawing = 1;
  }
  void TearDown() override {
    smooth_drawing = 1;
    clear_back_buffer();
  }
};

// back_buffer's pixels, row by row.
std::vector<int> snapshot() {
  // Row-major, so pixel (x, y) sits at y * SCREEN_SIZE + x, the same indexing the expected vectors
  // below use.
  std::vector<int> out;
  for (int y = 0; y < SCREEN_SIZE; y++)
    for (int x = 0; x < SCREEN_SIZE; x++) out.push_back(pixel(x, y));
  return out;
}

// ----------------------------------------------------------------------------------------
// The anti-aliased line: every write, in order, and the bitmap it leaves
// ----------------------------------------------------------------------------------------
struct SmoothLineCase {
  const char* what;
  int x1, y1, x2, y2;
  std::vector<DrawCall> writes;
};

// Each entry lists every putpixel in the order it is made: first the two ends (in shallow lines
// the end pixel and the one below, in steep lines the one to its right), then a pair of pixels per
// step between them. The colours of each inner pair add up to 477, so the pair shares one line's
// coverage. The reversed line gives the same list, so the line is always walked from the same end
// whichever way its ends are given.
const SmoothLineCase SMOOTH_LINES[] = {
    {"shallow, gradient 0x4000",
     0,
     0,
     4,
     1,
     {Put(0, 0, 238), Put(0, 1, 235), Put(4, 1, 238), Put(4, 2, 235), Put(1, 0, 240),
      Put(1, 1, 237), Put(2, 0, 238), Put(2, 1, 239), Put(3, 0, 236), Put(3, 1, 241)}},
    {"the same line reversed",
     4,
     1,
     0,
     0,
     {Put(0, 0, 238), Put(0, 1, 235), Put(4, 1, 238), Put(4, 2, 235), Put(1, 0, 240),
      Put(1, 1, 237), Put(2, 0, 238), Put(2, 1, 239), Put(3, 0, 236), Put(3, 1, 241)}},
    {"exact diagonal, steep case",
     0,
     0,
     2,
     2,
     {Put(0, 0, 238), Put(1, 0, 235), Put(2, 2, 238), Put(3, 2, 235), Put(1, 1, 242),
      Put(2, 1, 235)}},
    {"steep",
     10,
     10,
     11,
     14,
     {Put(10, 10, 238), Put(11, 10, 235), Put(11, 14, 238), Put(12, 14, 235), Put(10, 11, 240),
      Put(11, 11, 237), Put(10, 12, 238), Put(11, 12, 239), Put(10, 13, 236), Put(11, 13, 241)}},
    // 1/6 is 0x2AAA truncated (0x2AAB rounded): at x = 3 the position is 0x7FFE, not 0x8001.
    {"gradient truncated toward zero",
     0,
     0,
     6,
     1,
     {Put(0, 0, 238), Put(0, 1, 235), Put(6, 1, 238), Put(6, 2, 235), Put(1, 0, 241),
      Put(1, 1, 236), Put(2, 0, 240), Put(2, 1, 237), Put(3, 0, 239), Put(3, 1, 238),
      Put(4, 0, 237), Put(4, 1, 240), Put(5, 0, 236), Put(5, 1, 241)}},
    // -1/6 is -0x2AAA, toward zero and not down: at y = 3 the position is 0x8002.
    {"negative gradient truncated toward zero",
     0,
     6,
     1,
     0,
     {Put(1, 0, 238), Put(2, 0, 235), Put(0, 6, 238), Put(1, 6, 235), Put(0, 1, 236),
      Put(1, 1, 241), Put(0, 2, 237), Put(1, 2, 240), Put(0, 3, 238), Put(1, 3, 239),
      Put(0, 4, 240), Put(1, 4, 237), Put(0, 5, 241), Put(1, 5, 236)}},
};

// The recorder lives only in the inner block, so only draw_line's own calls are taken, and the
// bitmap is then checked against the same list.
TEST_F(DrawTest, DrawSmoothLineWritesEveryPixelInOrder) {
  for (const SmoothLineCase& c : SMOOTH_LINES) {
    SCOPED_TRACE(c.what);
    clear_back_buffer();
    std::vector<DrawCall> writes;
    {
      VtableRecorder recorder;
      draw_line(c.x1, c.y1, c.x2, c.y2);
      writes = recorder.calls();
    }
    EXPECT_EQ(writes, c.writes);

    // The bitmap holds exactly these pixels.
    std::vector<int> expected(SCREEN_SIZE * SCREEN_SIZE, 0);
    // args are x, y and colour. A later write to the same pixel would replace an earlier one, as
    // it does in the bitmap.
    for (const DrawCall& w : c.writes) expected[w.args[1] * SCREEN_SIZE + w.args[0]] = w.args[2];
    EXPECT_EQ(snapshot(), expected);
  }
}

// Ends in 16.16 fixed point (itofix) give exactly the writes of the integer line (0,0) to (4,1).
TEST_F(DrawTest, DrawSmoothLineTakesFixedPointEnds) {
  VtableRecorder recorder;
  draw_smooth_line(itofix(0), itofix(0), itofix(4), itofix(1));
  EXPECT_EQ(recorder.calls(), SMOOTH_LINES[0].writes);
}

// The unclipped drawing is the reference. The same line is then drawn again with the clip
// rectangle set to columns 0 to 20.
TEST_F(DrawTest, DrawSmoothLineIsClippedPixelByPixel) {
  const int x1 = -7, y1 = 3, x2 = 40, y2 = 19;  // starts left of the bitmap
  draw_line(x1, y1, x2, y2);
  const std::vector<int> whole = snapshot();

  clear_back_buffer();
  set_clip_area(0, 0, 20, 511);
  std::vector<DrawCall> writes;
  {
    VtableRecorder recorder;
    draw_line(x1, y1, x2, y2);
    writes = recorder.calls();
  }
  // Every pixel of the line is still written through the clipped putpixel ...
  EXPECT_EQ(writes.size(), 2u * (40 - (-7) + 1));
  // ... and the ones inside the clip rectangle are those of the whole line, up to its edge.
  int inside = 0;
  for (int y = 0; y < SCREEN_SIZE; y++)
    for (int x = 0; x < SCREEN_SIZE; x++) {
      const int want = x <= 20 ? whole[y * SCREEN_SIZE + x] : 0;
      ASSERT_EQ(pixel(x, y), want) << x << "," << y;
      if (x <= 20 && want != 0) inside++;
    }
  // No end of the line falls inside, so columns 0 to 20 give at most 42 lit pixels, two per
  // column. More than 40 means nearly every column was drawn.
  EXPECT_GT(inside, 2 * 20);
  int edge = 0;  // the line reaches the edge
  // A pixel above COVERAGE_NONE has some of the line's coverage.
  for (int y = 0; y < SCREEN_SIZE; y++) edge += pixel(20, y) > COVERAGE_NONE;
  EXPECT_GT(edge, 0);
}

// ----------------------------------------------------------------------------------------
// The dispatch
// ----------------------------------------------------------------------------------------
TEST_F(DrawTest, DrawLineDispatchCases) {
  // calls is the number of recorded calls, and call is only the first of them.
  struct Case {
    const char* what;
    int smooth, x1, y1, x2, y2, colour;
    DrawCall call;  // the first (for Allegro's own, the only) call
    size_t calls;
  };
  // A point and a horizontal line keep their x order (30 then 3) into hline. A colour other than
  // 255 goes to Allegro's line even with smoothing on. Only white with smoothing on gives the ten
  // putpixels of the shallow line above.
  const Case cases[] = {
      {"a point is one pixel through hline",
       1,
       5,
       7,
       5,
       7,
       255,
       {DrawCall::HLINE, {5, 7, 5, 255}},
       1},
      {"horizontal white", 1, 30, 9, 3, 9, 255, {DrawCall::HLINE, {30, 9, 3, 255}}, 1},
      {"vertical white", 1, 10, 20, 10, 30, 255, {DrawCall::VLINE, {10, 20, 30, 255}}, 1},
      {"coloured diagonal", 1, 0, 0, 40, 10, 39, {DrawCall::LINE, {0, 0, 40, 10, 39}}, 1},
      {"white diagonal, smooth", 1, 0, 0, 4, 1, 255, Put(0, 0, 238), 10},
      {"white diagonal, smooth off", 0, 0, 0, 4, 1, 255, {DrawCall::LINE, {0, 0, 4, 1, 255}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    smooth_drawing = c.smooth;
    VtableRecorder recorder;
    draw_line_coloured(c.x1, c.y1, c.x2, c.y2, c.colour);
    // This is an ASSERT so that an empty record stops the case before calls()[0] is read.
    ASSERT_EQ(recorder.calls().size(), c.calls);
    EXPECT_EQ(recorder.calls()[0], c.call);
  }
  // Pixels are never negative, so a zero sum means that none of the four neighbours of the point
  // was written.
  smooth_drawing = 1;
  clear_back_buffer();
  draw_line(5, 7, 5, 7);
  EXPECT_EQ(pixel(5, 7), 255);
  EXPECT_EQ(pixel(6, 7) + pixel(4, 7) + pixel(5, 6) + pixel(5, 8), 0);
}

// ----------------------------------------------------------------------------------------
// The circle
// ----------------------------------------------------------------------------------------
TEST_F(DrawTest, DrawCircleWhiteIsAntiAliasedAndSymmetricInEightOctants) {
  // The radii include 0, 1 and 2, and each window reaches two pixels past the radius. Every pixel
  // must be empty or a coverage value. Mirroring in x, mirroring in y, and the two diagonal swaps,
  // checked for every (a, b), tie all eight octants together.
  const int cx = 256, cy = 250;
  for (int r : {0, 1, 2, 5, 10, 37, 100, 200}) {
    SCOPED_TRACE(r);
    clear_back_buffer();
    draw_circle(cx, cy, r, 255);
    int intermediate = 0;
    for (int b = -r - 2; b <= r + 2; b++)
      for (int a = -r - 2; a <= r + 2; a++) {
        const int p = pixel(cx + a, cy + b);
        ASSERT_TRUE(p == 0 || (p >= COVERAGE_NONE && p <= COVERAGE_FULL)) << a << "," << b;
        if (p > COVERAGE_NONE && p < COVERAGE_FULL) intermediate++;
        // The eight images of (a, b).
        ASSERT_EQ(p, pixel(cx - a, cy + b)) << a << "," << b;
        ASSERT_EQ(p, pixel(cx + a, cy - b)) << a << "," << b;
        ASSERT_EQ(p, pixel(cx + b, cy + a)) << a << "," << b;
        ASSERT_EQ(p, pixel(cx - b, cy - a)) << a << "," << b;
      }
    // Full coverage where the circle crosses the axes; nothing far from the outline.
    EXPECT_EQ(pixel(cx, cy - r), COVERAGE_FULL);
    EXPECT_EQ(pixel(cx + r, cy), COVERAGE_FULL);
    if (r > 2) {
      EXPECT_EQ(pixel(cx, cy), 0);
    }
    if (r >= 10) {
      EXPECT_GT(intermediate, 0);
    }
  }
}

// Colours 39 and 254 with smoothing on, and 255 with smoothing off, each make exactly one Allegro
// circle call with unchanged arguments.
TEST_F(DrawTest, DrawCircleOtherwiseIsAllegroCircle) {
  struct Case {
    int smooth, colour;
  };
  for (const Case c : {Case{1, 39}, Case{1, 254}, Case{0, 255}}) {
    SCOPED_TRACE(c.colour);
    smooth_drawing = c.smooth;
    VtableRecorder recorder;
    draw_circle(100, 120, 17, c.colour);
    EXPECT_EQ(recorder.calls(),
              (std::vector<DrawCall>{{DrawCall::CIRCLE, {100, 120, 17, c.colour}}}));
  }
}

// ----------------------------------------------------------------------------------------
// Pixels, discs, triangles, rectangles, the clip rectangle
// ----------------------------------------------------------------------------------------
TEST_F(DrawTest, DrawWrappersCallAllegro) {
  // The lambdas capture nothing, so they convert to plain function pointers. Each wrapper must
  // pass its arguments unchanged in exactly one call.
  struct Case {
    const char* what;
    void (*draw)();
    DrawCall call;
  };
  const Case cases[] = {
      {"draw_pixel", [] { draw_pixel(3, 4, 9); }, {DrawCall::PUTPIXEL, {3, 4, 9}}},
      {"draw_disc", [] { draw_disc(100, 120, 3, 2); }, {DrawCall::CIRCLEFILL, {100, 120, 3, 2}}},
      {"draw_triangle",
       [] { draw_triangle(1, 2, 30, 4, 5, 60, 7); },
       {DrawCall::TRIANGLE, {1, 2, 30, 4, 5, 60, 7}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VtableRecorder recorder;
    c.draw();
    EXPECT_EQ(recorder.calls(), std::vector<DrawCall>{c.call});
  }
}

// The buffer is filled with 7 first, so any pixel a call touches shows up. clear_view keeps the
// one-pixel border, clear_rect accepts its corners in either order, and fill_rect's bounds are
// inclusive, so 5..7 by 6..8 is nine pixels.
TEST_F(DrawTest, DrawRectanglesFillTheirCorners) {
  struct Case {
    const char* what;
    void (*draw)();
    int x1, y1, x2, y2, colour;  // the rectangle that must hold colour; the rest stays 7
  };
  const Case cases[] = {
      {"clear_view leaves the border", [] { clear_view(); }, 1, 1, 510, 510, 0},
      {"clear_message_area", [] { clear_message_area(); }, 1, 470, 510, 510, 0},
      {"clear_rect", [] { clear_rect(40, 50, 20, 10); }, 20, 10, 40, 50, 0},
      {"fill_rect", [] { fill_rect(5, 6, 7, 8, 33); }, 5, 6, 7, 8, 33},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear_to_color(back_buffer, 7);
    c.draw();
    for (int y = 0; y < SCREEN_SIZE; y++)
      for (int x = 0; x < SCREEN_SIZE; x++) {
        const bool in = x >= c.x1 && x <= c.x2 && y >= c.y1 && y <= c.y2;
        ASSERT_EQ(pixel(x, y), in ? c.colour : 7) << x << "," << y;
      }
  }
}

// Pixel (5,5) lies outside the clip rectangle 10..20. draw_pixel skips it, but write_pixel writes
// (6,6) anyway. The bitmap's last pixel is read through line[] directly.
TEST_F(DrawTest, DrawPixelIsClippedAndWritePixelIsNot) {
  set_clip_area(10, 10, 20, 20);
  draw_pixel(5, 5, 9);
  draw_pixel(15, 15, 9);
  write_pixel(6, 6, 11);
  EXPECT_EQ(pixel(5, 5), 0);
  EXPECT_EQ(pixel(15, 15), 9);
  EXPECT_EQ(pixel(6, 6), 11);
  write_pixel(511, 511, 12);
  EXPECT_EQ(back_buffer->line[511][511], 12);
}

// Inclusive corners become the bitmap's exclusive right and bottom. For example, the single pixel
// (3,3) gives cl 3, ct 3, cr 4, cb 4. With clipping off, the rectangle is still the whole 512 by
// 512.
TEST_F(DrawTest, DrawSetClipAreaAsAllegroSetClip) {
  struct Case {
    int x1, y1, x2, y2;
    int clip, cl, ct, cr, cb;  // the bitmap's clip state and rectangle (right, bottom exclusive)
  };
  const Case cases[] = {
      {0, 0, 511, 511, TRUE, 0, 0, 512, 512},
      {0, 0, 0, 0, FALSE, 0, 0, 512, 512},  // four zeros: clipping off
      {10, 20, 5, 3, TRUE, 5, 3, 11, 21},   // corners in either order
      {3, 3, 3, 3, TRUE, 3, 3, 4, 4},
  };
  for (const Case& c : cases) {
    set_clip_area(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(back_buffer->clip, c.clip);
    EXPECT_EQ(
        (std::vector<int>{back_buffer->cl, back_buffer->ct, back_buffer->cr, back_buffer->cb}),
        (std::vector<int>{c.cl, c.ct, c.cr, c.cb}));
  }
}

}  // namespace
