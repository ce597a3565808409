// The viewer's key commands, its frame logic (fly-in, fly-away, the next model) and the
// palette picker, all without a window.

#include "shell/viewer.h"

#include <gtest/gtest.h>
#include <unistd.h>  // Required for: chdir(), getcwd(), access()

#include <cstdio>
#include <functional>

#include "draw/draw.h"
#include "headless.h"
#include "model/model.h"
#include "model/model_file.h"
#include "scene/scene.h"
#include "shell/palette_picker.h"
#include "shell/startup.h"

namespace {

// Everything a key command may change, compared as a whole.
struct State {
  // The first six fields match viewer globals of the same meaning; move_x/y/z are
  // point_move_x/y/z, pitch/yaw/roll are scene[0]'s turn counters and z is its position.z, all
  // read by capture() and written by apply().
  int z_speed, palette_mode, palette_cursor, chosen_colour, point_cursor, polygon_cursor;
  int wireframe, show_axes, move_x, move_y, move_z, pitch, yaw, roll;
  double z;
  // Compares every field, the double z exactly; EXPECT_EQ on two States needs this, and the steps
  // the keys make (500 to 525, say) are exact in a double.
  bool operator==(const State& o) const {
    return z_speed == o.z_speed && palette_mode == o.palette_mode &&
           palette_cursor == o.palette_cursor && chosen_colour == o.chosen_colour &&
           point_cursor == o.point_cursor && polygon_cursor == o.polygon_cursor &&
           wireframe == o.wireframe && show_axes == o.show_axes && move_x == o.move_x &&
           move_y == o.move_y && move_z == o.move_z && pitch == o.pitch && yaw == o.yaw &&
           roll == o.roll && z == o.z;
  }
};

// Lets gtest print both States when a row's EXPECT_EQ fails, so the field that differs can be read
// off.
std::ostream& operator<<(std::ostream& os, const State& s) {
  return os << "{z_speed " << s.z_speed << ", mode " << s.palette_mode << ", cursor "
            << s.palette_cursor << ", chosen " << s.chosen_colour << ", point " << s.point_cursor
            << ", polygon " << s.polygon_cursor << ", wire " << s.wireframe << ", axes "
            << s.show_axes << ", moves " << s.move_x << "/" << s.move_y << "/" << s.move_z
            << ", turns " << s.pitch << "/" << s.yaw << "/" << s.roll << ", z " << s.z << "}";
}

// Only scene[0] is looked at: other scene objects, the orientation matrix and current_model are
// outside the comparison.
State capture() {
  const SceneObject& o = scene[0];
  return {z_speed,        palette_mode, palette_cursor, chosen_colour, point_cursor,
          polygon_cursor, wireframe,    show_axes,      point_move_x,  point_move_y,
          point_move_z,   o.pitch_turn, o.yaw_turn,     o.roll_turn,   o.position.z};
}

// Puts a State into the globals before a key; palette_cursor is narrowed to uint8_t, so only
// values 0 to 255 come back unchanged through capture().
void apply(const State& s) {
  SceneObject& o = scene[0];
  z_speed = s.z_speed;
  palette_mode = s.palette_mode;
  palette_cursor = static_cast<uint8_t>(s.palette_cursor);
  chosen_colour = s.chosen_colour;
  point_cursor = s.point_cursor;
  polygon_cursor = s.polygon_cursor;
  wireframe = s.wireframe;
  show_axes = s.show_axes;
  point_move_x = s.move_x;
  point_move_y = s.move_y;
  point_move_z = s.move_z;
  o.pitch_turn = s.pitch;
  o.yaw_turn = s.yaw;
  o.roll_turn = s.roll;
  o.position.z = s.z;
}

class Viewer : public ::testing::Test {
 protected:
  // Each test starts with the picker closed, solid drawing, no axes, no chosen colour and an empty
  // model_file_name, so F3 has no file to read; viewer_reset() then starts model 1 flying in.
  void SetUp() override {
    clear_back_buffer();
    model_file_name[0] = 0;
    palette_mode = 0;
    wireframe = 0;
    show_axes = 0;
    chosen_colour = -1;
    viewer_reset();
  }
  // Leaves the picker closed for whatever test runs next, whatever this one opened.
  void TearDown() override { palette_mode = 0; }
  // A standing model with every field holding a value that a key could change.
  static State standing(int mode) {
    // Distinct values make each key's effect visible: z_speed 0 stands the model, cursors 3, 5 and
    // 7 can move either way, and pitch, yaw and roll hold -TURN_ENDLESS, 5 and -TURN_ENDLESS.
    return {0, mode, 3, -1, 5, 7, 0, 0, 0, 0, 0, -TURN_ENDLESS, 5, -TURN_ENDLESS, 500.0};
  }
};

TEST_F(Viewer, KeyTableInBothPaletteModes) {
  using Edit = std::function<void(State&)>;
  // Every row expects the key to stop all three turn counters; rows that expect one kept set it
  // back.
  const auto stop_turns = [](State& s) { s.pitch = s.yaw = s.roll = 0; };
  struct Row {
    const char* what;
    int mode;
    int key;
    Edit expect;  // applied to the starting state after the turn counters are stopped
  };
  // Traced from standing(): PgDn takes point_cursor 5 to 4, Del takes polygon_cursor 7 to 6; in
  // the picker Down adds 16 to palette_cursor (3 to 19) and Up wraps 3 - 16 to 243; minus moves z
  // from 500 to 525; Enter in the picker takes cursor 3 as chosen_colour and closes it. A picker
  // arrow keeps the turn counter of its own axis as it was.
  const Row rows[] = {
      {"space", 0, KEY_SPACE,
       [](State& s) { s.z_speed = 100, s.point_cursor = 0, s.polygon_cursor = 0; }},
      {"space in picker", 1, KEY_SPACE,
       [](State& s) { s.z_speed = 100, s.point_cursor = 0, s.polygon_cursor = 0; }},
      {"pgdn", 0, KEY_PGDN, [](State& s) { s.point_cursor = 4; }},
      {"pgup", 1, KEY_PGUP, [](State& s) { s.point_cursor = 6; }},
      {"del", 0, KEY_DEL, [](State& s) { s.polygon_cursor = 6; }},
      {"insert", 1, KEY_INSERT, [](State& s) { s.polygon_cursor = 8; }},
      {"down", 0, KEY_DOWN, [](State& s) { s.pitch = -8; }},
      {"up", 0, KEY_UP, [](State& s) { s.pitch = 8; }},
      {"down in picker", 1, KEY_DOWN,
       [](State& s) { s.palette_cursor = 19, s.pitch = -TURN_ENDLESS; }},
      {"up in picker wraps", 1, KEY_UP,
       [](State& s) { s.palette_cursor = 243, s.pitch = -TURN_ENDLESS; }},
      {"left", 0, KEY_LEFT, [](State& s) { s.yaw = -8; }},
      {"right", 0, KEY_RIGHT, [](State& s) { s.yaw = 8; }},
      {"left in picker", 1, KEY_LEFT, [](State& s) { s.palette_cursor = 2, s.yaw = 5; }},
      {"right in picker", 1, KEY_RIGHT, [](State& s) { s.palette_cursor = 4, s.yaw = 5; }},
      {"z", 0, KEY_Z, [](State& s) { s.roll = -8; }},
      {"x", 1, KEY_X, [](State& s) { s.roll = 8; }},
      {"f", 0, KEY_F, [](State& s) { s.move_x = 1; }},
      {"v", 1, KEY_V, [](State& s) { s.move_x = -1; }},
      {"g", 0, KEY_G, [](State& s) { s.move_y = 1; }},
      {"b", 0, KEY_B, [](State& s) { s.move_y = -1; }},
      {"h", 0, KEY_H, [](State& s) { s.move_z = 1; }},
      {"n", 0, KEY_N, [](State& s) { s.move_z = -1; }},
      {"minus", 0, KEY_MINUS, [](State& s) { s.z = 525; }},
      {"equals", 1, KEY_EQUALS, [](State& s) { s.z = 475; }},
      {"w", 0, KEY_W, [](State& s) { s.wireframe = 1; }},
      {"e", 1, KEY_E, [](State& s) { s.show_axes = 1; }},
      {"r", 0, KEY_R, [](State&) {}},
      {"enter outside the picker", 0, KEY_ENTER, [](State&) {}},
      {"enter in the picker", 1, KEY_ENTER,
       [](State& s) { s.chosen_colour = 3, s.palette_mode = 0; }},
      {"f4 opens", 0, KEY_F4, [](State& s) { s.palette_mode = 1; }},
      {"f4 closes", 1, KEY_F4, [](State& s) { s.palette_mode = 0; }},
      {"escape in the picker", 1, KEY_ESC, [](State& s) { s.palette_mode = 0; }},
      {"f3 with no file", 0, KEY_F3, [](State&) {}},
      {"an unlisted key", 1, KEY_Q, [](State&) {}},
  };
  // Each row applies the standing state afresh, so one row's key cannot change the next row's
  // start; globals outside State carry over from row to row.
  for (const Row& row : rows) {
    State start = standing(row.mode);
    apply(start);
    EXPECT_EQ(viewer_key(row.key), 0) << row.what;
    State expected = start;
    stop_turns(expected);
    row.expect(expected);
    EXPECT_EQ(capture(), expected) << row.what;
  }
}

// With the picker open, the first Escape only closes it and returns 0; the second, outside the
// picker, returns 1.
TEST_F(Viewer, EscapeOutsideThePickerEndsTheLoopAndOnlyThen) {
  apply(standing(1));
  EXPECT_EQ(viewer_key(KEY_ESC), 0);
  EXPECT_EQ(palette_mode, 0);
  EXPECT_EQ(viewer_key(KEY_ESC), 1);
}

// Row 0 is disturbed first so that R is seen to rewrite it; the start orientation expected is not
// the identity, its third row points along -z.
TEST_F(Viewer, RTurnsTheModelBackToTheStartOrientation) {
  scene[0].orientation.row[0] = {0, 0, 1};
  viewer_key(KEY_R);
  const double expected[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}};
  for (int r = 0; r < 3; r++) {
    EXPECT_EQ(scene[0].orientation.row[r].x, expected[r][0]);
    EXPECT_EQ(scene[0].orientation.row[r].y, expected[r][1]);
    EXPECT_EQ(scene[0].orientation.row[r].z, expected[r][2]);
  }
}

