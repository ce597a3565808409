// The viewer's state: one definition of each global, apart from the code that uses it,
// so that the model and scene modules can read it without pulling in the viewer loop.

#include "shell/viewer.h"

int current_model = 0;
int z_speed = 0;
Matrix3 start_orientation = {};
int palette_mode = 0;
uint8_t palette_cursor = 0;
int chosen_colour = -1;
int point_cursor = 0;
int polygon_cursor = 0;
int wireframe = 0;
int show_axes = 0;
int point_move_x = 0;
int point_move_y = 0;
int point_move_z = 0;
int flight_speed = 0;
int flight_roll = 0;
int flight_climb = 0;
