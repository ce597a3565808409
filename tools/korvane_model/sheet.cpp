// korvane_model sheet: models side by side on one picture, each drawn by the viewer's own
// frame code a little turned, with its caption under it: the 32 built-in models with their
// numbers and names, or the given files with their file and model names.

#include <cstdio>
#include <cstring>

#include "companion.h"
#include "draw/surface.h"  // Required for: COLOUR_GOLD, COLOUR_WHITE
#include "draw/text.h"     // Required for: text_font

static const char SHEET_USAGE[] =
    "Usage: korvane_model sheet -o OUT.png [FILE...]\n"
    "\n"
    "Draws models side by side on one picture, up to 8 across, each a little turned so that\n"
    "it reads as a solid, by the viewer's own drawing code and without a selected polygon:\n"
    "the given model files with their file and model names under them, or the 32 built-in\n"
    "models with their numbers and names when no FILE is given. A file that gives no model\n"
    "keeps its place with its name, is reported, and makes the exit status 1.\n"
    "\n"
    "  -o OUT.png   the picture to write\n";

constexpr int SHEET_MAX_COLUMNS = 8;
constexpr int SHEET_MAX_FILES = 1024;  // files on one sheet: 128 rows, about 45 MB of bitmap
constexpr int SHEET_CELL = 192;        // pixels of a model's picture, across and down
constexpr int SHEET_CAPTION = 28;      // pixels of the two caption lines under it
constexpr int SHEET_LINE = 12;         // pixels from one caption line to the next
constexpr int SHEET_NUMBER_COLOUR = COLOUR_GOLD;  // as the viewer's key hint
constexpr int SHEET_NAME_COLOUR = COLOUR_WHITE;

// Built-in model 1's record is the drawing's scratch: kept here to be drawn and put back.
static ModelKept sheet_kept_1;
static Model sheet_model_1 = {};  // the kept record, its tables the kept ones

static void sheet_keep_model_1() {
  model_keep_1(&sheet_kept_1);
  sheet_model_1 = sheet_kept_1.record;
  sheet_model_1.points = sheet_kept_1.points;
  sheet_model_1.polygons = sheet_kept_1.polygons;
}

// Cell index's caption, two lines, each cut at the cell's edges so that a long name does not
// run into its neighbour.
static void sheet_caption(BITMAP* sheet, int x, int y, const char* first, const char* second) {
  set_clip_rect(sheet, x, y, x + SHEET_CELL - 1, y + SHEET_CAPTION - 1);
  textout_centre_ex(sheet, text_font(), first, x + SHEET_CELL / 2, y, SHEET_NUMBER_COLOUR, -1);
  textout_centre_ex(sheet, text_font(), second, x + SHEET_CELL / 2, y + SHEET_LINE,
                    SHEET_NAME_COLOUR, -1);
  set_clip_rect(sheet, 0, 0, sheet->w - 1, sheet->h - 1);
}

// Draws cell index: a file's model when files are given, else built-in model index + 1.
// Returns 0, or COMPANION_FAILED when the file gives no model (its cell keeps its name).
static int sheet_draw_cell(BITMAP* sheet, int columns, int index, const char* path) {
  const int x = (index % columns) * SHEET_CELL;
  const int y = (index / columns) * (SHEET_CELL + SHEET_CAPTION);
  char first[MODEL_NAME_SIZE + 1];
  char name[MODEL_NAME_SIZE + 1] = "";
  const Model* source = nullptr;
  if (path) {
    const int read = companion_read(path);
    if (read == COMPANION_READ_MODEL) source = model_get(1);
    companion_say_why(path, read);
    const char* slash = std::strrchr(path, '/');
    std::snprintf(first, sizeof first, "%s", slash ? slash + 1 : path);
  } else {
    source = index == 0 ? &sheet_model_1 : model_get(index + 1);
    std::snprintf(first, sizeof first, "%d", index + 1);
  }
  if (source) {
    companion_draw_fitted(source, nullptr, SHEET_CELL, sheet, x, y, SHEET_CELL);
    companion_model_name(source, name);
  } else {
    std::snprintf(name, sizeof name, "no model");
  }
  sheet_caption(sheet, x, y + SHEET_CELL, first, name);
  return source ? 0 : COMPANION_FAILED;
}

int companion_sheet(int argc, char** argv) {
  const char* out = nullptr;
  const char* files[SHEET_MAX_FILES];
  int file_count = 0;
  for (int i = 1; i < argc; i++) {
    const char* value = nullptr;
    if (companion_is_help(argv[i])) {
      std::fputs(SHEET_USAGE, stdout);
      return COMPANION_DONE;
    } else if (companion_option(argc, argv, &i, "-o", &value)) {
      if (!value) return companion_usage_error("sheet", "-o needs a file name");
      out = value;
    } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
      return companion_usage_error("sheet", "unknown option '%s'", argv[i]);
    } else if (file_count == SHEET_MAX_FILES) {
      return companion_usage_error("sheet", "at most %d files on one sheet", SHEET_MAX_FILES);
    } else {
      files[file_count++] = argv[i];
    }
  }
  if (!out) return companion_usage_error("sheet", "give -o OUT.png");

  const int count = file_count ? file_count : MODEL_BUILTIN_COUNT;
  const int columns = count < SHEET_MAX_COLUMNS ? count : SHEET_MAX_COLUMNS;
  const int rows = (count + columns - 1) / columns;
  sheet_keep_model_1();
  if (companion_start_drawing() != 0) return COMPANION_FAILED;
  BITMAP* sheet = create_bitmap_ex(8, columns * SHEET_CELL, rows * (SHEET_CELL + SHEET_CAPTION));
  if (!sheet) {
    companion_message("cannot create the sheet's bitmap");
    companion_stop_drawing();
    return COMPANION_FAILED;
  }
  clear_bitmap(sheet);
  int status = COMPANION_DONE;
  for (int index = 0; index < count; index++) {
    if (sheet_draw_cell(sheet, columns, index, file_count ? files[index] : nullptr) != 0)
      status = COMPANION_FAILED;
  }
  model_put_back_1(&sheet_kept_1);
  if (companion_save_png(out, sheet) != 0) status = COMPANION_FAILED;
  destroy_bitmap(sheet);
  companion_stop_drawing();
  return status;
}