// Flying in at 100 a frame from 3500, five frames reach 3000; the key sets z_speed to 0, and the
// next frame leaves the model there.
TEST_F(Viewer, AnyKeyStopsAModelFlyingInWhereItIs) {
  for (int i = 0; i < 5; i++) viewer_frame();
  EXPECT_EQ(scene[0].position.z, 3000);
  viewer_key(KEY_W);
  EXPECT_EQ(z_speed, 0);
  EXPECT_EQ(wireframe, 1) << "the key also does its own command";
  viewer_frame();
  EXPECT_EQ(scene[0].position.z, 3000);
}

// 3500 - 30 * 100 = 500: after frame 30 the speed is still -100 because the stop is taken only
// below 500, and frame 31 keeps z at 500 and zeroes the speed.
TEST_F(Viewer, FliesInInThirtyOneFramesAndStopsAtFiveHundred) {
  EXPECT_EQ(current_model, 1);
  EXPECT_EQ(scene[0].position.z, 3500);
  EXPECT_EQ(scene[0].pitch_turn, -TURN_ENDLESS);
  EXPECT_EQ(scene[0].roll_turn, -TURN_ENDLESS);
  for (int i = 0; i < 30; i++) viewer_frame();
  EXPECT_EQ(scene[0].position.z, 500);
  EXPECT_EQ(z_speed, -100) << "exactly 500 is not below 500";
  viewer_frame();
  EXPECT_EQ(scene[0].position.z, 500);
  EXPECT_EQ(z_speed, 0);
}

