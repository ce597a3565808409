// Text into back_buffer in the data file's two fonts, and Allegro's file selector.
//
// text_mode(m) followed by textout or textout_centre is written with Allegro
// 4.4's textout_ex and textout_centre_ex, which take the background (m) as an argument
// and draw the same pixels; no global text mode is left behind.

#include "draw/text.h"

#include <allegro.h>

#include <cstring>

#include "draw/draw.h"  // Required for: back_buffer, data_file, SCREEN_CENTRE, COLOUR_WHITE

static constexpr int TEXT_FONT_ITEM = 0;  // items of data_file
static constexpr int TITLE_FONT_ITEM = 1;
static constexpr int TRANSPARENT = -1;     // background: leave it as it is
static constexpr int FONT_COLOURS = -1;    // colour: a colour font's own colours
static constexpr int CHARACTER_WIDTH = 8;  // of the text font, for draw_wrapped_text
static constexpr int WRAPPED_LINE_STEP = 16;
static constexpr int WRAPPED_LINE_SIZE = 256;  // longest wrapped line kept, NUL included
static constexpr int PATH_SIZE = 1024;         // select_file's path buffer

FONT* text_font() { return static_cast<FONT*>(data_file[TEXT_FONT_ITEM].dat); }
FONT* title_font() { return static_cast<FONT*>(data_file[TITLE_FONT_ITEM].dat); }

void draw_text(int x, int y, const char* text) {
  textout_ex(back_buffer, text_font(), text, x, y, COLOUR_WHITE, TEXT_BACKGROUND);
}

void draw_text_coloured(int x, int y, const char* text, int colour) {
  textout_ex(back_buffer, text_font(), text, x, y, colour, TRANSPARENT);
}

void draw_text_centred(int y, const char* text, int font_choice, int colour) {
  if (font_choice == TITLE_FONT_CHOICE)
    textout_centre_ex(back_buffer, title_font(), text, SCREEN_CENTRE, y, FONT_COLOURS, TRANSPARENT);
  else
    textout_centre_ex(back_buffer, text_font(), text, SCREEN_CENTRE, y, colour, TRANSPARENT);
}

static bool is_break(char c) { return c == ' ' || c == ',' || c == '.'; }

// Each line takes as many characters as fit, (x2 - x1) / 8 of them (at most 255). When
// the rest of the text is longer, the line ends after its last space, comma or full stop,
// or, when it has none, after its last character. Nothing is drawn when not even one
// character fits.
void draw_wrapped_text(int x1, int y, int x2, int /*unused*/, const char* text) {
  int width = (x2 - x1) / CHARACTER_WIDTH;
  if (width < 1) return;
  if (width > WRAPPED_LINE_SIZE - 1) width = WRAPPED_LINE_SIZE - 1;
  char line[WRAPPED_LINE_SIZE];
  const char* rest = text;
  size_t left = std::strlen(text);
  while (left > 0) {
    size_t length = left;
    if (length > static_cast<size_t>(width)) {
      length = static_cast<size_t>(width);
      size_t cut = length;
      while (cut > 0 && !is_break(rest[cut - 1])) cut--;
      if (cut > 0) length = cut;
    }
    std::memcpy(line, rest, length);
    line[length] = '\0';
    textout_ex(back_buffer, text_font(), line, x1, y, COLOUR_WHITE, TRANSPARENT);
    rest += length;
    left -= length;
    y += WRAPPED_LINE_STEP;
  }
}

// Allegro 4.4's file_select is file_select_ex with a 1024-byte path and the old size.
int select_file(const char* message, char* path, const char* ext) {
  show_mouse(screen);
  const int chosen =
      file_select_ex(message, path, ext, PATH_SIZE, OLD_FILESEL_WIDTH, OLD_FILESEL_HEIGHT);
  show_mouse(nullptr);
  return chosen;
}
