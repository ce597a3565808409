// Point moves at the ends of the 32-bit range, where a model file can put a point: the move
// stops at the end in both drawings and never wraps round to the other.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "headless.h"
#include "scene/model_draw.h"
#include "scene_fixtures.h"

namespace {

struct MoveCase {
  const char* what;
  int wireframe;
  int move;       // +1 or -1 on every axis
  int32_t start;  // every coordinate of point 1
  int32_t expected;
};

const MoveCase MOVE_CASES[] = {
    {"solid, up from the top", 0, 1, INT32_MAX, INT32_MAX},
    {"solid, down from the bottom", 0, -1, INT32_MIN, INT32_MIN},
    {"solid, down from the top", 0, -1, INT32_MAX, INT32_MAX - 1},
    {"wireframe, up from the top", 1, 1, INT32_MAX, INT32_MAX},
    {"wireframe, down from the bottom", 1, -1, INT32_MIN, INT32_MIN},
    {"wireframe, up from the bottom", 1, 1, INT32_MIN, INT32_MIN + 1},
};

TEST(PointMoveLimit, MovesStopAtTheEndsOfTheRange) {
  ModelPoint points[4] = {{0, 0, 0}, {}, {10, 0, 0}, {0, 10, 0}};
  ModelPolygon polygons[1] = {{49, {1, 2, 3}}};
  Model model = {};
  std::strcpy(model.name, "limits");
  model.point_count = 4;
  model.points = points;
  model.polygon_count = 1;
  model.polygons = polygons;
  ModelSwap swap(&model);
  const SceneObject object = make_object({0, 0, 500}, turned_start());

  for (const MoveCase& c : MOVE_CASES) {
    reset_viewer_state();
    points[1] = ModelPoint{c.start, c.start, c.start};
    wireframe = c.wireframe;
    point_cursor = c.wireframe ? 1 : 0;  // point 1; in solid drawing the first corner, point 1
    point_move_x = point_move_y = point_move_z = c.move;
    clear_back_buffer();
    draw_object(&object);
    EXPECT_EQ(points[1].x, c.expected) << c.what;
    EXPECT_EQ(points[1].y, c.expected) << c.what;
    EXPECT_EQ(points[1].z, c.expected) << c.what;
  }
  reset_viewer_state();
}

}  // namespace
