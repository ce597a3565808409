// korvane_model info: what a model holds, in a few lines: name, counts, bounding box,
// polygons by corner count, colours by name, and the points no polygon uses.

#include <cstdio>
#include <cstring>

#include "companion.h"

// Prints a summary of one model to standard output as labelled lines; the model is either a
// built-in one or one loaded from a file through companion_load. companion_info parses the command
// line and loads any file. For a file it also prints the format seen and, for imports, the counts
// before fitting. info_print then writes the name, point count, polygons by corner count, box,
// colours and unused points, in that order, each section from its own helper that only reads the
// model.
static const char INFO_USAGE[] =
    "Usage: korvane_model info FILE\n"
    "       korvane_model info --builtin N\n"
    "\n"
    "Tells what a model holds: its name, its points (the origin not counted) and polygons,\n"
    "the box its points fill, its polygons by number of corners, the colours its polygons\n"
    "use, and the points that no polygon uses. FILE is opened as the viewer opens it: its\n"
    "own syntax or a 3D Studio ASCII export through the viewer's reader, any other model\n"
    "(OBJ, STL, glTF ...) through the import, which fits it into the viewer's limits; then\n"
    "the format seen and the counts before fitting come first.\n"
    "\n"
    "  --builtin N   the built-in model number N (1 to 32) instead of a file\n";

// Polygons with each number of corners, 0 (empty) to 8.
static void info_corner_counts(const Model* model) {
  // One slot more than MODEL_MAX_CORNERS, so a polygon whose every corner is set lands in the last
  // slot; slot 0 gathers polygons whose first corner is 0.
  int with[MODEL_MAX_CORNERS + 1] = {};
  for (int j = 0; j < model->polygon_count; j++) {
    int n = 0;
    while (n < MODEL_MAX_CORNERS && model->polygons[j].corners[n] != 0) n++;
    // A corner of 0 ends the list, so corners {4, 7, 9, 0, ...} give n = 3 and count as a
    // triangle.
    with[n]++;
  }
  std::printf("polygons:  %d", model->polygon_count);
  const char* separator = ": ";
  // Empty polygons are left for the end: four triangles, one quad and one empty polygon read
  // "polygons:  6: 4 of 3 corners, 1 of 4 corners, 1 empty", and no polygons just "polygons:  0".
  for (int n = 1; n <= MODEL_MAX_CORNERS; n++) {
    if (with[n] == 0) continue;
    std::printf("%s%d of %d corner%s", separator, with[n], n, n == 1 ? "" : "s");
    separator = ", ";
  }
  if (with[0] > 0) std::printf("%s%d empty", separator, with[0]);
  std::printf("\n");
}

static void info_colours(const Model* model) {
  int uses[256] = {};
  for (int j = 0; j < model->polygon_count; j++) {
    if (model->polygons[j].corners[0] == 0) continue;  // an empty polygon shows no colour
    uses[colour_from_value(model->polygons[j].colour)]++;
  }
  std::printf("colours:   ");
  const char* separator = "";
  for (int c = 0; c < 256; c++) {
    if (uses[c] == 0) continue;
    // An unnamed colour's name is its own number.
    char number[4];
    std::snprintf(number, sizeof number, "%d", c);
    if (std::strcmp(colour_names[c], number) == 0)
      std::printf("%s%d x%d", separator, c, uses[c]);
    else
      std::printf("%s%s (%d) x%d", separator, colour_names[c], c, uses[c]);
    separator = ", ";
  }
  std::printf(*separator ? "\n" : "none\n");
}

static void info_unused_points(const Model* model) {
  // Static keeps the table off the stack, so it must be cleared on every call.
  static unsigned char used[MODEL_LOADED_CAPACITY];
  std::memset(used, 0, sizeof used);
  for (int j = 0; j < model->polygon_count; j++) {
    for (int k = 0; k < MODEL_MAX_CORNERS && model->polygons[j].corners[k] != 0; k++) {
      const int number = model->polygons[j].corners[k];
      if (number < MODEL_LOADED_CAPACITY) used[number] = 1;
    }
  }
  std::printf("unused:    ");
  const char* separator = "";
  // Point 0 is the origin and is never reported; the loop also stops at the table's size.
  for (int i = 1; i < model->point_count && i < MODEL_LOADED_CAPACITY; i++) {
    if (used[i]) continue;
    std::printf("%s%d", separator, i);
    separator = " ";
  }
  std::printf(*separator ? "\n" : "none\n");
}

static void info_print(const Model* model) {
  char name[MODEL_NAME_SIZE + 1];
  companion_model_name(model, name);
  std::printf("name:      \"%s\"\n", name);
  // Entry 0 of the point table is the origin, so a model with point_count 5 reports 4 points.
  std::printf("points:    %d, the origin not counted\n", model->point_count - 1);
  info_corner_counts(model);
  // The box covers points 1 onward only, so the origin does not stretch it; a model with no points
  // past the origin prints no box line.
  if (model->point_count > 1) {
    ModelPoint low = model->points[1];
    ModelPoint high = model->points[1];
    for (int i = 2; i < model->point_count; i++) {
      const ModelPoint& p = model->points[i];
      if (p.x < low.x) low.x = p.x;
      if (p.y < low.y) low.y = p.y;
      if (p.z < low.z) low.z = p.z;
      if (p.x > high.x) high.x = p.x;
      if (p.y > high.y) high.y = p.y;
      if (p.z > high.z) high.z = p.z;
    }
    std::printf("box:       x %d to %d, y %d to %d, z %d to %d\n", low.x, high.x, low.y, high.y,
                low.z, high.z);
  }
  info_colours(model);
  info_unused_points(model);
}

int companion_info(int argc, char** argv) {
  const char* path = nullptr;
  const char* builtin = nullptr;
  for (int i = 1; i < argc; i++) {
    const char* value = nullptr;
    // Help anywhere on the line wins, even when it comes after other arguments, and any arguments
    // after it are not checked.
    if (companion_is_help(argv[i])) {
      std::fputs(INFO_USAGE, stdout);
      return COMPANION_DONE;
    } else if (companion_option(argc, argv, &i, "--builtin", &value)) {
      if (!value) return companion_usage_error("info", "--builtin needs a model number");
      builtin = value;
    } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
      return companion_usage_error("info", "unknown option '%s'", argv[i]);
    } else if (path) {
      return companion_usage_error("info", "one FILE only");
    } else {
      path = argv[i];
    }
  }
  // Exactly one of FILE and --builtin must be given: both or neither is a usage error.
  if ((path != nullptr) == (builtin != nullptr)) {
    return companion_usage_error("info", "give a FILE or --builtin N");
  }

  // With a FILE, number stays 1, and model 1 is the one printed after companion_load.
  int number = 1;
  if (builtin && companion_parse_int(builtin, 1, MODEL_BUILTIN_COUNT, &number) != 0) {
    return companion_usage_error("info", "'%s' is not a built-in model number (1 to 32)", builtin);
  }
  if (path && companion_load(path) != 0) return COMPANION_FAILED;
  if (path) {
    std::printf("format:    %s\n", companion_format);
    if (companion_imported) {
      std::printf("source:    %d points, %d triangles, fitted into what follows\n",
                  companion_source_points, companion_source_triangles);
    }
  }
  info_print(model_get(number));
  return COMPANION_DONE;
}
