// The viewer loop. For now it only presents frames until Escape; the key commands and the
// per-frame logic come next.

#include "shell/viewer.h"

#include <allegro.h>

#include "shell/present.h"

void viewer_loop() {
  for (;;) {
    present_frame();
    if (!keypressed()) continue;
    if ((readkey() >> 8) == KEY_ESC) return;
    clear_keybuf();
  }
}
