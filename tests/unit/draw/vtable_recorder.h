// A test-only window into Allegro's drawing of back_buffer: while a VtableRecorder lives,
// back_buffer draws through a copy of its vtable whose putpixel, hline, vline, line,
// circle, circlefill, triangle and polygon note each call (operation and arguments) and
// then draw as before. Calls that Allegro makes from inside another one (line's pixels)
// are not noted: only what the code under test asked for.
#pragma once

#include <allegro.h>

#include <ostream>
#include <vector>

struct DrawCall {
  enum Kind { PUTPIXEL, HLINE, VLINE, LINE, CIRCLE, CIRCLEFILL, TRIANGLE, POLYGON } kind;
  std::vector<int> args;  // the operation's int arguments in order, colour last
  bool operator==(const DrawCall& o) const { return kind == o.kind && args == o.args; }
};

std::ostream& operator<<(std::ostream& out, const DrawCall& call);

class VtableRecorder {
 public:
  VtableRecorder();
  ~VtableRecorder();
  VtableRecorder(const VtableRecorder&) = delete;
  VtableRecorder& operator=(const VtableRecorder&) = delete;

  const std::vector<DrawCall>& calls() const;
  // The colours of the noted calls, in order.
  std::vector<int> colours() const;

 private:
  GFX_VTABLE* original_;
};

// A pixel write, for tables of expected calls.
inline DrawCall Put(int x, int y, int colour) { return {DrawCall::PUTPIXEL, {x, y, colour}}; }
