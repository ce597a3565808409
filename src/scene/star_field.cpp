// The star field: twelve stars drawn and moved once per frame, seen looking forwards (the
// viewer's call), backwards or sideways.

#include "scene/star_field.h"

#include <cmath>  // Required for: std::trunc

#include "draw/draw.h"     // Required for: draw_pixel, SCREEN_CENTRE, VIEW_FIRST, VIEW_LAST
#include "scene/random.h"  // Required for: random_byte
#include "scene/scene.h"   // Required for: flight_roll, flight_climb

constexpr double STAR_STEP = 2.5;               // depth units per frame
constexpr int STAR_LIMIT = 120;                 // a star whose whole x or y passes this is renewed
constexpr double STAR_NEAREST = 16;             // a star nearer than this is renewed
constexpr double STAR_TWO_PIXELS = 192;         // nearer than this: two pixels side by side
constexpr double STAR_FOUR_PIXELS = 144;        // nearer than this: a 2x2 block
constexpr int STAR_CENTRE_ROW = 192;            // above the model's centre
constexpr int STAR_LAST_PIXEL = VIEW_LAST - 1;  // last column and row with room for a 2x2 block
constexpr int REAR_LIMIT = 110;                 // rear view: the band a star stays within
constexpr double REAR_FARTHEST = 300;           // rear view: a star this far is renewed
constexpr int REAR_NEAREST_NEW = 51;            // rear view: new stars at depth 51 to 178
constexpr double SIDE_SPEED = 320;              // side view: units per frame are this / depth

// ----------------------------------------------------------------------------------------
// Globals
// ----------------------------------------------------------------------------------------
Vector3 stars[STAR_COUNT];

// Three bytes, each taken as a 32-bit two's-complement value; the OR masks keep x and y
// off zero and z between 144 and 255.
static void star_new_position(Vector3& star) {
  star.x = (random_byte() - 128) | 8;
  star.y = (random_byte() - 128) | 4;
  star.z = random_byte() | 144;
}

static bool star_outside(const Vector3& star, int limit) {
  const int x = truncate_to_int(star.x);
  const int y = truncate_to_int(star.y);
  return x < -limit || x > limit || y < -limit || y > limit;
}

static void star_draw(const Vector3& star) {
  // In 64 bits: a star placed far outside by hand must not overflow the doubling.
  const long long col = 2LL * truncate_to_int(star.x) + SCREEN_CENTRE;
  const long long row = 2LL * truncate_to_int(star.y) + STAR_CENTRE_ROW;
  if (col < VIEW_FIRST || col > STAR_LAST_PIXEL) return;
  if (row < VIEW_FIRST || row > STAR_LAST_PIXEL) return;
  const int c = static_cast<int>(col);
  const int r = static_cast<int>(row);
  draw_pixel(c, r, COLOUR_WHITE);
  if (star.z < STAR_TWO_PIXELS) draw_pixel(c + 1, r, COLOUR_WHITE);
  if (star.z < STAR_FOUR_PIXELS) {
    draw_pixel(c, r + 1, COLOUR_WHITE);
    draw_pixel(c + 1, r + 1, COLOUR_WHITE);
  }
}

// The roll turns the field a little (the second step uses the new y); the climb shifts it.
static void star_fly(Vector3& star, double roll, double climb) {
  star.y = star.y + star.x * roll;
  star.x = star.x - star.y * roll;
  star.y = star.y + climb;
}

void star_field_create() {
  for (Vector3& star : stars) star_new_position(star);
}

void star_field_update() { star_field_front(); }

void star_field_front() {
  const double roll = flight_roll / 256.0;
  const double climb = flight_climb;
  for (Vector3& star : stars) {
    star_draw(star);  // where it was: the move below shows in the next frame
    const double k = STAR_STEP / star.z;
    star.z = star.z - STAR_STEP;
    star.x = star.x + star.x * k;
    star.y = star.y + star.y * k;
    star_fly(star, roll, climb);
    // Written as "not at least" so that a star whose depth became NaN is renewed as well.
    if (star_outside(star, STAR_LIMIT) || !(star.z >= STAR_NEAREST)) star_new_position(star);
  }
}

void star_field_rear() {
  // Seen backwards the screen is mirrored: the roll turns the other way, the climb lifts.
  const double roll = -flight_roll / 256.0;
  const double climb = -flight_climb;
  for (Vector3& star : stars) {
    star_draw(star);
    const double k = STAR_STEP / star.z;
    star.z = star.z + STAR_STEP;
    star.x = star.x - star.x * k;
    star.y = star.y - star.y * k;
    star_fly(star, roll, climb);
    if (!star_outside(star, REAR_LIMIT) && star.z < REAR_FARTHEST) continue;
    // Back at a random place on one of the four edges of the band, at depth 51 to 178.
    const int along = random_byte() * (2 * REAR_LIMIT + 1) / 256 - REAR_LIMIT;
    const int edge = random_byte() & 3;
    star.x = edge == 0 ? -REAR_LIMIT : edge == 1 ? REAR_LIMIT : along;
    star.y = edge == 2 ? -REAR_LIMIT : edge == 3 ? REAR_LIMIT : along;
    star.z = REAR_NEAREST_NEW + (random_byte() & 127);
  }
}

void star_field_side() {
  const double roll = flight_roll / 256.0;
  const double climb = flight_climb;
  for (Vector3& star : stars) {
    star_draw(star);
    // Looking to the right of the travel, the field streams to the right, the near faster.
    star.x = star.x + SIDE_SPEED / star.z;
    star_fly(star, roll, climb);
    const int x = truncate_to_int(star.x);
    const int y = truncate_to_int(star.y);
    if (!star_outside(star, STAR_LIMIT)) continue;
    // Back at the edge opposite the one it left, with a new depth and a new cross position.
    star_new_position(star);
    if (x > STAR_LIMIT) star.x = -STAR_LIMIT;
    if (x < -STAR_LIMIT) star.x = STAR_LIMIT;
    if (y > STAR_LIMIT) star.y = -STAR_LIMIT;
    if (y < -STAR_LIMIT) star.y = STAR_LIMIT;
  }
}

void star_field_swap_xy() {
  for (Vector3& star : stars) {
    const double x = std::trunc(star.x);
    star.x = std::trunc(star.y);
    star.y = x;
  }
}
