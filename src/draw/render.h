// The depth-sorted render list: polygons, lines and point markers entered during a frame
// and drawn far to near at its end. Static storage, chained by index.
#pragma once

constexpr int RENDER_CAPACITY = 300;  // entries per frame; what comes after is dropped
constexpr int RENDER_MAX_POINTS = 8;  // points per entry

struct RenderItem {
  int depth;  // larger is farther, drawn earlier
  int count;  // 1 a disc, 2 a line, anything else a polygon
  int colour;
  int points[2 * RENDER_MAX_POINTS];  // x, y pairs in back_buffer pixels
  int next;                           // index of the entry drawn after this one; -1 ends
};

extern RenderItem render_items[RENDER_CAPACITY];
extern int render_count;  // entries in use, in order of adding
extern int render_first;  // head of the chain

void render_begin();  // empties the list
// Enters one entry; points holds 16 ints. Equal depths keep the order of adding.
// Dropped silently when the list is full.
void render_add_polygon(int count, const int* points, int colour, int depth);
void render_add_line(int x1, int y1, int x2, int y2, int depth, int colour);
void render_flush();                                          // draws the chain; does not empty it
void draw_polygon(int count, const int* points, int colour);  // Allegro polygon, filled
