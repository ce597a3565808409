// Model projection and the two drawings: the view pyramid, the projection's figures, back
// faces, depths, the highlight and marker, the cursors with their read-outs, point and colour
// editing, the wireframe's discs and outlines, the axes, and the guards at the edges.

#include "scene/model_draw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "draw/render.h"
#include "headless.h"
#include "scene_fixtures.h"

namespace {

// A model of the test's own, with room for the largest loadable model.
struct TestModel {
  ModelPoint points[MODEL_LOADED_CAPACITY] = {};
  ModelPolygon polygons[MODEL_LOADED_CAPACITY] = {};
  Model model = {};

  TestModel() {
    std::strcpy(model.name, "fixture");
    model.points = points;
    model.polygons = polygons;
    model.point_count = 1;  // the origin
  }
  int point(int x, int y, int z = 0) {
    points[model.point_count] = ModelPoint{x, y, z};
    return model.point_count++;
  }
  // Drawn at depth 512 with turned_start: the model point at screen (sx, sy).
  int screen_point(int sx, int sy) { return point(256 - sx, 256 - sy); }
  int polygon(int colour, std::initializer_list<int> corners) {
    ModelPolygon& p = polygons[model.polygon_count];
    p.colour = colour;
    int k = 0;
    for (int c : corners) p.corners[k++] = static_cast<uint16_t>(c);
    return model.polygon_count++;
  }
};

class ModelDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_viewer_state();
    clear_back_buffer();
    render_begin();
    std::strcpy(point_readout, "earlier");
    std::strcpy(polygon_readout, "earlier");
  }
  void TearDown() override { reset_viewer_state(); }

  // Facing the viewer at (256, 256) +- 10 on the screen, and the same corners turned away.
  int facing_triangle(int colour) {
    const int a = m.screen_point(246, 246), b = m.screen_point(266, 246),
              c = m.screen_point(266, 266);
    return m.polygon(colour, {a, b, c});
  }
  int turned_away_triangle(int colour) {
    const int a = m.screen_point(246, 246), b = m.screen_point(266, 246),
              c = m.screen_point(266, 266);
    return m.polygon(colour, {c, b, a});
  }

  SceneObject object_at(double z) { return make_object({0, 0, z}, turned_start()); }

  TestModel m;
  ModelSwap swap{&m.model};
};

// The render list's entries in drawing order.
std::vector<const RenderItem*> chain() {
  std::vector<const RenderItem*> items;
  if (render_count == 0) return items;
  for (int i = render_first; i != -1; i = render_items[i].next) items.push_back(&render_items[i]);
  return items;
}

TEST_F(ModelDraw, OnlyObjectsInsideTheViewPyramidAreDrawn) {
  facing_triangle(17);
  show_axes = 1;
  struct Case {
    Vector3 position;
    bool drawn;
  };
  const Case cases[] = {
      {{0, 0, 3500}, true},        {{4000, 0, 3500}, false}, {{0, 0, -10}, false},
      {{3500, 0, 3500}, true},     {{0, -3500, 3500}, true}, {{0, 3500.5, 3500}, false},
      {{-3500.5, 0, 3500}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.position.x << "," << c.position.y << "," << c.position.z);
    render_begin();
    const SceneObject object = make_object(c.position, turned_start());
    SceneObject copy = object;
    draw_object(&copy);
    EXPECT_EQ(render_count > 0, c.drawn);
    EXPECT_EQ(std::memcmp(&copy, &object, sizeof object), 0);  // read, never changed
  }
}

