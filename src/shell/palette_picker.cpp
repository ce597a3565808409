// The palette picker: 256 numbered swatches, 16 to a row, the cursor's cell framed.

#include "shell/palette_picker.h"

#include <cstdio>

#include "draw/draw.h"
#include "draw/text.h"
#include "shell/viewer.h"

void draw_palette_picker() {
  for (int i = 0; i < 256; i++) {
    const int x = PICKER_CELL_PITCH * (i % 16);
    const int y = PICKER_CELL_PITCH * (i / 16);
    const int last = PICKER_CELL_SIZE - 1;
    int inset = 0;
    if (i == palette_cursor) {
      // White frames every cell but the white one, which gets a black frame.
      fill_rect(x, y, x + last, y + last, i == COLOUR_WHITE ? COLOUR_BACKGROUND : COLOUR_WHITE);
      inset = PICKER_FRAME;
    }
    fill_rect(x + inset, y + inset, x + last - inset, y + last - inset, i);
    char label[4];
    std::snprintf(label, sizeof label, "%d", i);
    draw_text_coloured(x + 2, y + 10, label, i == 0 ? COLOUR_WHITE : COLOUR_BACKGROUND);
  }
}
