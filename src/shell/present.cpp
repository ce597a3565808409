// Frame pacing: the timer callback and the presentation of the back buffer.

#include "shell/present.h"

#include <allegro.h>

#include "shell/startup.h"

// ----------------------------------------------------------------------------------------
// Globals
// ----------------------------------------------------------------------------------------
std::atomic<int> tick_count{0};

void timer_tick() { tick_count.fetch_add(1); }

void present_frame() {
  while (tick_count.load() < 1) rest(FRAME_POLL_MS);
  // A store, not a decrement: ticks that piled up during a slow frame are dropped, so a
  // late frame is never followed by a burst of catch-up frames.
  tick_count.store(0);
  acquire_screen();
  blit(back_buffer, screen, 0, 0, 0, 0, SCREEN_SIZE, SCREEN_SIZE);
  release_screen();
}

void acquire_back_buffer() { acquire_bitmap(back_buffer); }
void release_back_buffer() { release_bitmap(back_buffer); }
