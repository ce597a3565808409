// korvane_model render: one frame of the viewer drawn without a window, by the viewer's own
// frame code, into a memory back buffer saved as a PNG; and the headless set-up it needs.

#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>  // Required for: atexit, abs
#include <cstring>

#include "companion.h"
#include "draw/draw.h"         // Required for: draw_line, set_clip_area
#include "scene/model_draw.h"  // Required for: point_readout, polygon_readout
#include "scene/random.h"      // Required for: random_seed
#include "scene/scene.h"       // Required for: scene_clear, scene_add_object
#include "scene/star_field.h"  // Required for: stars, star_field_create
#include "shell/png_write.h"   // Required for: png_write_file
#include "shell/startup.h"     // Required for: back_buffer, data_file, find_data_file
#include "shell/viewer.h"      // Required for: the viewer state, viewer_frame

static const char RENDER_USAGE[] =
    "Usage: korvane_model render (FILE | --builtin N) -o OUT.png [--wireframe] [--axes]\n"
    "                            [--turn PITCH,YAW,ROLL] [--depth Z] [--stars SEED]\n"
    "       korvane_model render (FILE | --builtin N) -o OUT.png --size N\n"
    "       korvane_model render (FILE | --builtin N) -o OUT.gif --turntable N [--size N]\n"
    "\n"
    "Draws what the viewer shows of a model, with the viewer's own drawing code and the\n"
    "palette and fonts of korvane.dat, and saves the 512x512 picture as a PNG: the model at\n"
    "depth 500 in the orientation it starts in, the selected first polygon, the read-outs,\n"
    "the border, the model's name and the key hint. No window is opened.\n"
    "\n"
    "  --builtin N             built-in model N (1 to 32) instead of a file\n"
    "  -o OUT.png              the picture to write\n"
    "  --wireframe             wireframe drawing (W in the viewer)\n"
    "  --axes                  the model's axes (E in the viewer)\n"
    "  --turn PITCH,YAW,ROLL   turn the model that many steps (of about 3 degrees) about its\n"
    "                          x, y and z axes first, -126 to 126 each, as the arrow keys and\n"
    "                          Z / X do, one frame per step\n"
    "  --depth Z               the model's distance instead of 500\n"
    "  --stars SEED            the star field, from the random generator seeded with SEED\n"
    "  --size N                a thumbnail instead: the model alone, a little turned, filling\n"
    "                          a PNG of N x N pixels (8 to 2048), without the texts\n"
    "  --turntable N           an animated GIF instead: the model turning once round in N\n"
    "                          frames (2 to 360), 256 x 256 pixels unless --size, looping\n";

constexpr int RENDER_DEPTH_LIMIT = 1000000000;  // units either way
// A star above the view (its row, 2y + 192, is negative) and as good as infinitely far (it
// drifts by y x 2.5 / z per frame) draws nothing and stays inside the field's bounds, so it
// is never renewed: the field stays empty for any number of frames.
constexpr double RENDER_PARKED_STAR_Y = -100;
constexpr double RENDER_PARKED_STAR_Z = 1e15;
constexpr int RENDER_PATH_SIZE = 4096;
constexpr int RENDER_MIN_SIZE = 8;  // pixels across a thumbnail or GIF
constexpr int RENDER_MAX_SIZE = 2048;
constexpr int RENDER_GIF_SIZE = 256;  // pixels across a GIF without --size
constexpr int RENDER_MIN_FRAMES = 2;  // frames of a turntable GIF
constexpr int RENDER_MAX_FRAMES = 360;

static int render_abs(int v) { return v < 0 ? -v : v; }

