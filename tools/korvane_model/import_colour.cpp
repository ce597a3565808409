// The import's colours: a source colour to the nearest entry of the viewer's palette in CIELAB
// (CIEDE2000 distance), and the light baked into each triangle as an entry of its colour's ramp.

#include <allegro.h>  // Required for: RGB, the palette's 6-bit entries

#include <cmath>    // Required for: std::pow, std::cbrt, std::atan2, std::sqrt, std::cos, std::exp
#include <cstdint>  // Required for: uint32_t, an 8-bit colour as one key
#include <map>      // Required for: the shades already found
#include <utility>  // Required for: std::pair, an entry and a light level as one key

#include "import.h"
#include "palette_design.h"  // Required for: palette_design, COVERAGE_RAMP_FIRST

constexpr int COLOUR_ENTRIES = 256;
constexpr int COLOUR_HIGHLIGHT = 11;        // CYAN: the viewer's mark of the selected polygon
constexpr double COLOUR_RESERVED_NEAR = 3;  // CIEDE2000: entries this close to a reserved look
constexpr int COLOUR_GREY_SPREAD = 8;       // 8-bit: an entry whose components differ less is grey
constexpr double COLOUR_HUE_REACH = 180.0 / 14.0;  // degrees: half the step between ramp rows
constexpr int COLOUR_MEMO_BITS = 12;    // the table of colours already matched: 4096 places
constexpr double COLOUR_AMBIENT = 0.3;  // linear light a face turned from the light keeps
constexpr double COLOUR_DIFFUSE = 0.7;  // linear light added by a face square to the light

struct Lab {
  double l, a, b;
};

struct ColourEntry {
  int usable;        // a model may use it
  double linear[3];  // red, green and blue in linear light
  int grey;
  double hue;  // degrees of the HSV wheel the palette's ramps are built on
  Lab lab;
};

// The nearest entry of an 8-bit colour, by a hash of the colour; a clash replaces.
struct ColourMemo {
  uint32_t key_plus_one;  // 0: empty
  unsigned char entry;
};

static ColourEntry colour_table[COLOUR_ENTRIES];
static int colour_ready = 0;
static ColourMemo colour_memo[1 << COLOUR_MEMO_BITS];

// ----------------------------------------------------------------------------------------
// Colour spaces
// ----------------------------------------------------------------------------------------
static double colour_linear(double c) {
  c = c < 0 ? 0 : c > 1 ? 1 : c;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

static double colour_lab_f(double t) {
  return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16) / 116;
}

