// The palette picker: all 256 colours as a 16x16 grid of numbered swatches.
#pragma once

constexpr int PICKER_CELL_PITCH = 32;  // pixels from one cell's corner to the next
constexpr int PICKER_CELL_SIZE = 30;   // pixels across a cell
constexpr int PICKER_FRAME = 3;        // pixels of frame around the cursor's swatch

// Draws the grid into back_buffer with palette_cursor's cell framed.
void draw_palette_picker();
