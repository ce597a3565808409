// The 256 colours of korvane.dat. The named entries show what their names say; the rest
// are hue families in ramps of sixteen, one family a row of the palette picker.
#pragma once

#include <allegro.h>  // Required for: PALETTE, RGB (6-bit components, 0 to 63)

constexpr int TITLE_GRADIENT_FIRST = 224;  // eight entries, white-gold at the top to deep orange
constexpr int COVERAGE_RAMP_FIRST = 235;   // 235 no coverage ... 242 full coverage of white

// Fills pal with the viewer's palette.
void palette_design(RGB* pal);