int companion_start_drawing() {
  char path[RENDER_PATH_SIZE];
  if (find_data_file(companion_program_path, path, sizeof path) != 0) {
    companion_message(
        "cannot find %s in the working directory, beside the program or in the "
        "installed data directory",
        DATA_FILE_NAME);
    return COMPANION_FAILED;
  }
  // As the viewer's start-up leaves it: the white border, drawn once, then the clip.
  switch (start_headless(path)) {
    case 0:
      return 0;
    case HEADLESS_NO_ALLEGRO:
      companion_message("cannot start Allegro without a display: %s", allegro_error);
      return COMPANION_FAILED;
    case HEADLESS_NO_DATA_FILE:
      companion_message("%s: not a data file with two fonts and a palette", path);
      return COMPANION_FAILED;
    default:
      companion_message("cannot create a %dx%d bitmap", SCREEN_SIZE, SCREEN_SIZE);
      companion_stop_drawing();
      return COMPANION_FAILED;
  }
}

void companion_stop_drawing() {
  if (back_buffer) destroy_bitmap(back_buffer);
  back_buffer = nullptr;
  if (data_file) unload_datafile(data_file);
  data_file = nullptr;
}

void companion_draw_view(const CompanionView* view) {
  // The viewer's state as a fresh viewer has it, with the model standing in slot 0.
  current_model = view->model;
  z_speed = 0;
  palette_mode = 0;
  chosen_colour = -1;
  point_cursor = 0;
  polygon_cursor = view->polygon_cursor;
  wireframe = view->wireframe;
  show_axes = view->axes;
  point_move_x = point_move_y = point_move_z = 0;
  flight_speed = flight_roll = flight_climb = 0;
  point_readout[0] = '\0';
  polygon_readout[0] = '\0';
  set_start_orientation(start_orientation);
  scene_clear();
  scene_add_object(view->model, 0, 0, view->depth,
                   view->orientation ? view->orientation : &start_orientation, view->pitch,
                   view->yaw, view->roll);
  if (view->stars) {
    random_seed(view->seed);
    star_field_create();
  } else {
    for (Vector3& star : stars) star = Vector3{0, RENDER_PARKED_STAR_Y, RENDER_PARKED_STAR_Z};
  }
  // A turn counter turns its model one step a frame and runs down by one: as many frames as
  // the largest counter, and the last is the picture.
  int frames = 1;
  if (render_abs(view->pitch) > frames) frames = render_abs(view->pitch);
  if (render_abs(view->yaw) > frames) frames = render_abs(view->yaw);
  if (render_abs(view->roll) > frames) frames = render_abs(view->roll);
  for (int i = 0; i < frames; i++) viewer_frame();
}

int companion_save_png(const char* path, BITMAP* bitmap) {
  if (png_write_file(path, bitmap, static_cast<RGB*>(data_file[2].dat)) != 0) {
    companion_message("%s: cannot write: %s", path, errno ? std::strerror(errno) : "PNG error");
    return COMPANION_FAILED;
  }
  return 0;
}

// "P,Y,R" into the three counters.
static int render_parse_turn(const char* text, CompanionView* view) {
  int counters[3];
  int used = 0;
  if (!text ||
      std::sscanf(text, "%d,%d,%d%n", &counters[0], &counters[1], &counters[2], &used) != 3 ||
      text[used] != '\0') {
    return -1;
  }
  for (int c : counters) {
    if (c < -COMPANION_MAX_TURN || c > COMPANION_MAX_TURN) return -1;
  }
  view->pitch = counters[0];
  view->yaw = counters[1];
  view->roll = counters[2];
  return 0;
}