// After 31 frames the model stands at 500; Space sends it away at 100 a frame, so 15 frames reach
// 2000 with model 1 still shown, and the 16th brings model 2 in at 3500, flying in.
TEST_F(Viewer, FliesAwayInSixteenFramesAndTheNextModelComesFromAfar) {
  for (int i = 0; i < 31; i++) viewer_frame();
  viewer_key(KEY_SPACE);
  for (int i = 0; i < 15; i++) viewer_frame();
  EXPECT_EQ(current_model, 1);
  EXPECT_EQ(scene[0].position.z, 2000);
  viewer_frame();
  EXPECT_EQ(current_model, 2);
  EXPECT_EQ(scene[0].model, 2);
  EXPECT_EQ(scene[0].position.z, 3500);
  EXPECT_EQ(z_speed, -100);
}

// The same trigger as the fly-away: z at 2000 with z_speed 100, so one frame moves on to the next
// model, here wrapping from 32.
TEST_F(Viewer, TheModelAfterThirtyTwoIsOne) {
  current_model = 32;
  scene[0].position.z = 2000;
  z_speed = 100;
  viewer_frame();
  EXPECT_EQ(current_model, 1);
}

// Only model 7 is left selectable; the flags are saved and put back, with EXPECT rather than
// ASSERT so the restoring loop still runs when a check fails.
TEST_F(Viewer, NextModelSearchEndsWhenNoModelIsSelectable) {
  int saved[MODEL_BUILTIN_COUNT];
  for (int n = 1; n <= MODEL_BUILTIN_COUNT; n++) {
    saved[n - 1] = model_get(n)->attributes[MODEL_SELECTABLE];
    model_get(n)->attributes[MODEL_SELECTABLE] = (n == 7);
  }
  current_model = 3;
  scene[0].position.z = 2000;
  z_speed = 100;
  viewer_frame();
  EXPECT_EQ(current_model, 7) << "unselectable models are passed over";
  model_get(7)->attributes[MODEL_SELECTABLE] = 0;
  scene[0].position.z = 2000;
  z_speed = 100;
  viewer_frame();  // must return: one pass round the table, then the same model again
  EXPECT_EQ(current_model, 7);
  for (int n = 1; n <= MODEL_BUILTIN_COUNT; n++)
    model_get(n)->attributes[MODEL_SELECTABLE] = saved[n - 1];
}

