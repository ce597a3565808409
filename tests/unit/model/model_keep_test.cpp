// Keeping model number 1 and putting it back: the whole record and both tables to their
// capacity, whatever was written over them in between.

#include <gtest/gtest.h>

#include <cstring>

#include "model/model.h"

namespace {

TEST(ModelKeep, PutBackUndoesEveryWriteToRecordAndTables) {
  Model* model = model_get(1);
  ASSERT_NE(model, nullptr);
  // The oracle, copied without the functions under test: model 1 as built.
  const Model record = *model;
  static ModelPoint points[MODEL_LOADED_CAPACITY];
  static ModelPolygon polygons[MODEL_LOADED_CAPACITY];
  std::memcpy(points, model->points, sizeof points);
  std::memcpy(polygons, model->polygons, sizeof polygons);
  static ModelKept kept;
  model_keep_1(&kept);

  // What a read or a tool's scratch drawing leaves: a new name and counts, points and
  // polygons past the built-in model's own counts, the last entries of the tables.
  std::memset(model->name, 'X', MODEL_NAME_SIZE);
  model->attributes[MODEL_SELECTABLE] = -1;
  model->point_count = MODEL_LOADED_CAPACITY;
  model->polygon_count = 1;
  model->points[0] = ModelPoint{1, 2, 3};
  model->points[MODEL_LOADED_CAPACITY - 1] = ModelPoint{-7, 8, -9};
  model->polygons[MODEL_LOADED_CAPACITY - 1] = ModelPolygon{200, {1, 2, 3}};
  model_put_back_1(&kept);

  EXPECT_EQ(std::memcmp(model, &record, sizeof record), 0) << "the record, its pointers too";
  EXPECT_EQ(std::memcmp(model->points, points, sizeof points), 0);
  EXPECT_EQ(std::memcmp(model->polygons, polygons, sizeof polygons), 0);
}

}  // namespace