TEST_F(ModelDraw, ProjectionTruncatesTowardsZeroAroundTheCentre) {
  m.point(10, 20, 30);
  m.polygon(17, {1});
  SceneObject object = object_at(500);
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode ? "wireframe" : "solid");
    wireframe = mode;
    std::memset(projected_points, 0, sizeof projected_points);
    draw_object(&object);
    // (-10, 20) at depth 470: X = trunc(-5.45) = -5, Y = trunc(10.89) = 10.
    EXPECT_EQ(projected_points[1].x, 246);
    EXPECT_EQ(projected_points[1].y, 236);
    EXPECT_EQ(projected_points[0].x, 256);
    EXPECT_EQ(projected_points[0].y, 256);
    // The axis ends after the points: x to the viewer's left, y up, z towards the viewer.
    EXPECT_EQ(projected_points[2].x, 154);
    EXPECT_EQ(projected_points[2].y, 256);
    EXPECT_EQ(projected_points[3].x, 256);
    EXPECT_EQ(projected_points[3].y, 154);
    EXPECT_EQ(projected_points[4].x, 256);
    EXPECT_EQ(projected_points[4].y, 256);
    if (mode == 0) {
      EXPECT_EQ(projected_points[1].depth, 470);
      EXPECT_EQ(projected_points[0].depth, 500);
      EXPECT_EQ(projected_points[4].depth, 400);
    } else {
      EXPECT_EQ(projected_points[1].depth, 0);  // the wireframe has no use for depth
    }
  }
}

TEST_F(ModelDraw, BackFacesAreDroppedAndLinesAndDotsFollowTheOrigin) {
  const int p00 = m.screen_point(0, 0), p10 = m.screen_point(10, 0), p1010 = m.screen_point(10, 10),
            p20 = m.screen_point(20, 0);
  m.polygon(17, {p00, p10, p1010});  // c = -100: clockwise on the screen, drawn
  m.polygon(28, {p1010, p10, p00});  // c = 100: faces away
  m.polygon(37, {p00, p10, p20});    // on a line: c = 0, drawn
  m.polygon(45, {p00});              // a dot: the origin stands in for corners 2 and 3
  m.polygon(46, {p10, p00});         // origin on the anticlockwise side: faces away
  polygon_cursor = 1;                // the selected one faces away: no highlight
  SceneObject object = object_at(512);
  draw_object(&object);
  const std::vector<const RenderItem*> items = chain();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0]->colour, 17);
  EXPECT_EQ(items[0]->count, 3);
  const int want[6] = {0, 0, 10, 0, 10, 10};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(items[0]->points[k], want[k]);
  EXPECT_EQ(items[0]->depth, 512);
  EXPECT_EQ(items[1]->colour, 37);
  EXPECT_EQ(items[2]->colour, 45);
  EXPECT_EQ(items[2]->count, 1);
  EXPECT_EQ(std::string(polygon_readout), "Poligon: 2/5, 28");
  EXPECT_EQ(std::string(point_readout), "earlier");  // kept while the selection faces away
}

TEST_F(ModelDraw, NearestCornerGivesThePolygonItsDepth) {
  const int a = m.point(0, 0, -100), b = m.point(0, 0, 100), c = m.point(0, 0, 0);
  m.polygon(17, {a, b, c});
  m.polygon(28, {c});
  polygon_cursor = 1;
  SceneObject object = object_at(800);
  draw_object(&object);
  ASSERT_GE(render_count, 1);
  EXPECT_EQ(render_items[0].colour, 17);
  EXPECT_EQ(render_items[0].depth, 700);  // of 900, 700 and 800
}

