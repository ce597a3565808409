// The star field behind the model: 12 stars streaming outwards as the viewer travels.
#pragma once

#include "scene/vector_maths.h"  // Required for: Vector3

constexpr int STAR_COUNT = 12;

// x to the right and y downwards on the screen, two pixels per unit around (256, 192);
// z the depth, falling as a star comes nearer.
extern Vector3 stars[STAR_COUNT];

void star_field_create();   // every star a new random position
void star_field_update();   // the per-frame call: star_field_front()
void star_field_front();    // draw from the old position, then move and renew
void star_field_rear();     // looking backwards; offered, not called
void star_field_side();     // looking sideways; offered, not called
void star_field_swap_xy();  // exchanges x and y, cutting both to whole numbers
