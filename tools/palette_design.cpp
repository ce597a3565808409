// The viewer's palette: hue ramps for model makers, the anti-aliasing ramp and the named colours.

#include "palette_design.h"

#include <cmath>    // Required for: std::fmod(), std::fabs()
#include <cstdint>  // Required for: uint32_t, a colour as one key

struct NamedColour {
  int index;
  int r, g, b;  // 8-bit components
};

// Every named entry of the viewer's colour-name table shows the colour its name says.
static const NamedColour NAMED[] = {
    {0, 0, 0, 0},          // BLACK
    {1, 128, 0, 0},        // RED_3: behind the read-out texts, dark enough for white on it
    {2, 0, 255, 0},        // GREEN_1
    {4, 0, 0, 140},        // BLUE_4
    {11, 0, 255, 255},     // CYAN
    {17, 0, 180, 0},       // GREEN_2
    {28, 110, 0, 0},       // DARK_RED
    {37, 255, 255, 128},   // YELLOW_1
    {39, 255, 200, 0},     // GOLD
    {45, 100, 150, 255},   // BLUE_1
    {46, 40, 90, 230},     // BLUE_2
    {49, 255, 0, 0},       // RED
    {71, 190, 30, 30},     // RED_4
    {76, 255, 170, 60},    // ORANGE_1
    {77, 255, 130, 0},     // ORANGE_2
    {86, 0, 110, 0},       // GREEN_3
    {89, 220, 220, 0},     // YELLOW_3
    {122, 200, 90, 0},     // ORANGE_3
    {133, 20, 40, 180},    // BLUE_3
    {160, 170, 170, 0},    // YELLOW_4
    {183, 255, 150, 200},  // PINK_1
    {234, 96, 96, 96},     // GREY_3
    {248, 190, 190, 190},  // GREY_1
    {251, 255, 255, 0},    // YELLOW_5
    {255, 255, 255, 255},  // WHITE
};

// Title gradient: pale gold to deep orange, all bright enough to read on black.
static const int TITLE_GRADIENT[8][3] = {
    {255, 255, 210}, {255, 240, 150}, {255, 220, 90}, {255, 200, 40},
    {255, 170, 20},  {255, 140, 0},   {240, 110, 0},  {220, 80, 0},
};

static unsigned char six_bits(int v) { return static_cast<unsigned char>(v >> 2); }

static void set(RGB* pal, int i, int r, int g, int b) {
  pal[i].r = six_bits(r);
  pal[i].g = six_bits(g);
  pal[i].b = six_bits(b);
  pal[i].filler = 0;
}

// HSV to 8-bit RGB, hue in degrees.
static void hsv(double h, double s, double v, int* r, int* g, int* b) {
  const double c = v * s;
  const double x = c * (1.0 - std::fabs(std::fmod(h / 60.0, 2.0) - 1.0));
  const double m = v - c;
  double rr = 0, gg = 0, bb = 0;
  if (h < 60) {
    rr = c;
    gg = x;
  } else if (h < 120) {
    rr = x;
    gg = c;
  } else if (h < 180) {
    gg = c;
    bb = x;
  } else if (h < 240) {
    gg = x;
    bb = c;
  } else if (h < 300) {
    rr = x;
    bb = c;
  } else {
    rr = c;
    bb = x;
  }
  *r = static_cast<int>((rr + m) * 255.0 + 0.5);
  *g = static_cast<int>((gg + m) * 255.0 + 0.5);
  *b = static_cast<int>((bb + m) * 255.0 + 0.5);
}

// A screen capture is read back into palette indices, which works only where no two entries
// look alike. Black (0 and 235) and white (242 and 255) must stay as they are; every other
// entry that repeats an earlier one is nudged by the smallest step a 6-bit component has.
// Entries of each colour, kept in a small hash table: the thumbnailer designs the palette on
// every start for the import's colours, and comparing every entry with every other took
// more instructions than the rest of its colouring.
struct ColourCount {
  uint32_t key_plus_one[1024];  // 0: empty
  int count[1024];
  int used;
  int spare;  // what a full table answers: no other entry (the design nudges a few dozen)
};

static int& colour_count(ColourCount* table, const RGB& c) {
  const uint32_t key = (uint32_t)c.r << 12 | (uint32_t)c.g << 6 | (uint32_t)c.b;
  uint32_t slot = (key * 2654435761u) >> 22;
  while (table->key_plus_one[slot] != 0 && table->key_plus_one[slot] != key + 1)
    slot = (slot + 1) & 1023;
  if (table->key_plus_one[slot] == 0) {
    if (table->used == 1023) {
      table->spare = 0;
      return table->spare;
    }
    table->used++;
    table->key_plus_one[slot] = key + 1;
    table->count[slot] = 0;
  }
  return table->count[slot];
}

static void make_unique(RGB* pal) {
  bool fixed_entry[256] = {};
  for (const NamedColour& c : NAMED) fixed_entry[c.index] = true;
  for (int k = 0; k < 8; k++)
    fixed_entry[COVERAGE_RAMP_FIRST + k] = fixed_entry[TITLE_GRADIENT_FIRST + k] = true;
  static ColourCount table;
  for (uint32_t& key : table.key_plus_one) key = 0;
  table.used = 0;
  for (int i = 0; i < 256; i++) colour_count(&table, pal[i])++;
  for (int i = 0; i < 256; i++) {
    if (fixed_entry[i]) continue;
    for (int step = 0; step < 64; step++) {
      if (colour_count(&table, pal[i]) < 2) break;  // no other entry looks like this one
      RGB& c = pal[i];
      colour_count(&table, c)--;
      unsigned char& part = step % 3 == 0 ? c.b : step % 3 == 1 ? c.g : c.r;
      part = part < 63 ? part + 1 : part - 1;
      colour_count(&table, c)++;
    }
  }
}

void palette_design(RGB* pal) {
  // Rows 0 to 13: fourteen hues, each a ramp from dark to bright and then towards pastel.
  for (int i = 0; i < 224; i++) {
    const int row = i / 16, col = i % 16;
    const double hue = row * (360.0 / 14.0);
    const double value = col < 10 ? 0.25 + 0.75 * col / 9.0 : 1.0;
    const double sat = col < 10 ? 1.0 : 1.0 - (col - 9) * 0.12;
    int r, g, b;
    hsv(hue, sat, value, &r, &g, &b);
    set(pal, i, r, g, b);
  }
  for (int k = 0; k < 8; k++)
    set(pal, TITLE_GRADIENT_FIRST + k, TITLE_GRADIENT[k][0], TITLE_GRADIENT[k][1],
        TITLE_GRADIENT[k][2]);
  // 232 to 234 and 243 to 254: a grey scale around the coverage ramp.
  for (int i = 232; i < 256; i++) {
    const int v = (i - 232) * 255 / 23;
    set(pal, i, v, v, v);
  }
  for (int k = 0; k < 8; k++) {
    const int v = k * 255 / 7;
    set(pal, COVERAGE_RAMP_FIRST + k, v, v, v);
  }
  for (const NamedColour& c : NAMED) set(pal, c.index, c.r, c.g, c.b);
  make_unique(pal);
}
