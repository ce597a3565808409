// The scene's 30 object slots: filling and emptying them, one motion step of an object, and
// the per-frame pass that moves and draws every occupied slot.

#include "scene/scene.h"

#include <cmath>    // Required for: std::sqrt
#include <cstdint>  // Required for: uint64_t

#include "draw/render.h"       // Required for: render_begin, render_flush
#include "model/model.h"       // Required for: model_get, MODEL_MAX_SPEED
#include "scene/model_draw.h"  // Required for: draw_object

constexpr double TURN_SHRINK = 0.001953125;  // 1/512, as a multiplication
constexpr double TURN_SHEAR = 19;            // a true division: figures match to the last bit
constexpr double FORWARD_STEP = 1.5;         // position units per unit of speed and step
constexpr double FLIGHT_ANGLE = 1.0 / 256;   // radians per unit of flight_roll / flight_climb

// ----------------------------------------------------------------------------------------
// Globals
// ----------------------------------------------------------------------------------------
SceneObject scene[SCENE_SLOTS];

// Flight inputs
int flight_speed = 0;
int flight_roll = 0;
int flight_climb = 0;

void scene_clear() {
  for (SceneObject& object : scene) object.model = 0;
}

int scene_add_object(int model, int x, int y, int z, const Matrix3* orientation, int pitch_turn,
                     int yaw_turn, int roll_turn) {
  SceneObject& object = scene[0];
  if (object.model != 0) return -1;
  object.model = model;
  object.position = Vector3{static_cast<double>(x), static_cast<double>(y), static_cast<double>(z)};
  object.orientation = *orientation;
  object.pitch_turn = pitch_turn;
  object.yaw_turn = yaw_turn;
  object.roll_turn = roll_turn;
  object.speed = 0;
  object.acceleration = 0;
  // The sum of squares as in 32-bit arithmetic while it fits; formed unsigned in 64 bits so
  // that a position beyond that range cannot overflow (the result is then held at INT_MAX).
  const uint64_t squares = static_cast<uint64_t>(static_cast<int64_t>(x) * x) +
                           static_cast<uint64_t>(static_cast<int64_t>(y) * y) +
                           static_cast<uint64_t>(static_cast<int64_t>(z) * z);
  object.distance = truncate_to_int(std::sqrt(static_cast<double>(squares)));
  return 0;
}

void scene_remove_object(int slot) {
  if (slot < 0 || slot >= SCENE_SLOTS) return;
  scene[slot].model = 0;
}

// Turns one component of two rows by about 3.02 degrees, shrinking the pair a little;
// orthonormalise restores the length. Both new values come from the old p and q.
static void turn_pair(double& p, double& q, int counter) {
  const double old_p = p;
  const double old_q = q;
  if (counter < 0) {
    p = (old_p - old_p * TURN_SHRINK) + old_q / TURN_SHEAR;
    q = (old_q - old_q * TURN_SHRINK) - old_p / TURN_SHEAR;
  } else {
    p = (old_p - old_p * TURN_SHRINK) - old_q / TURN_SHEAR;
    q = (old_q - old_q * TURN_SHRINK) + old_p / TURN_SHEAR;
  }
}

// Four shears, each using the latest values.
static void rotate_by_flight(Vector3& v, double roll, double climb) {
  v.y = v.y - roll * v.x;
  v.x = v.x + roll * v.y;
  v.y = v.y - climb * v.z;
  v.z = v.z + climb * v.y;
}

// One step towards 0, except that +-127 turns for ever.
static int turn_decay(int counter) {
  if (counter == TURN_ENDLESS || counter == -TURN_ENDLESS) return counter;
  return counter < 0 ? counter + 1 : counter - 1;
}

static void turn_rows(Vector3& a, Vector3& b, int counter) {
  turn_pair(a.x, b.x, counter);
  turn_pair(a.y, b.y, counter);
  turn_pair(a.z, b.z, counter);
}

void move_object(SceneObject* object) {
  const double roll = flight_roll * FLIGHT_ANGLE;
  const double climb = flight_climb * FLIGHT_ANGLE;
  Vector3& position = object->position;
  Matrix3& orientation = object->orientation;

  // Forward motion with the speed from before this step's acceleration.
  if (object->speed != 0) {
    const double step = FORWARD_STEP * object->speed;
    position.x += step * orientation.row[2].x;
    position.y += step * orientation.row[2].y;
    position.z += step * orientation.row[2].z;
  }

  if (object->acceleration != 0) {
    const Model* model = model_get(object->model);
    object->speed += object->acceleration;
    object->acceleration = 0;
    // The upper clamp comes first: a model whose max_speed is 0 or less ends at speed 1.
    if (model && object->speed > model->attributes[MODEL_MAX_SPEED])
      object->speed = model->attributes[MODEL_MAX_SPEED];
    if (object->speed <= 0) object->speed = 1;
  }

  // The viewer's own flight. The four shears run in another order than rotate_by_flight's
  // (the climb reads the y that the roll has just changed): the two are not interchangeable.
  position.y = position.y - roll * position.x;
  position.z = position.z + climb * position.y;
  position.y = position.y - climb * position.z;
  position.x = position.x + roll * position.y;
  position.z = position.z - flight_speed;

  object->distance = truncate_to_int(
      std::sqrt(position.x * position.x + position.y * position.y + position.z * position.z));

  rotate_by_flight(orientation.row[2], roll, climb);
  rotate_by_flight(orientation.row[1], roll, climb);
  rotate_by_flight(orientation.row[0], roll, climb);

  // Each counter is read as it was at the start of the step, then decays.
  if (object->pitch_turn != 0) {
    turn_rows(orientation.row[2], orientation.row[1], object->pitch_turn);
    object->pitch_turn = turn_decay(object->pitch_turn);
  }
  if (object->yaw_turn != 0) {
    turn_rows(orientation.row[0], orientation.row[2], object->yaw_turn);
    object->yaw_turn = turn_decay(object->yaw_turn);
  }
  if (object->roll_turn != 0) {
    turn_rows(orientation.row[1], orientation.row[0], object->roll_turn);
    object->roll_turn = turn_decay(object->roll_turn);
  }

  orthonormalise(orientation);
}

void scene_update_and_draw() {
  render_begin();
  for (SceneObject& object : scene) {
    if (object.model <= 0) continue;
    move_object(&object);
    draw_object(&object);
  }
  render_flush();
}

int rotate_byte(int b) {
  // Unsigned doubling: a large b must not overflow; only the low 8 bits are kept anyway.
  return static_cast<int>((static_cast<unsigned>(b) << 1) | static_cast<unsigned>(b >> 7)) & 255;
}
