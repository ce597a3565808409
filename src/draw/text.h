// Text into back_buffer in the data file's two fonts.
#pragma once

#include <allegro.h>  // Required for: FONT

constexpr int TITLE_FONT_CHOICE = 140;  // the one font_choice that selects the title font
constexpr int TEXT_BACKGROUND = 1;      // the colour behind draw_text's letters

// The data file's fonts, read from data_file at each call: it must be loaded.
FONT* text_font();
FONT* title_font();

void draw_text(int x, int y, const char* text);                       // white on colour 1
void draw_text_coloured(int x, int y, const char* text, int colour);  // transparent
// Centred on column 256: title font in its own colours for font_choice 140, else the text font.
void draw_text_centred(int y, const char* text, int font_choice, int colour);
// White, transparent, lines of (x2 - x1) / 8 characters broken after a space, comma or
// full stop, 16 pixels apart. The fourth argument is not used.
void draw_wrapped_text(int x1, int y, int x2, int unused, const char* text);
// Allegro's file selector with the mouse shown; path is a buffer of 1024 bytes.
// Returns non-zero when the user confirmed a file.
int select_file(const char* message, char* path, const char* ext);
