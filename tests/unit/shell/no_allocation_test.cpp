// The program's promise that frames allocate nothing: 1,000 passes of the viewer loop after
// start-up (frame, presentation, a key command every few frames) counted on the allocator.

#include <allegro.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>

#include "headless.h"
#include "model/model.h"
#include "shell/present.h"
#include "shell/startup.h"
#include "shell/viewer.h"

// ----------------------------------------------------------------------------------------
// The hook on the allocator: under AddressSanitizer its own hooks, else malloc and its kin
// put in front of the C library's (the library and Allegro reach them too).
// ----------------------------------------------------------------------------------------
static std::atomic<bool> counting{false};
static std::atomic<long> allocations{0};

static void count_allocation() {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1);
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's own hook (declared here: gcc ships no header for it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*on_malloc)(const volatile void*,
                                                                           size_t),
                                                         void (*on_free)(const volatile void*));
static void on_malloc(const volatile void*, size_t) { count_allocation(); }
static void on_free(const volatile void*) {}
static void install_hook() { __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free); }
#else
extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* block, size_t size);
extern "C" void __libc_free(void* block);

extern "C" void* malloc(size_t size) {
  count_allocation();
  return __libc_malloc(size);
}
extern "C" void* calloc(size_t count, size_t size) {
  count_allocation();
  return __libc_calloc(count, size);
}
extern "C" void* realloc(void* block, size_t size) {
  count_allocation();
  return __libc_realloc(block, size);
}
extern "C" void free(void* block) { __libc_free(block); }
static void install_hook() {}
#endif

namespace {

constexpr int FRAMES = 1000;
constexpr int FRAMES_PER_KEY = 7;  // a key command now and then, as a person types

// Every key command but F2 and F3, whose file is opened through the C library's streams,
// which allocate their buffers: those are file operations, not frames. Space comes often
// enough for several models to fly in and away; Escape only closes the picker.
const int KEYS[] = {KEY_W,    KEY_E,     KEY_INSERT, KEY_PGUP,   KEY_F,     KEY_G,    KEY_H,
                    KEY_W,    KEY_V,     KEY_B,      KEY_N,      KEY_Z,     KEY_X,    KEY_UP,
                    KEY_DOWN, KEY_LEFT,  KEY_RIGHT,  KEY_F4,     KEY_RIGHT, KEY_DOWN, KEY_ENTER,
                    KEY_DEL,  KEY_PGDN,  KEY_MINUS,  KEY_EQUALS, KEY_R,     KEY_F4,   KEY_ESC,
                    KEY_E,    KEY_ENTER, KEY_A,      KEY_SPACE};

// Model number 1 for the test: an octagon both ways round, so that whichever way it turns a
// polygon of the most corners the render list holds is filled.
ModelPoint octagon_points[9] = {{0, 0, 0},   {40, 0, 0},    {28, 28, 0}, {0, 40, 0},  {-28, 28, 0},
                                {-40, 0, 0}, {-28, -28, 0}, {0, -40, 0}, {28, -28, 0}};
ModelPolygon octagon_polygons[2] = {{49, {1, 2, 3, 4, 5, 6, 7, 8}}, {86, {8, 7, 6, 5, 4, 3, 2, 1}}};
Model octagon = {"octagon", {0, 1}, 9, octagon_points, 2, octagon_polygons};

TEST(NoAllocation, ThousandFramesAfterStartUpAllocateNothing) {
  BITMAP* shown = create_bitmap(SCREEN_SIZE, SCREEN_SIZE);  // the screen that has no window here
  ASSERT_NE(shown, nullptr);
  BITMAP* saved_screen = screen;
  screen = shown;
  Model* const saved_model = model_table[0];
  model_table[0] = &octagon;
  install_hook();
  // Start-up, the back buffer's included, was the test binary's (start_headless); the loop
  // starts here.
  viewer_reset();

  counting = true;
  int key = 0;
  for (int frame = 0; frame < FRAMES; frame++) {
    viewer_frame();
    tick_count = 1;  // the timer's tick, so that the presentation does not wait for it
    present_frame();
    if (frame % FRAMES_PER_KEY == FRAMES_PER_KEY - 1) {
      EXPECT_EQ(viewer_key(KEYS[key]), 0);
      key = (key + 1) % (int)(sizeof KEYS / sizeof KEYS[0]);
    }
  }
  counting = false;

  EXPECT_EQ(allocations.load(), 0) << "heap allocations in " << FRAMES << " frames";
  model_table[0] = saved_model;
  screen = saved_screen;
  destroy_bitmap(shown);
}

}  // namespace
