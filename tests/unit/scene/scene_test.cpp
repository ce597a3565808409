// Scene slots and the motion step: adding and removing, the turn counters and their decay,
// the acceleration clamps, forward and flight motion, and the exact figures of a turn.

#include "scene/scene.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "draw/render.h"
#include "scene_fixtures.h"

namespace {

class Scene : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_viewer_state();
    scene_clear();
  }
  void TearDown() override { reset_viewer_state(); }
};

void expect_same(const Matrix3& a, const Matrix3& b) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(a.row[i].x, b.row[i].x) << "row " << i;
    EXPECT_EQ(a.row[i].y, b.row[i].y) << "row " << i;
    EXPECT_EQ(a.row[i].z, b.row[i].z) << "row " << i;
  }
}

TEST_F(Scene, AddFillsSlotZeroOnlyAndRefusesWhenItIsTaken) {
  const Matrix3 start = {{{1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};
  scene[0].speed = 9;
  scene[0].acceleration = 4;
  ASSERT_EQ(scene_add_object(3, 0, 0, 3500, &start, -127, 0, -127), 0);
  EXPECT_EQ(scene[0].model, 3);
  EXPECT_EQ(scene[0].position.z, 3500.0);
  EXPECT_EQ(scene[0].distance, 3500);
  EXPECT_EQ(scene[0].speed, 0);
  EXPECT_EQ(scene[0].acceleration, 0);
  EXPECT_EQ(scene[0].pitch_turn, -127);
  EXPECT_EQ(scene[0].roll_turn, -127);
  expect_same(scene[0].orientation, start);
  for (int slot = 1; slot < SCENE_SLOTS; ++slot) EXPECT_EQ(scene[slot].model, 0);

  EXPECT_EQ(scene_add_object(7, 1, 2, 3, &start, 8, 8, 8), -1);
  EXPECT_EQ(scene[0].model, 3);
  EXPECT_EQ(scene[0].position.x, 0.0);
  EXPECT_EQ(scene[0].pitch_turn, -127);
  EXPECT_EQ(scene[0].yaw_turn, 0);

  scene_remove_object(0);
  EXPECT_EQ(scene[0].model, 0);
  EXPECT_EQ(scene[0].position.z, 3500.0);  // only the model number goes
  scene_remove_object(-1);                 // outside the table: ignored
  scene_remove_object(SCENE_SLOTS);

  scene[5].model = 4;
  scene_clear();
  for (const SceneObject& object : scene) EXPECT_EQ(object.model, 0);
}

TEST_F(Scene, AddTruncatesTheDistanceAndNeverOverflows) {
  const Matrix3 start = {{{1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};
  struct Case {
    int x, y, z;
    int distance;
  };
  const Case cases[] = {
      {3, 4, 12, 13},
      {1, 1, 1, 1},  // 1.73 cut towards zero
      {-46340, 0, 0, 46340},
      {46341, 46341, 46341, 80264},  // the sum passes 2^31
      {INT_MIN, INT_MIN, INT_MIN, INT_MAX},
  };
  for (const Case& c : cases) {
    scene_clear();
    ASSERT_EQ(scene_add_object(1, c.x, c.y, c.z, &start, 0, 0, 0), 0);
    EXPECT_EQ(scene[0].distance, c.distance) << c.x << "," << c.y << "," << c.z;
  }
}

TEST_F(Scene, FirstStepMakesTheStartOrientationRightHanded) {
  SceneObject object = make_object({0, 0, 500}, {{{1, 0, 0}, {0, 1, 0}, {0, 0, -1}}});
  move_object(&object);
  expect_same(object.orientation, turned_start());
  EXPECT_EQ(object.position.z, 500.0);
  EXPECT_EQ(object.position.x, 0.0);
  EXPECT_EQ(object.distance, 500);
}

// The rows after one turn_pair of every component, written out as the rule stands: the
// shrink a multiplication by 1/512, the shear a true division by 19.
Matrix3 turned_by_hand(Matrix3 m, int p_row, int q_row, int counter) {
  double* p[3] = {&m.row[p_row].x, &m.row[p_row].y, &m.row[p_row].z};
  double* q[3] = {&m.row[q_row].x, &m.row[q_row].y, &m.row[q_row].z};
  for (int k = 0; k < 3; ++k) {
    const double op = *p[k], oq = *q[k];
    if (counter < 0) {
      *p[k] = (op - op * 0.001953125) + oq / 19;
      *q[k] = (oq - oq * 0.001953125) - op / 19;
    } else {
      *p[k] = (op - op * 0.001953125) - oq / 19;
      *q[k] = (oq - oq * 0.001953125) + op / 19;
    }
  }
  orthonormalise(m);
  return m;
}

TEST_F(Scene, EachCounterTurnsItsPairToTheLastBit) {
  // A tilted orientation, so that no component is 0 or 1 and every rounding shows.
  Matrix3 tilted = {{{0.36, 0.48, -0.8}, {-0.8, 0.6, 0}, {0.48, 0.64, 0.6}}};
  orthonormalise(tilted);
  struct Case {
    int pitch, yaw, roll;
    int p_row, q_row;
  };
  const Case cases[] = {
      {5, 0, 0, 2, 1}, {-5, 0, 0, 2, 1},  // pitch turns rows 2 / 1
      {0, 5, 0, 0, 2}, {0, -5, 0, 0, 2},  // yaw turns rows 0 / 2
      {0, 0, 5, 1, 0}, {0, 0, -5, 1, 0},  // roll turns rows 1 / 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.pitch << " " << c.yaw << " " << c.roll);
    SceneObject object = make_object({0, 0, 500}, tilted);
    object.pitch_turn = c.pitch;
    object.yaw_turn = c.yaw;
    object.roll_turn = c.roll;
    // Five steps, so that a rounding differing in one step carries into the next.
    Matrix3 want = tilted;
    for (int step = 0; step < 5; ++step) {
      move_object(&object);
      want = turned_by_hand(want, c.p_row, c.q_row, c.pitch + c.yaw + c.roll);
    }
    expect_same(object.orientation, want);
    EXPECT_EQ(object.pitch_turn + object.yaw_turn + object.roll_turn, 0);
  }
}

TEST_F(Scene, CountersTurnInTheirOrderFromTheirStartValues) {
  // All three at once: pitch, then yaw, then roll, each on the rows the one before left.
  SceneObject object = make_object({0, 0, 500}, turned_start());
  object.pitch_turn = 1;
  object.yaw_turn = -1;
  object.roll_turn = 1;
  Matrix3 m = turned_start();
  for (int k = 0; k < 3; ++k) {
    double& p2 = k == 0 ? m.row[2].x : k == 1 ? m.row[2].y : m.row[2].z;
    double& p1 = k == 0 ? m.row[1].x : k == 1 ? m.row[1].y : m.row[1].z;
    const double a = p2, b = p1;
    p2 = (a - a * 0.001953125) - b / 19;
    p1 = (b - b * 0.001953125) + a / 19;
  }
  for (int k = 0; k < 3; ++k) {
    double& p0 = k == 0 ? m.row[0].x : k == 1 ? m.row[0].y : m.row[0].z;
    double& p2 = k == 0 ? m.row[2].x : k == 1 ? m.row[2].y : m.row[2].z;
    const double a = p0, b = p2;
    p0 = (a - a * 0.001953125) + b / 19;
    p2 = (b - b * 0.001953125) - a / 19;
  }
  for (int k = 0; k < 3; ++k) {
    double& p1 = k == 0 ? m.row[1].x : k == 1 ? m.row[1].y : m.row[1].z;
    double& p0 = k == 0 ? m.row[0].x : k == 1 ? m.row[0].y : m.row[0].z;
    const double a = p1, b = p0;
    p1 = (a - a * 0.001953125) - b / 19;
    p0 = (b - b * 0.001953125) + a / 19;
  }
  orthonormalise(m);
  move_object(&object);
  expect_same(object.orientation, m);
  EXPECT_EQ(object.pitch_turn, 0);
  EXPECT_EQ(object.yaw_turn, 0);
  EXPECT_EQ(object.roll_turn, 0);
}

TEST_F(Scene, YawEightTurnsEightStepsAndThenRests) {
  SceneObject object = make_object({0, 0, 500}, turned_start());
  object.yaw_turn = 8;
  for (int step = 1; step <= 8; ++step) {
    const Matrix3 before = object.orientation;
    move_object(&object);
    EXPECT_EQ(object.yaw_turn, 8 - step);
    EXPECT_NE(object.orientation.row[2].x, before.row[2].x) << "step " << step;
  }
  // The ninth step turns nothing: only orthonormalise's rounding may touch the rows.
  Matrix3 rested = object.orientation;
  orthonormalise(rested);
  move_object(&object);
  EXPECT_EQ(object.yaw_turn, 0);
  expect_same(object.orientation, rested);
  // Eight steps of about 3.02 degrees about the model's y axis.
  const double angle = std::atan2(-object.orientation.row[2].x, -object.orientation.row[2].z);
  EXPECT_NEAR(angle, 8 * std::atan((1.0 / 19) / (1 - 1.0 / 512)), 1e-12);
}

TEST_F(Scene, EndlessCounterNeverRunsDown) {
  SceneObject object = make_object({0, 0, 500}, turned_start());
  object.pitch_turn = -TURN_ENDLESS;
  const double step_angle = std::atan((1.0 / 19) / (1 - 1.0 / 512));
  double last = std::atan2(object.orientation.row[2].y, -object.orientation.row[2].z);
  for (int step = 0; step < 300; ++step) {
    move_object(&object);
    ASSERT_EQ(object.pitch_turn, -127);
    const double now = std::atan2(object.orientation.row[2].y, -object.orientation.row[2].z);
    double turned = now - last;
    if (turned > M_PI) turned -= 2 * M_PI;
    if (turned < -M_PI) turned += 2 * M_PI;
    ASSERT_NEAR(turned, step_angle, 1e-9) << "step " << step;  // always the same way
    last = now;
  }
  object.yaw_turn = TURN_ENDLESS;
  move_object(&object);
  EXPECT_EQ(object.yaw_turn, 127);
}

TEST_F(Scene, AccelerationIsClampedAboveFirstAndThenBelow) {
  static ModelPoint points[1] = {};
  static ModelPolygon polygons[1] = {};
  static Model model = {"fixture", {}, 1, points, 0, polygons};
  ModelSwap swap(&model);
  struct Case {
    int max_speed, speed, acceleration;
    int new_speed;
    double moved;  // along row 2, with the speed from before the step
  };
  const Case cases[] = {
      {0, 0, 5, 1, 0},                          // the upper clamp to 0, then the lower to 1
      {30, 10, -20, 1, 15},  {30, 2, 3, 5, 3},  // forward motion uses the old speed
      {30, 20, 30, 30, 30},  {-4, 0, 2, 1, 0},
      {30, -3, 0, -3, -4.5},  // no acceleration: no clamps, whatever the speed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.max_speed << " " << c.speed << " " << c.acceleration);
    model.attributes[MODEL_MAX_SPEED] = c.max_speed;
    SceneObject object = make_object({10, 20, 500}, turned_start());
    object.speed = c.speed;
    object.acceleration = c.acceleration;
    move_object(&object);
    EXPECT_EQ(object.speed, c.new_speed);
    EXPECT_EQ(object.acceleration, 0);
    EXPECT_EQ(object.position.x, 10.0);
    EXPECT_EQ(object.position.z, 500 - c.moved);  // row 2 is (0, 0, -1)
  }
}

TEST_F(Scene, FlightInputsShearPositionAndRowsInTheirOrders) {
  flight_roll = 128;  // 0.5
  flight_climb = 64;  // 0.25
  flight_speed = 10;
  SceneObject object = make_object({8, 4, 100}, turned_start());
  move_object(&object);
  // y -= r x; z += c y; y -= c z; x += r y; z -= speed.
  EXPECT_EQ(object.position.x, -4.5);
  EXPECT_EQ(object.position.y, -25.0);
  EXPECT_EQ(object.position.z, 90.0);
  EXPECT_EQ(object.distance, 93);  // sqrt(8745.25)
  // Each row: y -= r x; x += r y; y -= c z; z += c y; then the repair.
  Matrix3 want = {{{-0.75, 0.5, 0.125}, {0.5, 1, 0.25}, {0, 0.25, -0.9375}}};
  orthonormalise(want);
  expect_same(object.orientation, want);
}

TEST_F(Scene, PassMovesAndDrawsOccupiedSlotsOnly) {
  static ModelPoint points[1] = {};
  static ModelPolygon polygons[1] = {};
  static Model model = {"fixture", {}, 1, points, 0, polygons};
  ModelSwap swap(&model);
  scene[0] = make_object({0, 0, 500}, turned_start());
  scene[0].yaw_turn = 3;
  scene[4] = make_object({0, 0, 500}, turned_start());
  scene[4].model = -1;
  scene[4].yaw_turn = 3;
  scene[7] = make_object({0, 0, 500}, turned_start());
  scene[7].model = 0;
  scene[7].roll_turn = 3;
  scene_update_and_draw();
  EXPECT_EQ(scene[0].yaw_turn, 2);
  EXPECT_EQ(scene[4].yaw_turn, 3);
  EXPECT_EQ(scene[7].roll_turn, 3);
}

TEST(RotateByte, RotatesTheLowByteLeft) {
  const int cases[][2] = {{0, 0},          {1, 2},         {0x80, 0x01}, {0x81, 0x03},
                          {0xFF, 0xFF},    {0x40, 0x80},   {256, 0x02},  {-1, 0xFF},
                          {INT_MAX, 0xFF}, {INT_MIN, 0x00}};
  for (const auto& c : cases) EXPECT_EQ(rotate_byte(c[0]), c[1]) << c[0];
}

}  // namespace
