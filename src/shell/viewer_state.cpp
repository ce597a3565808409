// The viewer's own state: one definition of each global, apart from the code that uses it.
// What the drawing and the scene read is theirs: the inspection state beside the model
// drawing, the flight inputs in the scene.

#include "shell/viewer.h"

int current_model = 0;
int z_speed = 0;
Matrix3 start_orientation = {};
int palette_mode = 0;