int companion_render(int argc, char** argv) {
  CompanionView view = {};
  view.depth = VIEWER_ARRIVAL_DEPTH;
  const char* path = nullptr;
  const char* builtin = nullptr;
  const char* out = nullptr;
  int size = 0;          // 0: the viewer's whole picture
  int frames = 0;        // 0: a PNG, not a turntable
  int view_options = 0;  // --wireframe, --axes, --turn, --depth or --stars given
  for (int i = 1; i < argc; i++) {
    const char* value = nullptr;
    const char* arg = argv[i];
    if (companion_is_help(arg)) {
      std::fputs(RENDER_USAGE, stdout);
      return COMPANION_DONE;
    } else if (companion_option(argc, argv, &i, "--builtin", &value)) {
      if (!value) return companion_usage_error("render", "--builtin needs a model number");
      builtin = value;
    } else if (companion_option(argc, argv, &i, "-o", &value)) {
      if (!value) return companion_usage_error("render", "-o needs a file name");
      out = value;
    } else if (companion_option(argc, argv, &i, "--size", &value)) {
      if (companion_parse_int(value, RENDER_MIN_SIZE, RENDER_MAX_SIZE, &size) != 0)
        return companion_usage_error("render", "--size needs a number of pixels, 8 to 2048");
    } else if (companion_option(argc, argv, &i, "--turntable", &value)) {
      if (companion_parse_int(value, RENDER_MIN_FRAMES, RENDER_MAX_FRAMES, &frames) != 0)
        return companion_usage_error("render", "--turntable needs a number of frames, 2 to 360");
    } else if (companion_option(argc, argv, &i, "--turn", &value)) {
      view_options = 1;
      if (render_parse_turn(value, &view) != 0)
        return companion_usage_error("render", "--turn needs PITCH,YAW,ROLL, each -126 to 126");
    } else if (companion_option(argc, argv, &i, "--depth", &value)) {
      view_options = 1;
      if (companion_parse_int(value, -RENDER_DEPTH_LIMIT, RENDER_DEPTH_LIMIT, &view.depth) != 0)
        return companion_usage_error("render", "--depth needs a whole number");
    } else if (companion_option(argc, argv, &i, "--stars", &value)) {
      view_options = 1;
      int seed = 0;
      if (companion_parse_int(value, INT32_MIN, INT32_MAX, &seed) != 0)
        return companion_usage_error("render", "--stars needs a whole number as its seed");
      view.stars = 1;
      view.seed = seed;
    } else if (std::strcmp(arg, "--wireframe") == 0) {
      view.wireframe = 1;
      view_options = 1;
    } else if (std::strcmp(arg, "--axes") == 0) {
      view.axes = 1;
      view_options = 1;
    } else if (arg[0] == '-' && arg[1] != '\0') {
      return companion_usage_error("render", "unknown option '%s'", arg);
    } else if (path) {
      return companion_usage_error("render", "one FILE only");
    } else {
      path = arg;
    }
  }
  if ((path != nullptr) == (builtin != nullptr))
    return companion_usage_error("render", "give a FILE or --builtin N");
  if (!out) return companion_usage_error("render", "give -o OUT.png");
  if ((size || frames) && view_options)
    return companion_usage_error(
        "render",
        "--size and --turntable draw the model alone: no --wireframe, --axes, --turn, "
        "--depth or --stars");
  view.model = 1;
  if (builtin && companion_parse_int(builtin, 1, MODEL_BUILTIN_COUNT, &view.model) != 0)
    return companion_usage_error("render", "'%s' is not a built-in model number (1 to 32)",
                                 builtin);

  if (path && companion_load(path) != 0) return COMPANION_FAILED;
  if (companion_start_drawing() != 0) return COMPANION_FAILED;
  const Model* model = model_get(view.model);
  int status = COMPANION_FAILED;
  if (frames) {
    status = companion_write_turntable(out, model, frames, size ? size : RENDER_GIF_SIZE);
  } else if (size) {
    BITMAP* thumbnail = create_bitmap_ex(8, size, size);
    if (thumbnail) {
      companion_draw_fitted(model, nullptr, COMPANION_THUMBNAIL_CELL, thumbnail, 0, 0, size);
      status = companion_save_png(out, thumbnail);
      destroy_bitmap(thumbnail);
    } else {
      companion_message("cannot create a %dx%d bitmap", size, size);
    }
  } else {
    companion_draw_view(&view);
    status = companion_save_png(out, back_buffer);
  }
  companion_stop_drawing();
  return status;
}
