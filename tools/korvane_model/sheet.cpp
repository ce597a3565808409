// korvane_model sheet: the 32 built-in models on one picture, each drawn by the viewer's own
// frame code a little turned, with its number and name under it.

#include <cmath>  // Required for: std::sqrt
#include <cstdio>

#include "companion.h"
#include "draw/surface.h"  // Required for: back_buffer, SCREEN_CENTRE, COLOUR_GOLD, COLOUR_WHITE
#include "draw/text.h"     // Required for: text_font

static const char SHEET_USAGE[] =
    "Usage: korvane_model sheet -o OUT.png\n"
    "\n"
    "Draws the 32 built-in models on one picture, 8 across and 4 down, each a little turned\n"
    "so that it reads as a solid, with its number and name under it. The models are drawn\n"
    "by the viewer's own drawing code, without a selected polygon.\n"
    "\n"
    "  -o OUT.png   the picture to write\n";

constexpr int SHEET_COLUMNS = 8;
constexpr int SHEET_ROWS = 4;
constexpr int SHEET_CELL = 192;          // pixels of a model's picture, across and down
constexpr int SHEET_CAPTION = 28;        // pixels of the two caption lines under it
constexpr int SHEET_MARGIN = 8;          // pixels between a model and its cell's edge
constexpr int SHEET_LINE = 12;           // pixels from one caption line to the next
constexpr int SHEET_PITCH = -8;          // turn steps: seen a little from above
constexpr int SHEET_YAW = 12;            // and from the side
constexpr int SHEET_NUMBER_COLOUR = COLOUR_GOLD;  // as the viewer's key hint
constexpr int SHEET_NAME_COLOUR = COLOUR_WHITE;
constexpr double SHEET_FOCAL = 512;  // pixels per unit of x / depth on the screen

// Model number 1's record is the drawing's scratch: each model is copied into it with an
// empty polygon after its own, which takes the selection, so no face is drawn highlighted.
static ModelKept sheet_model_1;  // built-in model 1 as it was, put back at the end

// The depth at which no point of the model, turned any way, comes nearer the view's centre
// than the picture's margin allows.
static int sheet_depth(const Model* model) {
  double radius = 1;
  for (int i = 1; i < model->point_count; i++) {
    const ModelPoint& p = model->points[i];
    const double r = std::sqrt((double)p.x * p.x + (double)p.y * p.y + (double)p.z * p.z);
    if (r > radius) radius = r;
  }
  const double half = SHEET_CELL / 2 - SHEET_MARGIN;
  return (int)(radius + SHEET_FOCAL * radius / half) + 1;
}

static void sheet_draw_model(BITMAP* sheet, int number) {
  // Model 1 itself is drawn from the kept copy, since its own tables are the scratch.
  Model kept_1 = sheet_model_1.record;
  kept_1.points = sheet_model_1.points;
  kept_1.polygons = sheet_model_1.polygons;
  const Model* source = number == 1 ? &kept_1 : model_get(number);
  companion_copy_to_model_1(source);
  Model* model = model_get(1);
  model->polygons[model->polygon_count] = ModelPolygon{};
  model->polygon_count++;

  CompanionView view = {};
  view.model = 1;
  view.depth = sheet_depth(model);
  view.pitch = SHEET_PITCH;
  view.yaw = SHEET_YAW;
  view.polygon_cursor = model->polygon_count - 1;
  companion_draw_view(&view);

  const int x = ((number - 1) % SHEET_COLUMNS) * SHEET_CELL;
  const int y = ((number - 1) / SHEET_COLUMNS) * (SHEET_CELL + SHEET_CAPTION);
  blit(back_buffer, sheet, SCREEN_CENTRE - SHEET_CELL / 2, SCREEN_CENTRE - SHEET_CELL / 2, x, y,
       SHEET_CELL, SHEET_CELL);
  char caption[MODEL_NAME_SIZE + 1];
  std::snprintf(caption, sizeof caption, "%d", number);
  textout_centre_ex(sheet, text_font(), caption, x + SHEET_CELL / 2, y + SHEET_CELL,
                    SHEET_NUMBER_COLOUR, -1);
  companion_model_name(source, caption);
  textout_centre_ex(sheet, text_font(), caption, x + SHEET_CELL / 2, y + SHEET_CELL + SHEET_LINE,
                    SHEET_NAME_COLOUR, -1);
}

int companion_sheet(int argc, char** argv) {
  const char* out = nullptr;
  for (int i = 1; i < argc; i++) {
    const char* value = nullptr;
    if (companion_is_help(argv[i])) {
      std::fputs(SHEET_USAGE, stdout);
      return COMPANION_DONE;
    } else if (companion_option(argc, argv, &i, "-o", &value)) {
      if (!value) return companion_usage_error("sheet", "-o needs a file name");
      out = value;
    } else {
      return companion_usage_error("sheet", "unexpected argument '%s'", argv[i]);
    }
  }
  if (!out) return companion_usage_error("sheet", "give -o OUT.png");

  model_keep_1(&sheet_model_1);
  if (companion_start_drawing() != 0) return COMPANION_FAILED;
  BITMAP* sheet =
      create_bitmap_ex(8, SHEET_COLUMNS * SHEET_CELL, SHEET_ROWS * (SHEET_CELL + SHEET_CAPTION));
  if (!sheet) {
    companion_message("cannot create the sheet's bitmap");
    companion_stop_drawing();
    return COMPANION_FAILED;
  }
  clear_bitmap(sheet);
  for (int number = 1; number <= MODEL_BUILTIN_COUNT; number++) sheet_draw_model(sheet, number);
  model_put_back_1(&sheet_model_1);
  const int status = companion_save_png(out, sheet);
  destroy_bitmap(sheet);
  companion_stop_drawing();
  return status;
}
