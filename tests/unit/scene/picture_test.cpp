// Whole frames of a built-in model, solid and wireframe, compared pixel for pixel with the
// reference pictures kept in tests/fixtures/scene. Run with KORVANE_UPDATE_PICTURES=1 to
// write them afresh (then look at them before committing).

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "draw/draw.h"
#include "draw/render.h"
#include "headless.h"
#include "scene/model_draw.h"
#include "scene/scene.h"
#include "scene_fixtures.h"
#include "shell/startup.h"

namespace {

constexpr int PICTURE_MODEL = 5;  // the model whose every figure is fixed
constexpr int PICTURE_DEPTH = 140;
constexpr int PICTURE_FRAMES = 40;  // frames drawn; the last, three faces in view, is compared
constexpr int PALETTE_ITEM = 2;     // of the data file

// The model arrives as every model does, turning about its x and z axes, with its axes,
// a selected polygon and a selected point; frames are drawn as the viewer draws them.
void draw_picture(int wire) {
  reset_viewer_state();
  wireframe = wire;
  show_axes = 1;
  polygon_cursor = 1;
  point_cursor = 2;
  clear_back_buffer();
  Matrix3 start;
  set_start_orientation(start);
  scene_clear();
  ASSERT_EQ(scene_add_object(PICTURE_MODEL, 0, 0, PICTURE_DEPTH, &start, -127, 0, -127), 0);
  for (int frame = 0; frame < PICTURE_FRAMES; ++frame) {
    clear_view();
    scene_update_and_draw();
  }
  scene_clear();
}

void compare_with_reference(const char* name) {
  const std::string path = fixture_path((std::string("scene/") + name + ".bmp").c_str());
  RGB* palette = static_cast<RGB*>(data_file[PALETTE_ITEM].dat);
  if (std::getenv("KORVANE_UPDATE_PICTURES")) {
    ASSERT_EQ(save_bitmap(path.c_str(), back_buffer, palette), 0) << path;
    GTEST_SKIP() << "wrote " << path;
  }
  PALETTE unused;
  BITMAP* reference = load_bitmap(path.c_str(), unused);
  ASSERT_NE(reference, nullptr) << "no reference picture " << path
                                << ": run with KORVANE_UPDATE_PICTURES=1 and look at it";
  ASSERT_EQ(reference->w, SCREEN_SIZE);
  ASSERT_EQ(reference->h, SCREEN_SIZE);
  int differing = 0, first_x = -1, first_y = -1;
  for (int y = 0; y < SCREEN_SIZE; ++y)
    for (int x = 0; x < SCREEN_SIZE; ++x)
      if (getpixel(reference, x, y) != pixel(x, y) && differing++ == 0) {
        first_x = x;
        first_y = y;
      }
  destroy_bitmap(reference);
  if (differing) {
    const std::string actual = scratch_directory(name) + "/actual.bmp";
    save_bitmap(actual.c_str(), back_buffer, palette);
    ADD_FAILURE() << differing << " pixels differ from " << path << ", the first at (" << first_x
                  << ", " << first_y << "); this frame is in " << actual;
  }
}

TEST(Picture, SolidFrame) {
  draw_picture(0);
  compare_with_reference("solid");
}

TEST(Picture, WireframeFrame) {
  draw_picture(1);
  compare_with_reference("wireframe");
}

}  // namespace