// Space then F4: the picker opens while the model flies away. One frame moves z from 500 to 600,
// yet the turn counter and orientation stay and picker cell 5 is drawn; 15 frames more make the 16
// the fly-away takes.
TEST_F(Viewer, ThePickerStandsInForTheSceneWhileTheFlyAwayGoesOn) {
  for (int i = 0; i < 31; i++) viewer_frame();
  viewer_key(KEY_SPACE);
  viewer_key(KEY_F4);
  scene[0].yaw_turn = 8;
  const Matrix3 before = scene[0].orientation;
  viewer_frame();
  EXPECT_EQ(scene[0].position.z, 600) << "the fly-away goes on";
  EXPECT_EQ(scene[0].yaw_turn, 8) << "the scene does not move";
  EXPECT_EQ(scene[0].orientation.row[0].x, before.row[0].x);
  EXPECT_EQ(scene[0].orientation.row[2].z, before.row[2].z);
  EXPECT_EQ(pixel(32 * 5 + 15, 5), 5) << "cell 5 shows colour 5";
  for (int i = 0; i < 15; i++) viewer_frame();
  EXPECT_EQ(current_model, 2) << "the next model came while the picker showed";
}

// Cells lie on a 32-pixel pitch, 16 to a row: cell n starts at (32 * (n % 16), 32 * (n / 16)) and
// covers 30 pixels, leaving a 2-pixel gap.
class Picker : public ::testing::Test {
 protected:
  void SetUp() override {
    clear_back_buffer();
    // The border start-up draws: the picker paints over its top and left lines only.
    rect(back_buffer, 0, 0, 511, 511, 255);
  }
  void TearDown() override { palette_cursor = 0; }
  // Colours found inside (x1, y1)-(x2, y2).
  static bool has(int colour, int x1, int y1, int x2, int y2) {
    // Scans the rectangle including both corners, row by row, and stops at the first match.
    for (int y = y1; y <= y2; y++)
      for (int x = x1; x <= x2; x++)
        if (pixel(x, y) == colour) return true;
    return false;
  }
};