TEST_F(ModelDraw, SelectedPolygonIsHighlightedAndItsCornerMarkedLast) {
  struct Case {
    int colour;
    int highlight;
  };
  const Case cases[] = {{17, 11}, {11, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colour);
    TestModel local;
    ModelSwap swap_local(&local.model);
    const int a = local.screen_point(246, 246), b = local.screen_point(266, 246),
              d = local.screen_point(266, 266);
    local.polygon(c.colour, {a, b, d});
    local.polygon(28, {a, b, d});
    polygon_cursor = 0;
    point_cursor = 1;
    show_axes = 1;
    render_begin();
    SceneObject object = object_at(512);
    draw_object(&object);
    const std::vector<const RenderItem*> items = chain();
    ASSERT_EQ(items.size(), 6u);  // two polygons, the marker, three axis lines
    EXPECT_EQ(items[0]->colour, c.highlight);
    EXPECT_EQ(items[0]->count, 3);
    EXPECT_EQ(items[1]->colour, 28);
    // Everything of depth 0 comes after the polygons: the marker, then the axes.
    EXPECT_EQ(items[2]->count, 1);
    EXPECT_EQ(items[2]->colour, 2);
    EXPECT_EQ(items[2]->depth, 0);
    EXPECT_EQ(items[2]->points[0], 266);
    EXPECT_EQ(items[2]->points[1], 246);
    for (int k = 3; k < 6; ++k) {
      EXPECT_EQ(items[k]->count, 2);
      EXPECT_EQ(items[k]->colour, 39);
      EXPECT_EQ(items[k]->depth, 0);
    }
    EXPECT_EQ(local.polygons[0].colour, c.colour);  // the highlight is not stored
    EXPECT_EQ(palette_cursor, c.colour);
  }
}

TEST_F(ModelDraw, SolidCursorsWrapAndTheReadOutsFollow) {
  const int a = m.screen_point(246, 246), b = m.screen_point(266, 246),
            c = m.screen_point(266, 266);
  for (int i = 0; i < 15; ++i) m.polygon(100 + i, {a, b, c});
  struct Case {
    int polygon_in, point_in;
    int polygon_out, point_out;
    const char* polygon_text;
    const char* point_text;
  };
  // Point a is model point (10, 10, 0), b (-10, 10, 0), c (-10, -10, 0).
  const Case cases[] = {
      {-1, 3, 14, 0, "Poligon: 15/15, 114", "Point: 1/3,  [1: 10,10,0]"},
      {15, -1, 0, 2, "Poligon: 1/15, 100", "Point: 3/3,  [3: -10,-10,0]"},
      {4, 1, 4, 1, "Poligon: 5/15, 104", "Point: 2/3,  [2: -10,10,0]"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.polygon_text);
    polygon_cursor = k.polygon_in;
    point_cursor = k.point_in;
    render_begin();
    SceneObject object = object_at(512);
    draw_object(&object);
    EXPECT_EQ(polygon_cursor, k.polygon_out);
    EXPECT_EQ(point_cursor, k.point_out);
    EXPECT_EQ(std::string(polygon_readout), k.polygon_text);
    EXPECT_EQ(std::string(point_readout), k.point_text);
    EXPECT_EQ(palette_cursor, 100 + k.polygon_out);
  }
  // Both read-outs are written into the frame, polygon first at (10, 10), point at (10, 25).
  EXPECT_NE(pixel(10, 10), 0);
  EXPECT_NE(pixel(10, 25), 0);
}

TEST_F(ModelDraw, PendingColourWaitsUntilThePolygonFacesTheViewer) {
  turned_away_triangle(17);
  chosen_colour = 77;
  palette_cursor = 77;
  SceneObject object = object_at(512);
  draw_object(&object);
  EXPECT_EQ(m.polygons[0].colour, 17);
  EXPECT_EQ(chosen_colour, 77);
  EXPECT_EQ(palette_cursor, 77);
  EXPECT_EQ(std::string(polygon_readout), "Poligon: 1/1, 17");

  object.orientation.row[0].x = 1;  // mirrored: the same corners now run clockwise
  draw_object(&object);
  EXPECT_EQ(m.polygons[0].colour, 77);
  EXPECT_EQ(chosen_colour, -1);
  EXPECT_EQ(std::string(polygon_readout), "Poligon: 1/1, 77");

  palette_cursor = 5;  // the picker moved without a choice: the polygon keeps its colour
  draw_object(&object);
  EXPECT_EQ(m.polygons[0].colour, 77);
  EXPECT_EQ(palette_cursor, 77);
}

