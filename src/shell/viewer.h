// The viewer: its state, the per-frame logic and the key commands.
#pragma once

#include "scene/model_draw.h"    // Required for: the inspection state the keys write
#include "scene/scene.h"         // Required for: the flight inputs the loop writes
#include "scene/vector_maths.h"  // Required for: Matrix3

constexpr int VIEWER_ARRIVAL_DEPTH = 500;  // where a model stops flying in
constexpr int VIEWER_START_DEPTH = 3500;   // where a new model appears
constexpr int VIEWER_LEAVE_DEPTH = 2000;   // beyond this the next model comes
constexpr int VIEWER_FLY_SPEED = 100;      // depth units per frame
constexpr int VIEWER_PUSH_STEP = 25;       // depth units per Minus / Equals press

// ----------------------------------------------------------------------------------------
// Viewer state (defined in viewer_state.cpp)
// ----------------------------------------------------------------------------------------
extern int current_model;          // model number shown in slot 0, 1 to 32
extern int z_speed;                // -100 flying in, 0 standing, 100 flying away
extern Matrix3 start_orientation;  // given to every new scene object
extern int palette_mode;           // 1 while the palette picker is shown

// ----------------------------------------------------------------------------------------
// Functions
// ----------------------------------------------------------------------------------------
// Puts the viewer into its starting state: model 1 flying in from 3500, stars created.
void viewer_reset();

// Runs frames until Escape is pressed outside the palette picker.
void viewer_loop();

// Moves the shown model in or out, brings the next one, and draws one frame into back_buffer.
void viewer_frame();

// One key command, given the key's scan code: any key stops a model that flies in, Escape
// leaves the picker or ends the program, then the key table. Returns 1 when the key ends the
// program, else 0.
int viewer_key(int scancode);

// F2: writes the model of number current_model to a file named from its name in the working
// directory, through a temporary file renamed over the old one only when every write
// succeeded. Silent.
void save_model_file();
