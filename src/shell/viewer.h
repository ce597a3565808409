// The viewer: its state, the per-frame logic and the key commands.
#pragma once

#include <cstdint>  // Required for: uint8_t

#include "scene/vector_maths.h"  // Required for: Matrix3

constexpr int VIEWER_ARRIVAL_DEPTH = 500;    // where a model stops flying in
constexpr int VIEWER_START_DEPTH = 3500;     // where a new model appears
constexpr int VIEWER_LEAVE_DEPTH = 2000;     // beyond this the next model comes
constexpr int VIEWER_FLY_SPEED = 100;        // depth units per frame
constexpr int VIEWER_PUSH_STEP = 25;         // depth units per Minus / Equals press

// ----------------------------------------------------------------------------------------
// Viewer state (defined in viewer_state.cpp)
// ----------------------------------------------------------------------------------------
extern int current_model;          // model number shown in slot 0, 1 to 32
extern int z_speed;                // -100 flying in, 0 standing, 100 flying away
extern Matrix3 start_orientation;  // given to every new scene object
extern int palette_mode;           // 1 while the palette picker is shown
extern uint8_t palette_cursor;     // the picker's cell; wraps modulo 256
extern int chosen_colour;          // -1, or a colour waiting for the selected polygon
extern int point_cursor;           // wireframe: point number; solid: corner index
extern int polygon_cursor;         // solid: index of the selected polygon
extern int wireframe;              // 1: wireframe drawing, 0: solid
extern int show_axes;              // 1: the model's axes are drawn
extern int point_move_x, point_move_y, point_move_z;  // pending one-unit moves, -1, 0 or +1
extern int flight_speed, flight_roll, flight_climb;   // the viewer's own travel: 0 throughout

// ----------------------------------------------------------------------------------------
// Functions
// ----------------------------------------------------------------------------------------
// Puts the viewer into its starting state: model 1 flying in from 3500, stars created.
void viewer_reset();

// Runs frames until Escape is pressed outside the palette picker.
void viewer_loop();

// Moves the shown model in or out, brings the next one, and draws one frame into back_buffer.
void viewer_frame();

// One key command, given the key's scan code (steps 5 to 7 of a loop pass: stopping a model
// that flies in, Escape, the key table). Returns 1 when the key ends the program, else 0.
int viewer_key(int scancode);