TEST_F(ModelDraw, SolidPointMovesChangeTheSelectedCornerOnly) {
  const int p = m.point(10, 20, 30), q = m.point(-10, 20, 30), r = m.point(-10, -20, 30);
  m.polygon(17, {p, q, r});
  m.polygon(28, {});
  const ModelPoint original[4] = {m.points[0], m.points[1], m.points[2], m.points[3]};
  struct Case {
    int polygon, point;
    int moved;  // model point number, or -1 for none
  };
  const Case cases[] = {
      {0, 1, q},   {0, 1000, p},  // wraps to the first corner: no point outside the table
      {0, -1, r},  {1, 0, -1},    // the selected polygon has no corners: nothing moves
      {-1, 2, -1},                // wraps to the last polygon, the empty one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.polygon << "/" << c.point);
    for (int i = 0; i < 4; ++i) m.points[i] = original[i];
    polygon_cursor = c.polygon;
    point_cursor = c.point;
    point_move_x = 1;
    point_move_y = -1;
    point_move_z = 1;
    render_begin();
    SceneObject object = object_at(500);
    draw_object(&object);
    EXPECT_EQ(point_move_x, 0);
    EXPECT_EQ(point_move_y, 0);
    EXPECT_EQ(point_move_z, 0);
    for (int i = 0; i < 4; ++i) {
      const int d = i == c.moved ? 1 : 0;
      EXPECT_EQ(m.points[i].x, original[i].x + d) << "point " << i;
      EXPECT_EQ(m.points[i].y, original[i].y - d) << "point " << i;
      EXPECT_EQ(m.points[i].z, original[i].z + d) << "point " << i;
    }
  }
  // The moved corner is shown and reported in the same frame.
  for (int i = 0; i < 4; ++i) m.points[i] = original[i];
  polygon_cursor = 0;
  point_cursor = 0;
  point_move_x = 1;
  SceneObject object = object_at(500);
  draw_object(&object);
  EXPECT_EQ(std::string(point_readout), "Point: 1/3,  [1: 11,20,30]");
}

TEST_F(ModelDraw, SelectedPolygonWithoutCornersHasNoMarker) {
  facing_triangle(17);
  m.polygon(28, {});
  polygon_cursor = 1;
  point_cursor = 4;
  SceneObject object = object_at(512);
  draw_object(&object);
  const std::vector<const RenderItem*> items = chain();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1]->count, 0);  // entered, draws nothing
  EXPECT_EQ(items[1]->colour, 11);
  EXPECT_EQ(std::string(point_readout), "Point: 0/0,  no corners");
  EXPECT_EQ(std::string(polygon_readout), "Poligon: 2/2, 28");
}

TEST_F(ModelDraw, CornersBeyondThePointTableAreNeverRead) {
  facing_triangle(17);
  m.polygon(28, {1, 2, 40});  // names a point the model does not have
  m.polygon(37, {1, 2, 3, 0, 0, 0, 0, 0});
  m.polygons[2].corners[2] = 500;  // one of the three the back-face test reads
  polygon_cursor = 1;
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode ? "wireframe" : "solid");
    wireframe = mode;
    render_begin();
    clear_back_buffer();
    SceneObject object = object_at(512);
    draw_object(&object);
    if (mode == 0) {
      ASSERT_EQ(render_count, 1);
      EXPECT_EQ(render_items[0].colour, 17);
      EXPECT_EQ(std::string(polygon_readout), "Poligon: 2/3, 28");
    }
  }
}

