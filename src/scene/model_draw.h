// Projection and drawing of a scene object's model, solid or wireframe, with the axes and
// the point and polygon read-outs.
#pragma once

#include <cstdint>  // Required for: uint8_t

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

// ----------------------------------------------------------------------------------------
// Inspection state (model_draw.cpp): the viewer's keys write it, the drawing reads it and
// carries out what it asks for
// ----------------------------------------------------------------------------------------
extern int wireframe;       // 1: wireframe drawing, 0: solid
extern int show_axes;       // 1: the model's axes are drawn
extern int point_cursor;    // wireframe: point number; solid: corner index
extern int polygon_cursor;  // solid: index of the selected polygon
extern int point_move_x, point_move_y, point_move_z;  // pending one-unit moves, -1, 0 or +1
extern int chosen_colour;       // -1, or a choice from the picker waiting for the polygon
extern uint8_t palette_cursor;  // the picker's cell; wraps modulo 256

// ----------------------------------------------------------------------------------------
// Functions
// ----------------------------------------------------------------------------------------
// The cursors name a polygon, corner or point only once they are wrapped against the model
// on view, and only the drawing holds that model: so the drawing wraps them and applies the
// pending edits, to the model record itself, where the next save writes them.

// Draws the object, solid or wireframe as `wireframe` says, when its origin lies in the view
// pyramid, with what that drawing changes. Outside the pyramid it does nothing at all: the
// pending moves and choice wait for a frame that draws the model.
void draw_object(const SceneObject* object);
// Wraps polygon_cursor over the polygons and, when the selected polygon faces the viewer,
// point_cursor over its corners; moves the selected corner's point by the pending moves and
// clears them. A facing selected polygon takes palette_cursor's colour when a choice is
// pending (chosen_colour back to -1), and palette_cursor takes its colour: the picker opens
// on it.
void draw_model_solid(const SceneObject* object);
// Wraps point_cursor over the points past the origin, moves that point by the pending moves
// and clears them.
void draw_model_wireframe(const SceneObject* object);
