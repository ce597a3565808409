// The depth-sorted render list.

#include "draw/render.h"

#include <gtest/gtest.h>

#include <vector>

#include "draw/draw.h"
#include "headless.h"
#include "shell/startup.h"
#include "vtable_recorder.h"

namespace {

// render_begin on both sides keeps entries added in one test from being drawn by the next.
class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clear_back_buffer();
    render_begin();
  }
  void TearDown() override {
    render_begin();
    clear_back_buffer();
  }
};

// A triangle entry whose colour names it, so that the order of drawing shows in the colours.
void add_triangle(int colour, int depth) {
  // Sixteen ints leave room for eight x,y pairs. Only three pairs are set and the rest are zero.
  const int points[16] = {10, 10, 40, 12, 20, 30};
  render_add_polygon(3, points, colour, depth);
}

// The colours of the entries as render_flush draws them.
std::vector<int> flushed_colours() {
  // A triangle is a single polygon call, so each entry adds one colour, in the order it was drawn.
  VtableRecorder recorder;
  render_flush();
  return recorder.colours();
}

// Greater depth is drawn first. Equal depths keep the order they were added in, even when they tie
// with the head, and negative depths sort the same way: -1, then -5, then -9.
TEST_F(RenderTest, RenderFlushDrawsFarToNear) {
  struct Entry {
    int colour, depth;
  };
  struct Case {
    const char* what;
    std::vector<Entry> added;
    std::vector<int> drawn;  // colours
  };
  const Case cases[] = {
      {"empty", {}, {}},
      {"100, 300, 200", {{1, 100}, {3, 300}, {2, 200}}, {3, 2, 1}},
      {"equal depths in order of adding, then greater and smaller",
       {{'A', 50}, {'B', 50}, {'C', 50}, {'D', 60}, {'E', 40}},
       {'D', 'A', 'B', 'C', 'E'}},
      {"depth 0 first is drawn after depth 5", {{1, 0}, {2, 5}}, {2, 1}},
      {"equal to the head goes behind it", {{1, 7}, {2, 7}, {3, 9}, {4, 9}}, {3, 4, 1, 2}},
      {"negative depths", {{1, -5}, {2, -1}, {3, -9}}, {2, 1, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    render_begin();
    for (const Entry& e : c.added) add_triangle(e.colour, e.depth);
    EXPECT_EQ(flushed_colours(), c.drawn);
  }
}

// Depths 1000 down to 701 make the drawing order equal to the adding order, and colours 1..200 are
// never 0. The 301st entry, at depth 5000, is dropped: the count stays at capacity, and the drawn
// colours do not include 250.
TEST_F(RenderTest, RenderDropsTheEntryAfter300) {
  for (int i = 0; i < RENDER_CAPACITY; i++) add_triangle(i % 200 + 1, 1000 - i);
  add_triangle(250, 5000);  // would be first if it were kept
  EXPECT_EQ(render_count, RENDER_CAPACITY);
  const std::vector<int> drawn = flushed_colours();
  ASSERT_EQ(drawn.size(), 300u);
  for (int i = 0; i < RENDER_CAPACITY; i++) EXPECT_EQ(drawn[i], i % 200 + 1);
  // A second flush without render_begin draws the same again.
  EXPECT_EQ(flushed_colours(), drawn);
}

// The count chooses the drawing. 1 gives a filled circle of radius 3 at the first point. 2 in
// white gives the ten smoothed writes of (0,0) to (4,1), and 2 in any other colour gives Allegro's
// line. Any other count, 0 included, gives one polygon with that many pairs and then the colour.
TEST_F(RenderTest, RenderDrawsEachEntryByItsCount) {
  const int points[16] = {100, 120, 0, 0, 9, 9, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5};
  const int line[16] = {0, 0, 4, 1};
  struct Case {
    const char* what;
    int count;
    const int* points;
    int colour;
    std::vector<DrawCall> calls;
  };
  const Case cases[] = {
      {"count 1: a disc of radius 3", 1, points, 2, {{DrawCall::CIRCLEFILL, {100, 120, 3, 2}}}},
      {"count 2 white: the anti-aliased line",
       2,
       line,
       255,
       {Put(0, 0, 238), Put(0, 1, 235), Put(4, 1, 238), Put(4, 2, 235), Put(1, 0, 240),
        Put(1, 1, 237), Put(2, 0, 238), Put(2, 1, 239), Put(3, 0, 236), Put(3, 1, 241)}},
      {"count 2 coloured: Allegro line", 2, points, 39, {{DrawCall::LINE, {100, 120, 0, 0, 39}}}},
      {"count 3: polygon", 3, points, 11, {{DrawCall::POLYGON, {3, 100, 120, 0, 0, 9, 9, 11}}}},
      {"count 8: polygon",
       8,
       points,
       11,
       {{DrawCall::POLYGON, {8, 100, 120, 0, 0, 9, 9, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 11}}}},
      {"count 0: polygon of nothing", 0, points, 11, {{DrawCall::POLYGON, {0, 11}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    render_begin();
    render_add_polygon(c.count, c.points, c.colour, 10);
    VtableRecorder recorder;
    render_flush();
    EXPECT_EQ(recorder.calls(), c.calls);
  }
}

// For a radius-3 disc, pixels within distance 2 of the centre must be colour 2, and pixels beyond
// distance 4 must be empty. The count-0 entry in colour 9 must leave no mark anywhere.
TEST_F(RenderTest, RenderDiscAndEmptyPolygonPixels) {
  const int marker[16] = {100, 120};
  render_add_polygon(1, marker, 2, 0);
  render_add_polygon(0, marker, 9, 0);
  render_flush();
  int count = 0;
  for (int y = 110; y <= 130; y++)
    for (int x = 90; x <= 110; x++) {
      const int dx = x - 100, dy = y - 120;
      if (pixel(x, y) == 2) count++;
      if (dx * dx + dy * dy <= 4) {
        EXPECT_EQ(pixel(x, y), 2) << x << "," << y;
      }
      if (dx * dx + dy * dy > 16) {
        EXPECT_EQ(pixel(x, y), 0) << x << "," << y;
      }
    }
  EXPECT_GT(count, 20);
  // Nothing anywhere else, and in particular nothing in colour 9.
  for (int y = 0; y < SCREEN_SIZE; y++)
    for (int x = 0; x < SCREEN_SIZE; x++) ASSERT_NE(pixel(x, y), 9);
}

// Three hundred entries of count 0 fill every place, so the triangle at depth 1000 is dropped. All
// 300 are still flushed as colour-9 polygons.
TEST_F(RenderTest, RenderCountZeroOccupiesAPlace) {
  const int none[16] = {};
  for (int i = 0; i < RENDER_CAPACITY; i++) render_add_polygon(0, none, 9, i);
  add_triangle(5, 1000);
  EXPECT_EQ(render_count, RENDER_CAPACITY);
  EXPECT_EQ(flushed_colours(), std::vector<int>(RENDER_CAPACITY, 9));
}

// The line (depth 7) is deeper than the triangle (depth 5), so slot 1 becomes the head. Its next
// is the triangle in slot 0, whose next of -1 ends the list, so the flush draws the line first.
TEST_F(RenderTest, RenderAddLineIsACountTwoEntry) {
  add_triangle(1, 5);
  render_add_line(3, 4, 50, 60, 7, 39);
  EXPECT_EQ(render_count, 2);
  EXPECT_EQ(render_first, 1);
  const RenderItem& item = render_items[1];
  EXPECT_EQ(item.count, 2);
  EXPECT_EQ(item.depth, 7);
  EXPECT_EQ(item.colour, 39);
  EXPECT_EQ((std::vector<int>(item.points, item.points + 4)), (std::vector<int>{3, 4, 50, 60}));
  EXPECT_EQ(item.next, 0);
  EXPECT_EQ(render_items[0].next, -1);
  VtableRecorder recorder;
  render_flush();
  ASSERT_EQ(recorder.calls().size(), 2u);
  EXPECT_EQ(recorder.calls()[0], (DrawCall{DrawCall::LINE, {3, 4, 50, 60, 39}}));
}

// render_begin zeroes both the count and the head, so the flush afterwards makes no calls.
TEST_F(RenderTest, RenderBeginEmptiesTheList) {
  add_triangle(1, 5);
  add_triangle(2, 6);
  render_begin();
  EXPECT_EQ(render_count, 0);
  EXPECT_EQ(render_first, 0);
  EXPECT_EQ(flushed_colours(), std::vector<int>{});
}

}  // namespace