// Cell 0 under the cursor: a white frame 3 pixels wide (0 to 2) around a swatch from 3 to 26 in
// colour 0. Cell 55, column 7 row 3, has no cursor and is colour 55 from corner to corner.
TEST_F(Picker, CursorOnEntryZeroIsFramedWhiteWithAWhiteNumber) {
  palette_cursor = 0;
  draw_palette_picker();
  EXPECT_EQ(pixel(0, 0), 255);
  EXPECT_EQ(pixel(29, 29), 255);
  EXPECT_EQ(pixel(2, 2), 255);
  EXPECT_EQ(pixel(3, 3), 0) << "a 24x24 swatch inside a 3-pixel frame";
  EXPECT_EQ(pixel(26, 26), 0);
  EXPECT_TRUE(has(255, 3, 10, 26, 17)) << "the number 0 is written in white";
  // Another cell: filled entirely, its number in black.
  EXPECT_EQ(pixel(32 * 7, 32 * 3), 16 * 3 + 7);
  EXPECT_EQ(pixel(32 * 7 + 29, 32 * 3 + 29), 16 * 3 + 7);
  EXPECT_TRUE(has(0, 32 * 7 + 2, 32 * 3 + 10, 32 * 7 + 25, 32 * 3 + 17));
  EXPECT_FALSE(has(255, 32 * 7, 32 * 3, 32 * 7 + 29, 32 * 3 + 29));
}

// Entry 255 is cell (15, 15), starting at 480: on this entry the cursor frame is black, and the
// swatch from 483 to 506 is colour 255.
TEST_F(Picker, CursorOnEntry255IsFramedBlack) {
  palette_cursor = 255;
  draw_palette_picker();
  EXPECT_EQ(pixel(480, 480), 0);
  EXPECT_EQ(pixel(482, 509), 0);
  EXPECT_EQ(pixel(483, 483), 255);
  EXPECT_EQ(pixel(506, 506), 255);
  EXPECT_EQ(pixel(0, 0), 0) << "cell 0 without the cursor is its own colour";
}

TEST_F(Picker, PaintsOverTheTopAndLeftBorderButNotTheOthers) {
  palette_cursor = 17;
  draw_palette_picker();
  EXPECT_EQ(pixel(40, 0), 1);
  EXPECT_EQ(pixel(0, 40), 16);
  EXPECT_EQ(pixel(30, 0), 255) << "the gap between cells keeps the border";
  for (int i = 0; i < 512; i++) {
    EXPECT_EQ(pixel(i, 511), 255);
    EXPECT_EQ(pixel(511, i), 255);
  }
  for (int i = 1; i < 511; i++) {
    EXPECT_EQ(pixel(i, 510), 0) << "the grid ends at 509";
    EXPECT_EQ(pixel(510, i), 0);
  }
}

// F2 writes model 5 under the name model_file_name_of gives, into the scratch directory made
// current; F3 then reads that file into model 1, whose counts and first colour are checked against
// those expected of model 5.
TEST_F(Viewer, F2WritesTheShownModelAndF3ReadsTheNamedFileAgain) {
  // Model 1 is read over: keep it to put back.
  static ModelKept saved;
  model_keep_1(&saved);
  const std::string dir = scratch_directory("viewer_f2_f3");
  char cwd[1024];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  current_model = 5;
  viewer_key(KEY_F2);
  char name[16];
  model_file_name_of(model_get(5)->name, name);
  EXPECT_EQ(access(name, R_OK), 0) << name;

  // F3 reads the file named by model_file_name, so the written name is copied into it, bounded by
  // its size.
  std::snprintf(model_file_name, sizeof model_file_name, "%s", name);
  viewer_key(KEY_F3);
  EXPECT_EQ(model_get(1)->point_count, 5);
  EXPECT_EQ(model_get(1)->polygon_count, 4);
  EXPECT_EQ(model_get(1)->polygons[0].colour, 49);
  ASSERT_EQ(chdir(cwd), 0);
  model_put_back_1(&saved);
}

}  // namespace
