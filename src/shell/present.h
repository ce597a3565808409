// Frame pacing: a 90 ms timer and the presentation of the back buffer.
#pragma once

#include <atomic>  // Required for: the counter shared with the timer thread

constexpr int FRAME_PERIOD_MS = 90;  // milliseconds between timer ticks
constexpr int FRAME_POLL_MS = 10;    // milliseconds between tests of the counter

// Timer periods elapsed since the last presentation; the timer thread only adds,
// the main thread only reads and stores 0.
extern std::atomic<int> tick_count;

// The timer callback: adds 1 to tick_count, nothing else.
void timer_tick();

// Waits until a tick has come since the last frame, drops every pending tick and blits the
// whole back buffer to the screen.
void present_frame();

// acquire_bitmap / release_bitmap on back_buffer. Offered; the viewer does not call them.
void acquire_back_buffer();
void release_back_buffer();