// Linear-light sRGB (D65) to CIELAB.
static Lab colour_lab_of_linear(double r, double g, double b) {
  const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
  const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
  const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
  const double fx = colour_lab_f(x), fy = colour_lab_f(y), fz = colour_lab_f(z);
  return Lab{116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

static double colour_degrees(double y, double x) {
  if (x == 0 && y == 0) return 0;
  const double h = std::atan2(y, x) * 180 / M_PI;
  return h < 0 ? h + 360 : h;
}

// CIEDE2000 (Sharma, Wu and Dalal's formulation), kL = kC = kH = 1.
static double colour_difference(const Lab& p, const Lab& q) {
  const double c1 = std::sqrt(p.a * p.a + p.b * p.b), c2 = std::sqrt(q.a * q.a + q.b * q.b);
  const double c_mean7 = std::pow((c1 + c2) / 2, 7);
  const double g = 0.5 * (1 - std::sqrt(c_mean7 / (c_mean7 + 6103515625.0)));  // 25^7
  const double a1 = (1 + g) * p.a, a2 = (1 + g) * q.a;
  const double cp1 = std::sqrt(a1 * a1 + p.b * p.b), cp2 = std::sqrt(a2 * a2 + q.b * q.b);
  const double h1 = colour_degrees(p.b, a1), h2 = colour_degrees(q.b, a2);
  const double dl = q.l - p.l, dc = cp2 - cp1;
  double dh = 0;
  if (cp1 * cp2 != 0) dh = h2 - h1 > 180 ? h2 - h1 - 360 : h2 - h1 < -180 ? h2 - h1 + 360 : h2 - h1;
  const double d_big_h = 2 * std::sqrt(cp1 * cp2) * std::sin(dh * M_PI / 360);
  const double l_mean = (p.l + q.l) / 2, cp_mean = (cp1 + cp2) / 2;
  double h_mean = h1 + h2;
  if (cp1 * cp2 != 0) {
    // Trap: the mean of two hues on either side of 0 degrees lies across the wrap.
    if (std::fabs(h1 - h2) <= 180)
      h_mean = (h1 + h2) / 2;
    else
      h_mean = h1 + h2 < 360 ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2;
  }
  const double rad = M_PI / 180;
  const double t = 1 - 0.17 * std::cos((h_mean - 30) * rad) + 0.24 * std::cos(2 * h_mean * rad) +
                   0.32 * std::cos((3 * h_mean + 6) * rad) -
                   0.20 * std::cos((4 * h_mean - 63) * rad);
  const double l50 = (l_mean - 50) * (l_mean - 50);
  const double sl = 1 + 0.015 * l50 / std::sqrt(20 + l50);
  const double sc = 1 + 0.045 * cp_mean, sh = 1 + 0.015 * cp_mean * t;
  const double cp_mean7 = std::pow(cp_mean, 7);
  const double rc = 2 * std::sqrt(cp_mean7 / (cp_mean7 + 6103515625.0));
  const double turn = 60 * std::exp(-((h_mean - 275) / 25) * ((h_mean - 275) / 25));
  const double rt = -std::sin(turn * rad) * rc;
  const double el = dl / sl, ec = dc / sc, eh = d_big_h / sh;
  return std::sqrt(el * el + ec * ec + eh * eh + rt * ec * eh);
}

// A floor under colour_difference from the lightness alone, cheap enough to skip most entries
// of a search with: the sum under its root is at least el * el (the rotation term takes at
// most what ec * ec + eh * eh add, as |rt| <= 2), and sl is at most 1.75 for lightness from 0
// to 100.
static double colour_difference_floor(const Lab& p, const Lab& q) {
  return std::fabs(q.l - p.l) / 1.75;
}

// ----------------------------------------------------------------------------------------
// The palette
// ----------------------------------------------------------------------------------------
static void colour_prepare() {
  if (colour_ready) return;
  RGB pal[COLOUR_ENTRIES];
  palette_design(pal);
  for (int i = 0; i < COLOUR_ENTRIES; i++) {
    // The screen shows a 6-bit component v as v / 63 of full brightness.
    const double r = pal[i].r / 63.0, g = pal[i].g / 63.0, b = pal[i].b / 63.0;
    ColourEntry& e = colour_table[i];
    e.linear[0] = colour_linear(r);
    e.linear[1] = colour_linear(g);
    e.linear[2] = colour_linear(b);
    e.lab = colour_lab_of_linear(e.linear[0], e.linear[1], e.linear[2]);
    const double high = std::fmax(r, std::fmax(g, b)), low = std::fmin(r, std::fmin(g, b));
    e.grey = (high - low) * 255 < COLOUR_GREY_SPREAD;
    double hue = 0;
    if (high > low) {
      if (high == r)
        hue = 60 * std::fmod((g - b) / (high - low) + 6, 6.0);
      else if (high == g)
        hue = 60 * ((b - r) / (high - low) + 2);
      else
        hue = 60 * ((r - g) / (high - low) + 4);
    }
    e.hue = hue;
  }
  // A polygon in the background's black would be a hole, and one that looks like the highlight
  // would pass for the selected polygon: entries near either are left out (0, 232, 235; 11,
  // 121). 242, the line ramp's full white, repeats 255 WHITE.
  for (int i = 0; i < COLOUR_ENTRIES; i++) {
    const ColourEntry& e = colour_table[i];
    auto apart = [&](const Lab& reserved) {
      return colour_difference_floor(e.lab, reserved) >= COLOUR_RESERVED_NEAR ||
             colour_difference(e.lab, reserved) >= COLOUR_RESERVED_NEAR;
    };
    colour_table[i].usable = i != COVERAGE_RAMP_FIRST + 7 && apart(colour_table[0].lab) &&
                             apart(colour_table[COLOUR_HIGHLIGHT].lab);
  }
  colour_ready = 1;
}

static Lab colour_lab(ImportColour c) {
  return colour_lab_of_linear(colour_linear(c.r), colour_linear(c.g), colour_linear(c.b));
}

static int colour_nearest_lab(const Lab& lab) {
  int best = 255;
  double best_difference = 1e300;
  for (int i = 0; i < COLOUR_ENTRIES; i++) {
    if (!colour_table[i].usable) continue;
    if (colour_difference_floor(lab, colour_table[i].lab) >= best_difference) continue;
    const double d = colour_difference(lab, colour_table[i].lab);
    if (d < best_difference) {
      best_difference = d;
      best = i;
    }
  }
  return best;
}

static int colour_byte(double c) {
  return !(c > 0) ? 0 : c >= 1 ? 255 : (int)(c * 255 + 0.5);  // NaN counts as 0
}

int import_nearest_colour(ImportColour colour) {
  colour_prepare();
  // Colours are taken to 8 bits a component, as files give them, and the answers kept in a
  // fixed table: a textured model asks for thousands of colours, each a search of the whole
  // palette, and asks again for every step of the fit's search.
  const uint32_t key = (uint32_t)colour_byte(colour.r) << 16 |
                       (uint32_t)colour_byte(colour.g) << 8 | (uint32_t)colour_byte(colour.b);
  ColourMemo& memo = colour_memo[(key * 2654435761u) >> (32 - COLOUR_MEMO_BITS)];
  if (memo.key_plus_one != key + 1) {
    const ImportColour exact{(key >> 16) / 255.0, (key >> 8 & 255) / 255.0, (key & 255) / 255.0};
    memo.key_plus_one = key + 1;
    memo.entry = (unsigned char)colour_nearest_lab(colour_lab(exact));
  }
  return memo.entry;
}

// Whether entry i belongs to the ramp of entry base: the greys for a grey, else the entries
// of the same hue (the ramp's row and the named colours written over it or near it).
static int colour_same_ramp(int base, int i) {
  const ColourEntry& b = colour_table[base];
  const ColourEntry& e = colour_table[i];
  if (!e.usable || b.grey != e.grey) return 0;
  if (b.grey) return 1;
  const double apart = std::fabs(b.hue - e.hue);
  return std::fmin(apart, 360 - apart) < COLOUR_HUE_REACH;
}

// The entry of base's ramp nearest to base's own colour lit by light (0 to 1, linear).
static int colour_shade(int base, double light) {
  const ColourEntry& e = colour_table[base];
  const Lab lab =
      colour_lab_of_linear(e.linear[0] * light, e.linear[1] * light, e.linear[2] * light);
  int best = base;
  double best_difference = 1e300;
  for (int i = 0; i < COLOUR_ENTRIES; i++) {
    if (!colour_same_ramp(base, i)) continue;
    if (colour_difference_floor(lab, colour_table[i].lab) >= best_difference) continue;
    const double d = colour_difference(lab, colour_table[i].lab);
    if (d < best_difference) {
      best_difference = d;
      best = i;
    }
  }
  return best;
}

// ----------------------------------------------------------------------------------------
// The baked light
// ----------------------------------------------------------------------------------------
// The light stands to the upper left in front of the viewer: towards it is (-1, 1, -1) in view
// coordinates. Trap: the viewer shows a model in its start orientation turned half round the
// y axis (model (x, y, z) at view (-x, y, -z)), so in the model's own axes it is (1, 1, 1).
static const Vector3 COLOUR_LIGHT = {0.57735026918962573, 0.57735026918962573, 0.57735026918962573};

static Vector3 colour_normal(const ImportMesh* mesh, const ImportTriangle& t) {
  const Vector3& a = mesh->points[t.corner[0]];
  const Vector3& b = mesh->points[t.corner[1]];
  const Vector3& c = mesh->points[t.corner[2]];
  const Vector3 u{b.x - a.x, b.y - a.y, b.z - a.z}, v{c.x - a.x, c.y - a.y, c.z - a.z};
  return normalise(Vector3{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x});
}

void import_colour(const ImportMesh* mesh, const ImportOptions* options,
                   std::vector<int>* entries) {
  colour_prepare();
  entries->assign(mesh->triangles.size(), 255);
  // Light levels are cut into steps finer than any ramp's, so that a curved surface costs one
  // search per entry and step rather than one per triangle.
  constexpr int LIGHT_STEPS = 256;
  std::map<std::pair<int, int>, int> shaded;  // base entry and light step -> entry
  for (size_t k = 0; k < mesh->triangles.size(); k++) {
    const ImportTriangle& t = mesh->triangles[k];
    const int base = import_nearest_colour(t.colour);
    if (options && options->flat) {
      (*entries)[k] = base;
      continue;
    }
    const double facing = std::fmax(0.0, dot_product(colour_normal(mesh, t), COLOUR_LIGHT));
    const int step = static_cast<int>(facing * LIGHT_STEPS + 0.5);
    auto done = shaded.find({base, step});
    if (done == shaded.end()) {
      const double light = COLOUR_AMBIENT + COLOUR_DIFFUSE * step / LIGHT_STEPS;
      done = shaded.emplace(std::make_pair(base, step), colour_shade(base, light)).first;
    }
    (*entries)[k] = done->second;
  }
}
