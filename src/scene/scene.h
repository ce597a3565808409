// The scene: 30 object slots, their motion and turning, and the per-frame pass.
#pragma once

#include "scene/vector_maths.h"  // Required for: Vector3, Matrix3

constexpr int SCENE_SLOTS = 30;
constexpr int TURN_ENDLESS = 127;  // a turn counter of +-127 never runs down

struct SceneObject {
  int model;            // model number 1 to 32; 0 marks an empty slot
  Vector3 position;     // the model's origin in view coordinates
  Matrix3 orientation;  // rows: the model's axes in view coordinates
  int pitch_turn;       // turns rows 2 / 1
  int yaw_turn;         // turns rows 0 / 2
  int roll_turn;        // turns rows 1 / 0
  int speed;            // each step moves 1.5 x speed along row 2
  int acceleration;     // folded into speed by the next step
  int distance;         // from the viewer to position, truncated
};

extern SceneObject scene[SCENE_SLOTS];

// ----------------------------------------------------------------------------------------
// Flight inputs: the viewer's own travel, which moves every object and the star field. The
// viewer writes them (0 throughout); scene.cpp defines them.
// ----------------------------------------------------------------------------------------
extern int flight_speed;  // depth units per step the viewer travels forwards
extern int flight_roll;   // roll per step, in 256ths of a radian
extern int flight_climb;  // climb per step, in 256ths of a radian; the stars shift as many units

void scene_clear();  // every slot's model becomes 0
// Fills slot 0; returns -1 (and changes nothing) when it is occupied, else 0.
int scene_add_object(int model, int x, int y, int z, const Matrix3* orientation, int pitch_turn,
                     int yaw_turn, int roll_turn);
void scene_remove_object(int slot);     // the slot's model becomes 0
void move_object(SceneObject* object);  // one motion step
// render_begin, a step and a drawing for every occupied slot, render_flush.
void scene_update_and_draw();
int rotate_byte(int b);  // low 8 bits of (b * 2) | (b >> 7)
