// Fuzz target: any bytes as a model file, read into model number 1 and then drawn as the
// viewer draws it, solid and wireframe, with every cursor position, pending point moves and
// a pending palette colour; then written by the model writer and read back, which must give
// the same model.

#include <cmath>  // Required for: cos(), sin()
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "draw/render.h"
#include "fuzz_support.h"
#include "model/model_file.h"
#include "scene/model_draw.h"
#include "scene/scene.h"
#include "scene/vector_maths.h"
#include "shell/viewer.h"

// Cursor positions tried per drawing: all of them up to these many polygons or points; beyond
// them, the ends, the wrap positions and the middle, so that a large model costs a fraction of
// a second. The wireframe draws every line again at each position, which is what costs.
constexpr int EVERY_POLYGON_UP_TO = 48;
constexpr int EVERY_POINT_UP_TO = 12;

// A turn of the start orientation chosen by the input, so that faces turn towards and away
// from the viewer as the input changes.
static SceneObject object_for(const uint8_t* data, size_t size) {
  uint32_t hash = 2166136261u;
  for (size_t i = 0; i < size; i++) hash = (hash ^ data[i]) * 16777619u;
  SceneObject object = {};
  object.model = 1;
  // Far, standing, and so near that points fall behind the viewer's plane.
  static const double DEPTHS[] = {500, 3500, 40, 1};
  object.position = Vector3{0, 0, DEPTHS[hash & 3]};
  set_start_orientation(object.orientation);
  const double a = (double)((hash >> 2) & 0xffff) / 0xffff * 6.283185307179586;
  const double c = std::cos(a), s = std::sin(a);
  Matrix3 turned = object.orientation;
  for (int k = 0; k < 3; k++) {  // a turn about the view's (1, 1, 0) direction, of angle a
    const Vector3 r = object.orientation.row[k];
    turned.row[k] = Vector3{r.x * (1 + c) / 2 + r.y * (1 - c) / 2 + r.z * s / 1.4142135623730951,
                            r.x * (1 - c) / 2 + r.y * (1 + c) / 2 - r.z * s / 1.4142135623730951,
                            -r.x * s / 1.4142135623730951 + r.y * s / 1.4142135623730951 + r.z * c};
  }
  object.orientation = turned;
  return object;
}

// Positions -1 to count + 1, or the ends and the wrap positions of a large table.
static int next_position(int position, int count, int every_up_to) {
  if (count <= every_up_to || position < 1 || position >= count - 2) return position + 1;
  return position < count / 2 ? count / 2 : count - 2;
}

// One drawing of slot-like object, the render list flushed into back_buffer only when asked:
// filling is the slow part and the same for every cursor.
static void draw(const SceneObject* object, bool flush) {
  render_begin();
  draw_object(object);
  if (flush) render_flush();
}

static void draw_every_cursor(const SceneObject* object) {
  const Model* model = model_get(1);
  wireframe = 0;
  bool flush = true;
  for (int polygon = -1; polygon <= model->polygon_count + 1;
       polygon = next_position(polygon, model->polygon_count, EVERY_POLYGON_UP_TO)) {
    for (int corner = -1; corner <= MODEL_MAX_CORNERS; corner++) {
      polygon_cursor = polygon;
      point_cursor = corner;
      point_move_x = corner & 1 ? 1 : -1;
      point_move_y = corner & 2 ? 1 : -1;
      point_move_z = corner == 0 ? 1 : 0;
      chosen_colour = corner == 1 ? (uint8_t)(polygon * 37) : -1;
      palette_cursor = (uint8_t)(polygon * 37);
      show_axes = polygon & 1;
      draw(object, flush);
      flush = false;
    }
  }
  wireframe = 1;
  flush = true;
  for (int point = -1; point <= model->point_count + 1;
       point = next_position(point, model->point_count, EVERY_POINT_UP_TO)) {
    point_cursor = point;
    point_move_x = point & 1 ? 1 : -1;
    point_move_y = point & 2 ? -1 : 1;
    point_move_z = point & 4 ? 1 : -1;
    show_axes = point & 1;
    draw(object, flush);
    flush = false;
  }
  wireframe = 0;
  show_axes = 0;
  point_move_x = point_move_y = point_move_z = 0;
  chosen_colour = -1;
}

// The writer's file read back gives the model that was written, but for the cases the two
// are known to part: a point 1 at the origin (taken as the origin), a model of 300 points
// (its file gives no model) and empty polygons (not written).
static bool round_trip_holds(const Model* model) {
  if (model->point_count > 1) {
    const ModelPoint& first = model->points[1];
    if (first.x == 0 && first.y == 0 && first.z == 0) return false;
  }
  if (model->point_count >= MODEL_LOADED_CAPACITY) return false;
  for (int j = 0; j < model->polygon_count; j++) {
    if (model->polygons[j].corners[0] == 0) return false;
  }
  return true;
}

static void round_trip() {
  static ModelPoint points[MODEL_LOADED_CAPACITY];
  static ModelPolygon polygons[MODEL_LOADED_CAPACITY];
  Model* model = model_get(1);
  const Model written = *model;
  std::memcpy(points, model->points, sizeof points);
  std::memcpy(polygons, model->polygons, sizeof polygons);

  char file_name[MODEL_SAVE_NAME_SIZE];
  model_file_name_of(model->name, file_name);
  for (const char* c = file_name; *c; c++) {
    const bool kept = (*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') ||
                      (*c >= '0' && *c <= '9') || *c == '-' || *c == '_' || *c == '.';
    if (!kept) fuzz_fail("model_file_name_of", "a character that does not belong in a file name");
  }
  if (std::strlen(file_name) > MODEL_SAVE_NAME_SIZE - 1)
    fuzz_fail("model_file_name_of", "too long");

  const char* path = fuzz_scratch_path("out");
  if (save_model_file_to(1, path) != 0)
    fuzz_fail("save_model_file_to", "the scratch file was not written");
  // Read back into a record that differs from the written one in every count, so that a
  // read that gave nothing cannot pass for a faithful one.
  model->point_count = 1;
  model->polygon_count = 0;
  load_model_file(path);
  fuzz_check_model(model, MODEL_LOADED_CAPACITY, "load_model_file of a written file");
  if (!round_trip_holds(&written)) return;
  if (std::memcmp(model->name, written.name, MODEL_NAME_SIZE) != 0) fuzz_fail("round trip", "name");
  if (model->point_count != written.point_count) fuzz_fail("round trip", "point count");
  if (model->polygon_count != written.polygon_count) fuzz_fail("round trip", "polygon count");
  if (std::memcmp(model->points, points, sizeof(ModelPoint) * (size_t)written.point_count) != 0)
    fuzz_fail("round trip", "points");
  if (std::memcmp(model->polygons, polygons,
                  sizeof(ModelPolygon) * (size_t)written.polygon_count) != 0)
    fuzz_fail("round trip", "polygons");
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_start_headless();
  fuzz_reset_model_1();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_reset_model_1();
  load_model_file(fuzz_write_input(data, size));
  fuzz_check_model(model_get(1), MODEL_LOADED_CAPACITY, "load_model_file");

  const SceneObject object = object_for(data, size);
  draw_every_cursor(&object);
  fuzz_check_model(model_get(1), MODEL_LOADED_CAPACITY, "drawing");
  round_trip();
  return 0;
}