TEST_F(ModelDraw, PointsAtOrBehindTheViewerAreProjectedWithDepthOne) {
  m.point(-3, 4, 600);  // depth 500 - 600 = -100
  m.point(0, 1, 500);   // depth 0
  m.polygon(17, {1});
  SceneObject object = object_at(500);
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode ? "wireframe" : "solid");
    wireframe = mode;
    render_begin();
    draw_object(&object);
    EXPECT_EQ(projected_points[1].x, 256 + 2 * 768);
    EXPECT_EQ(projected_points[1].y, 256 - 2 * 1024);
    EXPECT_EQ(projected_points[2].x, 256);
    EXPECT_EQ(projected_points[2].y, 256 - 2 * 256);
    if (mode == 0) {
      EXPECT_EQ(projected_points[1].depth, 1);
    }
  }
}

TEST_F(ModelDraw, FarProjectionsAreHeldAndNothingOverflows) {
  const int far_left = m.point(2000000000, 0, 0);
  const int far_up = m.point(0, 2000000000, 0);
  const int far_down = m.point(-5, -2000000000, 0);
  m.polygon(17, {far_left, far_up, far_down});
  m.polygon(28, {far_down, far_up, far_left});
  SceneObject object = make_object({0, 0, 0.5}, turned_start());
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode ? "wireframe" : "solid");
    wireframe = mode;
    render_begin();
    clear_back_buffer();
    draw_object(&object);
    EXPECT_EQ(projected_points[far_left].x, 256 - 2 * 2000);
    EXPECT_EQ(projected_points[far_up].y, 256 - 2 * 2000);
    EXPECT_EQ(projected_points[far_down].y, 256 + 2 * 2000);
    render_flush();  // the drawing layer takes what the projection hands it
  }
}

TEST_F(ModelDraw, LargestLoadableModelFitsWithItsAxisEnds) {
  std::vector<ModelPoint> points(MODEL_LOADED_CAPACITY);  // apart, so a sanitizer sees overruns
  for (int i = 1; i < MODEL_LOADED_CAPACITY; ++i) points[i] = ModelPoint{i % 20, i / 20, 0};
  m.model.points = points.data();
  m.model.point_count = MODEL_LOADED_CAPACITY;
  m.polygon(17, {299, 298, 297});
  SceneObject object = object_at(500);
  for (int mode : {0, 1}) {
    wireframe = mode;
    render_begin();
    draw_object(&object);
    EXPECT_EQ(projected_points[300].x, 154);  // the x axis end
    EXPECT_EQ(projected_points[301].y, 154);  // the y axis end
    EXPECT_EQ(projected_points[302].x, 256);  // the z axis end
  }
  // A count beyond the table is drawn from the table alone.
  m.model.point_count = 400;
  for (int mode : {0, 1}) {
    wireframe = mode;
    render_begin();
    draw_object(&object);
  }
  m.model.points = m.points;
}

TEST_F(ModelDraw, WireframeCursorWrapsAsUnsigned) {
  for (int i = 1; i < 17; ++i) m.screen_point(20 + 28 * i, 300);
  struct Case {
    int in, out;
  };
  const Case cases[] = {{17, 1}, {0, 16}, {-1, 1}, {5, 5}, {16, 16}};
  wireframe = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    clear_back_buffer();
    point_cursor = c.in;
    SceneObject object = object_at(512);
    draw_object(&object);
    EXPECT_EQ(point_cursor, c.out);
    char want[64];
    std::snprintf(want, sizeof want, "Point: %d/16 [%d,%d,0]", c.out, m.points[c.out].x,
                  m.points[c.out].y);
    EXPECT_EQ(std::string(point_readout), want);
    for (int i = 1; i < 17; ++i)
      EXPECT_EQ(pixel(20 + 28 * i, 300), i == c.out ? 2 : 255) << "point " << i;
    EXPECT_EQ(render_count, 0);
  }
}

