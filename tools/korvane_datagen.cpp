// Draws the pictures from which the build packs korvane.dat: the text font, the colour
// title font and the palette. Allegro's dat tool then grabs them, so no binary is checked in.
//
// usage: korvane_datagen OUTDIR   (writes text_font.pcx, title_font.pcx, palette.pcx)

#include <allegro.h>  // Required for: memory bitmaps, the built-in 8x8 font, save_bitmap()

#include <cmath>  // Required for: std::fmod(), std::fabs()
#include <cstdio>
#include <string>

#include "palette_design.h"

// ----------------------------------------------------------------------------------------
// Font pictures
// ----------------------------------------------------------------------------------------
static constexpr int FIRST_GLYPH = 32;     // space
static constexpr int LAST_GLYPH = 126;     // tilde
static constexpr int GLYPHS_PER_ROW = 16;  // cells across the picture
static constexpr int SEPARATOR = 255;      // the colour the grabber reads as a cell border
static constexpr int TEXT_INK = 1;         // any single colour makes a mono font
static constexpr int TITLE_SCALE = 2;      // the title font is the 8x8 font doubled

// Lays out the glyphs of Allegro's built-in 8x8 font in the grid the grabber reads,
// each glyph scaled by `scale` and painted row by row with ink_for_row(row).
template <typename Ink>
static BITMAP* draw_font_grid(int scale, Ink ink_for_row) {
  const int cell = 8 * scale;
  const int glyphs = LAST_GLYPH - FIRST_GLYPH + 1;
  const int rows = (glyphs + GLYPHS_PER_ROW - 1) / GLYPHS_PER_ROW;
  BITMAP* grid = create_bitmap(GLYPHS_PER_ROW * (cell + 1) + 1, rows * (cell + 1) + 1);
  BITMAP* glyph = create_bitmap(8, 8);
  if (!grid || !glyph) return nullptr;
  clear_to_color(grid, SEPARATOR);
  for (int ch = FIRST_GLYPH; ch <= LAST_GLYPH; ch++) {
    const int k = ch - FIRST_GLYPH;
    const int x0 = 1 + (k % GLYPHS_PER_ROW) * (cell + 1);
    const int y0 = 1 + (k / GLYPHS_PER_ROW) * (cell + 1);
    const char text[2] = {static_cast<char>(ch), 0};
    clear_to_color(glyph, 0);
    textout_ex(glyph, font, text, 0, 0, 1, -1);
    rectfill(grid, x0, y0, x0 + cell - 1, y0 + cell - 1, 0);
    for (int y = 0; y < cell; y++)
      for (int x = 0; x < cell; x++)
        if (getpixel(glyph, x / scale, y / scale)) putpixel(grid, x0 + x, y0 + y, ink_for_row(y));
  }
  destroy_bitmap(glyph);
  return grid;
}

static bool save(const std::string& path, BITMAP* bmp, const PALETTE pal) {
  if (!bmp || save_bitmap(path.c_str(), bmp, pal) != 0) {
    std::fprintf(stderr, "korvane_datagen: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: korvane_datagen OUTDIR\n");
    return 2;
  }
  if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) return 1;
  set_color_depth(8);

  PALETTE pal;
  palette_design(pal);

  const std::string dir = argv[1];
  BITMAP* text = draw_font_grid(1, [](int) { return TEXT_INK; });
  // Two pixel rows per step of the gradient, bright at the top, warm at the bottom.
  BITMAP* title = draw_font_grid(TITLE_SCALE, [](int y) { return TITLE_GRADIENT_FIRST + y / 2; });
  BITMAP* swatch = create_bitmap(16, 16);
  if (swatch)
    for (int i = 0; i < 256; i++) putpixel(swatch, i % 16, i / 16, i);

  const bool ok = save(dir + "/text_font.pcx", text, pal) &&
                  save(dir + "/title_font.pcx", title, pal) &&
                  save(dir + "/palette.pcx", swatch, pal);
  if (text) destroy_bitmap(text);
  if (title) destroy_bitmap(title);
  if (swatch) destroy_bitmap(swatch);
  return ok ? 0 : 1;
}
END_OF_MAIN()
