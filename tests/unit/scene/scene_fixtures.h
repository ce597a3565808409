// Shared by the scene tests: a model of the test's own put in the place of model number 1
// for the length of a test, and the viewer state set back to its start values.
#pragma once

#include <gtest/gtest.h>

#include "model/model.h"
#include "scene/scene.h"
#include "shell/viewer.h"

// The view-aligned, right-handed orientation that the start orientation becomes after its
// first motion step: the model's x axis to the viewer's left, its +z side towards the viewer.
inline Matrix3 turned_start() { return Matrix3{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}; }

inline void reset_viewer_state() {
  wireframe = 0;
  show_axes = 0;
  point_cursor = 0;
  polygon_cursor = 0;
  point_move_x = point_move_y = point_move_z = 0;
  chosen_colour = -1;
  palette_cursor = 0;
  flight_speed = flight_roll = flight_climb = 0;
}

// Puts a test's own Model record in model_table's entry for model number 1.
class ModelSwap {
 public:
  explicit ModelSwap(Model* model) : saved_(model_table[0]) { model_table[0] = model; }
  ~ModelSwap() { model_table[0] = saved_; }
  ModelSwap(const ModelSwap&) = delete;
  ModelSwap& operator=(const ModelSwap&) = delete;

 private:
  Model* saved_;
};

// An object of model number 1 at a position with an orientation, turn counters 0.
inline SceneObject make_object(Vector3 position, const Matrix3& orientation) {
  SceneObject object = {};
  object.model = 1;
  object.position = position;
  object.orientation = orientation;
  return object;
}
