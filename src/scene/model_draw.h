// Projection and drawing of a scene object's model, solid or wireframe, with the axes and
// the point and polygon read-outs.
#pragma once

#include "model/model.h"  // Required for: MODEL_LOADED_CAPACITY
#include "scene/scene.h"  // Required for: SceneObject

// Room for the largest loadable model and its three axis ends.
constexpr int PROJECTED_CAPACITY = MODEL_LOADED_CAPACITY + 3;
constexpr int READOUT_SIZE = 64;  // bytes of a read-out line

struct ProjectedPoint {
  int x;      // screen column
  int y;      // screen row
  int depth;  // solid drawing only
};

extern ProjectedPoint projected_points[PROJECTED_CAPACITY];
extern char point_readout[READOUT_SIZE];
extern char polygon_readout[READOUT_SIZE];

// Draws the object when its origin lies in the view pyramid; reads it, changes nothing in it.
void draw_object(const SceneObject* object);
void draw_model_solid(const SceneObject* object);
void draw_model_wireframe(const SceneObject* object);
