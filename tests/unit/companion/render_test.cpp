// korvane_model render and sheet: the program's PNG, pixel for pixel, against the viewer's
// own frame drawn here with the viewer state set by hand; the sheet's cells and captions.

#include <allegro.h>
#include <gtest/gtest.h>
#include <loadpng.h>  // Required for: load_png

#include <cstdlib>
#include <string>

#include "companion_test_support.h"
#include "draw/draw.h"
#include "headless.h"
#include "model/model_file.h"
#include "scene/model_draw.h"
#include "scene/random.h"
#include "scene/scene.h"
#include "scene/star_field.h"
#include "shell/startup.h"
#include "shell/viewer.h"

namespace {

struct RenderCase {
  const char* label;
  const char* args;  // after "render", before "-o"
  const char* file;  // fixture read into model 1 first, or nullptr
  int model, depth, pitch, yaw, roll, wire, axes, seed;
};

std::ostream& operator<<(std::ostream& os, const RenderCase& c) { return os << c.label; }

// What the viewer shows: its start-up's bordered buffer, a fresh viewer state, the model
// standing in slot 0 with its turn counters, the star field from the seed, and its frames.
void draw_viewer_frames(const RenderCase& c) {
  clear_back_buffer();
  draw_line(0, 0, 0, 511);
  draw_line(0, 511, 511, 511);
  draw_line(511, 511, 511, 0);
  draw_line(511, 0, 0, 0);
  set_clip_area(0, 0, 511, 511);
  current_model = c.model;
  z_speed = 0;
  palette_mode = 0;
  chosen_colour = -1;
  point_cursor = 0;
  polygon_cursor = 0;
  wireframe = c.wire;
  show_axes = c.axes;
  point_readout[0] = '\0';
  polygon_readout[0] = '\0';
  set_start_orientation(start_orientation);
  scene_clear();
  scene_add_object(c.model, 0, 0, c.depth, &start_orientation, c.pitch, c.yaw, c.roll);
  random_seed(c.seed);
  star_field_create();
  int frames =
      std::max(1, std::max(std::abs(c.pitch), std::max(std::abs(c.yaw), std::abs(c.roll))));
  for (int i = 0; i < frames; i++) viewer_frame();
}

BITMAP* load_picture(const std::string& path) {
  PALETTE palette;
  BITMAP* picture = load_png(path.c_str(), palette);
  if (picture) {
    // The picture carries korvane.dat's palette.
    const RGB* expected = static_cast<const RGB*>(data_file[2].dat);
    for (int i = 0; i < 256; i++) {
      EXPECT_EQ(palette[i].r, expected[i].r) << i;
      EXPECT_EQ(palette[i].g, expected[i].g) << i;
      EXPECT_EQ(palette[i].b, expected[i].b) << i;
    }
  }
  return picture;
}

const RenderCase kRenderCases[] = {
    {"BuiltInModel", "--builtin 5 --stars 1", nullptr, 5, 500, 0, 0, 0, 0, 0, 1},
    {"WireframeAxesTurnedAndFar",
     "--builtin 24 --wireframe --axes --turn 3,-5,2 --depth 700 "
     "--stars 77",
     nullptr, 24, 700, 3, -5, 2, 1, 1, 77},
    {"SolidAxesTurned", "--builtin 12 --axes --turn -9,4,0 --stars -3", nullptr, 12, 500, -9, 4, 0,
     0, 1, -3},
    {"ModelFile", "pyramid.txt --turn 0,12,0 --stars 5", "companion/pyramid.txt", 1, 500, 0, 12, 0,
     0, 0, 5},
};

class Render : public CompanionTest, public ::testing::WithParamInterface<RenderCase> {};

TEST_P(Render, DrawsTheViewersFramePixelForPixel) {
  const RenderCase& c = GetParam();
  std::string args = c.args;
  if (c.file) {
    write_file(directory + "/pyramid.txt", read_file(fixture_path(c.file)));
    load_model_file(fixture_path(c.file).c_str());
  }
  const RunResult result = run_companion("render " + args + " -o out.png", directory);
  ASSERT_EQ(result.status, 0) << result.err;
  BITMAP* picture = load_picture(directory + "/out.png");
  ASSERT_NE(picture, nullptr);
  ASSERT_EQ(bitmap_color_depth(picture), 8);
  ASSERT_EQ(picture->w, SCREEN_SIZE);
  ASSERT_EQ(picture->h, SCREEN_SIZE);
  draw_viewer_frames(c);
  int differing = 0;
  for (int y = 0; y < SCREEN_SIZE; y++) {
    for (int x = 0; x < SCREEN_SIZE; x++) differing += getpixel(picture, x, y) != pixel(x, y);
  }
  EXPECT_EQ(differing, 0);
  destroy_bitmap(picture);
}

INSTANTIATE_TEST_SUITE_P(Views, Render, ::testing::ValuesIn(kRenderCases),
                         [](const auto& info) { return std::string(info.param.label); });

// Without --stars the picture is the viewer's with its stars taken away, in every frame.
TEST_F(Render, WithoutStarsOnlyTheStarsAreMissing) {
  const RenderCase c = {"", "", nullptr, 12, 500, 0, 20, 0, 0, 0, 8};
  const RunResult result = run_companion("render --builtin 12 --turn 0,20,0 -o out.png", directory);
  ASSERT_EQ(result.status, 0) << result.err;
  BITMAP* picture = load_picture(directory + "/out.png");
  ASSERT_NE(picture, nullptr);
  draw_viewer_frames(c);
  int stars_missing = 0;
  int other = 0;
  for (int y = 0; y < SCREEN_SIZE; y++) {
    for (int x = 0; x < SCREEN_SIZE; x++) {
      const int got = getpixel(picture, x, y);
      if (got == pixel(x, y)) continue;
      if (got == 0 && pixel(x, y) == COLOUR_WHITE)
        stars_missing++;
      else
        other++;
    }
  }
  EXPECT_GT(stars_missing, 0);
  EXPECT_EQ(other, 0);
  destroy_bitmap(picture);
}

// Every model has its picture and its caption on the sheet, 8 across and 4 down.
TEST_F(Render, SheetShowsEveryModelWithItsCaption) {
  const RunResult result = run_companion("sheet -o sheet.png", directory);
  ASSERT_EQ(result.status, 0) << result.err;
  BITMAP* sheet = load_picture(directory + "/sheet.png");
  ASSERT_NE(sheet, nullptr);
  constexpr int kCell = 192, kCaption = 28;
  ASSERT_EQ(sheet->w, 8 * kCell);
  ASSERT_EQ(sheet->h, 4 * (kCell + kCaption));
  for (int n = 0; n < 32; n++) {
    const int x0 = (n % 8) * kCell;
    const int y0 = (n / 8) * (kCell + kCaption);
    int drawn = 0, captioned = 0, highlighted = 0;
    for (int y = y0; y < y0 + kCell + kCaption; y++) {
      for (int x = x0; x < x0 + kCell; x++) {
        const int colour = getpixel(sheet, x, y);
        if (colour == 0) continue;
        if (y < y0 + kCell)
          drawn++;
        else
          captioned++;
        highlighted += colour == 11;  // CYAN: no face is shown selected
      }
    }
    EXPECT_GT(drawn, 200) << "model " << n + 1;
    EXPECT_GT(captioned, 20) << "model " << n + 1;
    EXPECT_EQ(highlighted, 0) << "model " << n + 1;
  }
  destroy_bitmap(sheet);
  // The sheet borrows model number 1's record and gives it back.
}

}  // namespace