TEST_F(ModelDraw, WireframePointMoveShowsInTheSameFrame) {
  for (int i = 1; i < 17; ++i) m.point(i, 2 * i, 3 * i);
  wireframe = 1;
  point_cursor = 5;
  point_move_x = 1;
  point_move_z = -1;
  SceneObject object = object_at(512);
  draw_object(&object);
  EXPECT_EQ(m.points[5].x, 6);
  EXPECT_EQ(m.points[5].y, 10);
  EXPECT_EQ(m.points[5].z, 14);
  EXPECT_EQ(m.points[4].x, 4);
  EXPECT_EQ(std::string(point_readout), "Point: 5/16 [6,10,14]");
  EXPECT_EQ(point_move_x, 0);
  EXPECT_EQ(point_move_z, 0);
}

TEST_F(ModelDraw, WireframeOfAModelWithOnlyItsOrigin) {
  wireframe = 1;
  const int cursors[] = {1, 0, -1};
  for (int cursor : cursors) {
    point_cursor = cursor;
    point_move_x = 1;
    SceneObject object = object_at(512);
    draw_object(&object);
    EXPECT_EQ(point_cursor, 0);
    EXPECT_EQ(m.points[0].x, 0);  // the origin is never moved
    EXPECT_EQ(std::string(point_readout), "Point: 0/0 [0,0,0]");
  }
}

TEST_F(ModelDraw, WireframeOutlinesAreClosedFromThreeCorners) {
  // A U of eight corners, every edge horizontal or vertical, so each shows in plain 255.
  const int corners[8][2] = {{100, 100}, {160, 100}, {160, 160}, {140, 160},
                             {140, 120}, {120, 120}, {120, 160}, {100, 160}};
  int number[8];
  for (int k = 0; k < 8; ++k) number[k] = m.screen_point(corners[k][0], corners[k][1]);
  m.polygon(
      17, {number[0], number[1], number[2], number[3], number[4], number[5], number[6], number[7]});
  const int a = m.screen_point(300, 300), b = m.screen_point(360, 300);
  m.polygon(28, {a, b});
  const int lone = m.screen_point(400, 400);
  m.polygon(37, {lone});
  m.polygon(45, {});
  wireframe = 1;
  point_cursor = 1;
  SceneObject object = object_at(512);
  draw_object(&object);
  for (int k = 0; k < 8; ++k) {
    const int* p = corners[k];
    const int* q = corners[(k + 1) % 8];  // the eighth edge closes the U
    EXPECT_EQ(pixel((p[0] + q[0]) / 2, (p[1] + q[1]) / 2), 255) << "edge " << k + 1;
  }
  EXPECT_EQ(pixel(130, 140), 0);  // inside the U: outlines only
  EXPECT_EQ(pixel(330, 300), 255);
  EXPECT_EQ(pixel(405, 400), 0);  // a single corner is its disc and nothing more
  EXPECT_EQ(render_count, 0);
}

TEST_F(ModelDraw, AxesAreThreeLinesAndThreeLabelsInBothDrawings) {
  turned_away_triangle(17);
  show_axes = 1;
  SceneObject object = object_at(500);
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode ? "wireframe" : "solid");
    wireframe = mode;
    render_begin();
    clear_back_buffer();
    draw_object(&object);
    const std::vector<const RenderItem*> items = chain();
    ASSERT_EQ(items.size(), 3u);
    const int ends[3][2] = {{154, 256}, {256, 154}, {256, 256}};
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(items[k]->count, 2);
      EXPECT_EQ(items[k]->colour, 39);
      EXPECT_EQ(items[k]->depth, 0);
      EXPECT_EQ(items[k]->points[0], 256);
      EXPECT_EQ(items[k]->points[1], 256);
      EXPECT_EQ(items[k]->points[2], ends[k][0]);
      EXPECT_EQ(items[k]->points[3], ends[k][1]);
      EXPECT_NE(pixel(ends[k][0] + 3, ends[k][1]), 0) << "label " << k;  // its cell is painted
    }
  }
  // Solid drawing of a model without polygons draws nothing at all, axes included.
  m.model.polygon_count = 0;
  wireframe = 0;
  render_begin();
  draw_object(&object);
  EXPECT_EQ(render_count, 0);
}

}  // namespace
