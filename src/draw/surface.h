// The drawing target: the back buffer every primitive draws into, the data file whose fonts
// the text uses, the screen's geometry and the palette entries the program names.
#pragma once

#include <allegro.h>  // Required for: BITMAP, DATAFILE

// ----------------------------------------------------------------------------------------
// Screen geometry
// ----------------------------------------------------------------------------------------
constexpr int SCREEN_SIZE = 512;                // pixels across and down the window
constexpr int SCREEN_LAST = SCREEN_SIZE - 1;    // last column and row: the border's
constexpr int SCREEN_CENTRE = SCREEN_SIZE / 2;  // column (and row) that models centre on
constexpr int VIEW_FIRST = 1;                   // the view inside the one-pixel border
constexpr int VIEW_LAST = SCREEN_LAST - 1;

// ----------------------------------------------------------------------------------------
// Palette entries (their names are those of colour_names)
// ----------------------------------------------------------------------------------------
constexpr int COLOUR_BACKGROUND = 0;
constexpr int COLOUR_GREEN_1 = 2;  // the selected corner or point
constexpr int COLOUR_CYAN = 11;    // the selected polygon
constexpr int COLOUR_GOLD = 39;    // the key hint and the axes
constexpr int COLOUR_WHITE = 255;  // the border, the lines, the stars, the text

// ----------------------------------------------------------------------------------------
// Globals (surface.cpp); start-up creates and releases them
// ----------------------------------------------------------------------------------------
extern BITMAP* back_buffer;  // SCREEN_SIZE square, 8-bit; every drawing goes here
extern DATAFILE* data_file;  // item 0 text font, item 1 title font, item 2 palette
