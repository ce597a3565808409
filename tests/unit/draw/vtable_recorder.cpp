// Records the drawing calls made on back_buffer through its vtable, then draws as usual.

#include "vtable_recorder.h"

#include "shell/startup.h"

namespace {

// The rec_ functions draw through this copy, so nothing they reach calls back into
// recording_table.
GFX_VTABLE original_table;   // what back_buffer drew with before the recorder
GFX_VTABLE recording_table;  // the same with the noting functions
std::vector<DrawCall> recorded;
// Allegro's own drawing functions may call through back_buffer's vtable again, which lands in a
// rec_ function. The counter tells those nested calls apart from the outermost one.
int depth = 0;  // > 0 while an original drawing function runs

// Notes the call when it comes from outside Allegro, then runs the original.
template <typename Draw>
void note(DrawCall::Kind kind, std::vector<int> args, Draw draw) {
  // Only the outermost call is noted. A line that Allegro draws pixel by pixel is kept as one LINE
  // entry, not as many PUTPIXEL ones.
  if (depth == 0) recorded.push_back({kind, std::move(args)});
  // The counter is raised before the original runs, so any rec_ function it reaches sees depth >
  // 0. It is lowered afterwards so that the next call from the tested code is noted again.
  depth++;
  draw();
  depth--;
}

void rec_putpixel(BITMAP* b, int x, int y, int c) {
  note(DrawCall::PUTPIXEL, {x, y, c}, [&] { original_table.putpixel(b, x, y, c); });
}
void rec_hline(BITMAP* b, int x1, int y, int x2, int c) {
  note(DrawCall::HLINE, {x1, y, x2, c}, [&] { original_table.hline(b, x1, y, x2, c); });
}
void rec_vline(BITMAP* b, int x, int y1, int y2, int c) {
  note(DrawCall::VLINE, {x, y1, y2, c}, [&] { original_table.vline(b, x, y1, y2, c); });
}
void rec_line(BITMAP* b, int x1, int y1, int x2, int y2, int c) {
  note(DrawCall::LINE, {x1, y1, x2, y2, c}, [&] { original_table.line(b, x1, y1, x2, y2, c); });
}
void rec_circle(BITMAP* b, int x, int y, int r, int c) {
  note(DrawCall::CIRCLE, {x, y, r, c}, [&] { original_table.circle(b, x, y, r, c); });
}
void rec_circlefill(BITMAP* b, int x, int y, int r, int c) {
  note(DrawCall::CIRCLEFILL, {x, y, r, c}, [&] { original_table.circlefill(b, x, y, r, c); });
}
void rec_triangle(BITMAP* b, int x1, int y1, int x2, int y2, int x3, int y3, int c) {
  note(DrawCall::TRIANGLE, {x1, y1, x2, y2, x3, y3, c},
       [&] { original_table.triangle(b, x1, y1, x2, y2, x3, y3, c); });
}
// The arguments are n, then the 2n coordinates as x, y pairs, then the colour. For example, n = 3
// gives 1 + 6 + 1 = 8 ints, and the colour stays last for colours().
void rec_polygon(BITMAP* b, int n, const int* points, int c) {
  std::vector<int> args{n};
  for (int i = 0; i < 2 * n; i++) args.push_back(points[i]);
  args.push_back(c);
  note(DrawCall::POLYGON, std::move(args), [&] { original_table.polygon(b, n, points, c); });
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const DrawCall& call) {
  // Indexed by DrawCall::Kind, so this list must keep the enum's order.
  static const char* const names[] = {"putpixel", "hline",      "vline",    "line",
                                      "circle",   "circlefill", "triangle", "polygon"};
  out << names[call.kind] << "(";
  for (size_t i = 0; i < call.args.size(); i++) out << (i ? ", " : "") << call.args[i];
  return out << ")";
}

// Both tables start as copies of back_buffer's table, and eight entries are then replaced. The
// pointer is swapped last, so nothing runs through a half-built table. Clearing recorded and depth
// starts each recorder with an empty list.
VtableRecorder::VtableRecorder() : original_(back_buffer->vtable) {
  original_table = *original_;
  recording_table = *original_;
  recording_table.putpixel = rec_putpixel;
  recording_table.hline = rec_hline;
  recording_table.vline = rec_vline;
  recording_table.line = rec_line;
  recording_table.circle = rec_circle;
  recording_table.circlefill = rec_circlefill;
  recording_table.triangle = rec_triangle;
  recording_table.polygon = rec_polygon;
  recorded.clear();
  depth = 0;
  back_buffer->vtable = &recording_table;
}

VtableRecorder::~VtableRecorder() { back_buffer->vtable = original_; }

// This is the shared file-level list, so it keeps growing while drawing goes on.
const std::vector<DrawCall>& VtableRecorder::calls() const { return recorded; }

std::vector<int> VtableRecorder::colours() const {
  std::vector<int> out;
  // Every Kind puts its colour last in args, so back() is always the colour.
  for (const DrawCall& call : recorded) out.push_back(call.args.back());
  return out;
}
