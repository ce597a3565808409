// The depth-sorted render list: a static table of 300 entries chained by index from the
// largest depth to the smallest, drawn at the end of the frame.

#include "draw/render.h"

#include <allegro.h>  // Required for: polygon()

#include <cstring>

#include "draw/draw.h"  // Required for: back_buffer, draw_line_coloured(), draw_disc()

// ----------------------------------------------------------------------------------------
// Globals
// ----------------------------------------------------------------------------------------
RenderItem render_items[RENDER_CAPACITY];
int render_count = 0;
int render_first = 0;

static constexpr int CHAIN_END = -1;
static constexpr int MARKER_RADIUS = 3;  // the disc of a one-point entry

// ----------------------------------------------------------------------------------------
// Building the list
// ----------------------------------------------------------------------------------------
void render_begin() {
  render_first = 0;
  render_count = 0;
}

void render_add_polygon(int count, const int* points, int colour, int depth) {
  if (render_count == RENDER_CAPACITY) return;
  const int i = render_count;
  render_count = i + 1;

  RenderItem& item = render_items[i];
  item.depth = depth;
  item.count = count;
  item.colour = colour;
  std::memcpy(item.points, points, sizeof item.points);
  item.next = CHAIN_END;
  if (i == 0) return;

  // Strictly greater: a new entry goes behind every entry of its own depth.
  if (depth > render_items[render_first].depth) {
    item.next = render_first;
    render_first = i;
    return;
  }
  for (int p = render_first;;) {
    const int n = render_items[p].next;
    if (n == CHAIN_END) {
      render_items[p].next = i;
      return;
    }
    if (depth > render_items[n].depth) {
      render_items[p].next = i;
      item.next = n;
      return;
    }
    p = n;
  }
}

void render_add_line(int x1, int y1, int x2, int y2, int depth, int colour) {
  int points[2 * RENDER_MAX_POINTS] = {x1, y1, x2, y2};
  render_add_polygon(2, points, colour, depth);
}

// ----------------------------------------------------------------------------------------
// Drawing
// ----------------------------------------------------------------------------------------
void draw_polygon(int count, const int* points, int colour) {
  polygon(back_buffer, count, points, colour);
}

void render_flush() {
  if (render_count == 0) return;
  for (int i = render_first; i != CHAIN_END; i = render_items[i].next) {
    const RenderItem& item = render_items[i];
    const int* p = item.points;
    if (item.count == 1)
      draw_disc(p[0], p[1], MARKER_RADIUS, item.colour);
    else if (item.count == 2)
      draw_line_coloured(p[0], p[1], p[2], p[3], item.colour);
    else
      draw_polygon(item.count, p, item.colour);
  }
}
