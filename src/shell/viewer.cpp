// The viewer loop: one frame, its presentation and at most one key command per pass; the
// fly-in, standing and fly-away of the shown model; the key table.

#include "shell/viewer.h"

#include <allegro.h>  // Required for: keypressed(), readkey(), clear_keybuf(), KEY_* scan codes

#include "draw/draw.h"
#include "draw/text.h"
#include "model/model.h"
#include "model/model_file.h"
#include "scene/scene.h"
#include "scene/star_field.h"
#include "shell/model_import.h"  // Required for: model_import_open, the F3 key
#include "shell/palette_picker.h"
#include "shell/present.h"
#include "shell/screenshot.h"
#include "shell/startup.h"

static const char KEY_HINT[] = "Press SPACE for next, ESC for exit";
static constexpr int NAME_Y = 470;  // row of the model's name
static constexpr int HINT_Y = 488;  // row of the key hint
static constexpr int HINT_FONT_CHOICE = 120;
static constexpr int HINT_COLOUR = COLOUR_GOLD;
static constexpr int TURN_KEY_STEPS = 8;  // frames a turn key turns the model

static void add_shown_model() {
  scene_add_object(current_model, 0, 0, VIEWER_START_DEPTH, &start_orientation, -TURN_ENDLESS, 0,
                   -TURN_ENDLESS);
}

void viewer_reset() {
  current_model = 1;
  z_speed = -VIEWER_FLY_SPEED;
  scene_clear();
  star_field_create();
  set_start_orientation(start_orientation);
  add_shown_model();
}

// The next model number after current_model whose model may be shown. The search goes once
// round the table, so a table with no selectable model leaves the current one.
static int next_selectable_model(int number) {
  for (int tries = 0; tries < MODEL_BUILTIN_COUNT; tries++) {
    number = number + 1 > MODEL_BUILTIN_COUNT ? 1 : number + 1;
    const Model* m = model_get(number);
    if (m && m->attributes[MODEL_SELECTABLE] != 0) return number;
  }
  return number;
}

void viewer_frame() {
  SceneObject& shown = scene[0];
  shown.position.z += z_speed;
  if (z_speed == -VIEWER_FLY_SPEED && shown.position.z < VIEWER_ARRIVAL_DEPTH) {
    shown.position.z = VIEWER_ARRIVAL_DEPTH;
    z_speed = 0;
  }
  if (z_speed == VIEWER_FLY_SPEED && shown.position.z > VIEWER_LEAVE_DEPTH) {
    current_model = next_selectable_model(current_model);
    scene_remove_object(0);
    add_shown_model();
    z_speed = -VIEWER_FLY_SPEED;
  }

  clear_view();
  if (palette_mode == 1) {
    draw_palette_picker();
    return;
  }
  star_field_update();
  scene_update_and_draw();
  const Model* m = model_get(current_model);
  if (m) {
    // The name field may fill all 32 characters with no terminating zero.
    char name[MODEL_NAME_SIZE + 1];
    for (int i = 0; i < MODEL_NAME_SIZE; i++) name[i] = m->name[i];
    name[MODEL_NAME_SIZE] = 0;
    draw_text_centred(NAME_Y, name, TITLE_FONT_CHOICE, COLOUR_WHITE);
  }
  draw_text_centred(HINT_Y, KEY_HINT, HINT_FONT_CHOICE, HINT_COLOUR);
}

void save_model_file() { save_model_file_as(current_model, nullptr); }

// The turn counter a key leaves: its own value for the counter's two keys, 0 for any other.
static int turn_for(int scancode, int minus_key, int plus_key) {
  if (scancode == minus_key) return -TURN_KEY_STEPS;
  if (scancode == plus_key) return TURN_KEY_STEPS;
  return 0;
}

int viewer_key(int scancode) {
  // Before anything else: every other key stops a model flying in and resets the turn
  // counters, and the screenshot must change nothing. Silent on failure, as F2 is.
  if (scancode == KEY_F12) {
    screenshot_save(nullptr);
    return 0;
  }
  SceneObject& shown = scene[0];
  if (z_speed == -VIEWER_FLY_SPEED) z_speed = 0;  // any key stops a model flying in
  if (scancode == KEY_ESC) {
    if (palette_mode == 0) return 1;
    palette_mode = 0;
  }

  switch (scancode) {
    case KEY_SPACE:
      z_speed = VIEWER_FLY_SPEED;
      point_cursor = 0;
      polygon_cursor = 0;
      break;
    case KEY_PGDN:
      point_cursor--;
      break;
    case KEY_PGUP:
      point_cursor++;
      break;
    case KEY_DEL:
      polygon_cursor--;
      break;
    case KEY_INSERT:
      polygon_cursor++;
      break;
    default:
      break;
  }

  // The turn counters act on every key; in the picker the arrows move the cursor instead.
  const bool picker = palette_mode == 1;
  if (picker && (scancode == KEY_DOWN || scancode == KEY_UP)) {
    palette_cursor = static_cast<uint8_t>(palette_cursor + (scancode == KEY_DOWN ? 16 : -16));
  } else {
    shown.pitch_turn = turn_for(scancode, KEY_DOWN, KEY_UP);
  }
  if (picker && (scancode == KEY_LEFT || scancode == KEY_RIGHT)) {
    palette_cursor = static_cast<uint8_t>(palette_cursor + (scancode == KEY_RIGHT ? 1 : -1));
  } else {
    shown.yaw_turn = turn_for(scancode, KEY_LEFT, KEY_RIGHT);
  }
  shown.roll_turn = turn_for(scancode, KEY_Z, KEY_X);

  switch (scancode) {
    case KEY_F:
      point_move_x = 1;
      break;
    case KEY_V:
      point_move_x = -1;
      break;
    case KEY_G:
      point_move_y = 1;
      break;
    case KEY_B:
      point_move_y = -1;
      break;
    case KEY_H:
      point_move_z = 1;
      break;
    case KEY_N:
      point_move_z = -1;
      break;
    case KEY_MINUS:
      shown.position.z += VIEWER_PUSH_STEP;
      break;
    case KEY_EQUALS:
      shown.position.z -= VIEWER_PUSH_STEP;
      break;
    case KEY_W:
      wireframe = !wireframe;
      break;
    case KEY_E:
      show_axes = !show_axes;
      break;
    case KEY_R:
      set_start_orientation(shown.orientation);
      break;
    case KEY_F2:
      save_model_file();
      break;
    case KEY_ENTER:
      if (picker) {
        chosen_colour = palette_cursor;
        palette_mode = 0;
      }
      break;
    case KEY_F4:
      palette_mode = !palette_mode;
      break;
    case KEY_F3:
      if (model_file_name[0] != 0) model_import_open(model_file_name);
      break;
    default:
      break;
  }
  return 0;
}

void viewer_loop() {
  viewer_reset();
  flight_speed = 0;
  flight_roll = 0;
  flight_climb = 0;
  for (;;) {
    viewer_frame();
    present_frame();
    if (!keypressed()) continue;
    // Only the scan code counts, so a key acts the same with Shift or Ctrl.
    const int scancode = readkey() >> 8;
    if (viewer_key(scancode)) return;
    clear_keybuf();  // keys typed during the frame are dropped: one command per frame
  }
}
