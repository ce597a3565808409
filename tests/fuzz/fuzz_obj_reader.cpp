// Fuzz target: any bytes as an OBJ file for korvane_model's reader, whole and truncated to the
// tables; the model invariants when it gives a model, and an untouched record when it does not.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz_support.h"
#include "obj_reader.h"

// A record of its own with tables of model number 1's size, filled with a pattern that a read
// which claims to change nothing must leave as it is.
static ModelPoint points[MODEL_LOADED_CAPACITY];
static ModelPolygon polygons[MODEL_LOADED_CAPACITY];
static Model model;
static ModelPoint points_before[MODEL_LOADED_CAPACITY];
static ModelPolygon polygons_before[MODEL_LOADED_CAPACITY];

static void fill_record() {
  for (int i = 0; i < MODEL_LOADED_CAPACITY; i++) {
    points[i] = ModelPoint{i, -i, 7 * i};
    polygons[i] = ModelPolygon{i % 256, {1, 2, 3, 0, 0, 0, 0, 0}};
  }
  points[0] = ModelPoint{0, 0, 0};
  std::memset(&model, 0, sizeof model);
  std::memcpy(model.name, "before", 6);
  model.point_count = 4;
  model.points = points;
  model.polygon_count = 1;
  model.polygons = polygons;
  std::memcpy(points_before, points, sizeof points);
  std::memcpy(polygons_before, polygons, sizeof polygons);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (int truncate = 0; truncate <= 1; truncate++) {
    fill_record();
    const Model before = model;
    const int status =
        obj_read_buffer(reinterpret_cast<const char*>(data), size, "fuzz.obj", truncate, &model);
    if (status == OBJ_OK) {
      fuzz_check_model(&model, MODEL_LOADED_CAPACITY, "obj_read_buffer");
      if (model.polygon_count < 1 || model.point_count < 2)
        fuzz_fail("obj_read_buffer", "OBJ_OK for no model");
    } else if (status == OBJ_NO_MODEL || status == OBJ_TOO_LARGE || status == OBJ_CANNOT_OPEN) {
      if (std::memcmp(&before, &model, sizeof model) != 0 ||
          std::memcmp(points_before, points, sizeof points) != 0 ||
          std::memcmp(polygons_before, polygons, sizeof polygons) != 0) {
        fuzz_fail("obj_read_buffer", "a read that gave no model changed the record");
      }
      if (truncate && status == OBJ_TOO_LARGE)
        fuzz_fail("obj_read_buffer", "OBJ_TOO_LARGE although truncating");
    } else {
      fuzz_fail("obj_read_buffer", "a status outside ObjStatus");
    }
  }
  return 0;
}
