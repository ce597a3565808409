// The 32 built-in models: every row of the model table, model 5 to the letter, the names,
// attributes and colours, and the shapes (closed solids wound outwards, flat convex faces).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "model/model.h"

namespace {

struct Row {
  int number, points, polygons, selectable, max_speed;
  int two_corner;    // polygons of exactly two corners
  int largest;       // > 0: the largest corner count; < 0: every polygon has -largest; 0: any
  int empty_at_end;  // empty polygons of colour 0 closing the table
  int unused_first, unused_last;  // points that belong to no polygon (0, 0: none)
  int closed;  // the first `closed` polygons form closed solids; those after them are open
               // parts (lines, fins, panels, empty polygons)
};

// number, points, polygons, selectable, max_speed, two_corner, largest, empty_at_end,
// unused_first, unused_last, closed
const Row ROWS[] = {
    {1, 17, 15, 250, 0, 0, 4, 0, 0, 0, 15},     {2, 25, 13, 250, 0, 0, 5, 0, 0, 0, 7},
    {3, 19, 18, 40, 50, 1, 4, 0, 0, 0, 17},     {4, 13, 14, 40, 0, 6, 3, 0, 0, 0, 8},
    {5, 5, 4, 30, 8, 0, -3, 0, 0, 0, 4},        {6, 5, 2, 50, 16, 0, -4, 0, 0, 0, 0},
    {7, 11, 7, 75, 15, 0, 5, 0, 0, 0, 7},       {8, 8, 10, 100, 30, 0, -3, 0, 0, 0, 10},
    {9, 10, 17, 60, 30, 0, 0, 3, 0, 0, 14},     {10, 5, 4, 60, 10, 0, -3, 0, 0, 0, 4},
    {11, 10, 14, 150, 30, 0, -3, 0, 0, 0, 14},  {12, 20, 16, 100, 8, 0, 4, 0, 0, 0, 16},
    {13, 11, 8, 150, 23, 0, 6, 0, 0, 0, 8},     {14, 19, 14, 75, 24, 0, 6, 0, 0, 0, 14},
    {15, 18, 12, 150, 36, 0, 6, 0, 17, 17, 12}, {16, 16, 10, 100, 32, 0, 4, 0, 0, 0, 6},
    {17, 11, 8, 100, 37, 0, 4, 0, 0, 0, 6},     {18, 26, 11, 125, 30, 0, 4, 0, 0, 0, 6},
    {19, 15, 12, 150, 25, 2, 4, 0, 0, 0, 10},   {20, 18, 14, 150, 30, 4, 3, 0, 0, 0, 10},
    {21, 13, 14, 100, 30, 2, 0, 3, 0, 0, 9},    {22, 20, 15, 150, 40, 2, 5, 0, 0, 0, 13},
    {23, 12, 12, 150, 26, 2, 4, 0, 0, 0, 10},   {24, 29, 19, 250, 28, 2, 7, 0, 0, 0, 15},
    {25, 20, 12, 100, 40, 0, 4, 0, 16, 19, 11}, {26, 25, 17, 100, 10, 0, 7, 0, 0, 0, 15},
    {27, 12, 13, 150, 20, 0, 4, 0, 0, 0, 13},   {28, 14, 13, 150, 24, 0, 6, 0, 0, 0, 13},
    {29, 16, 12, 150, 14, 0, 5, 0, 0, 0, 12},   {30, 20, 13, 150, 30, 0, 5, 0, 0, 0, 12},
    {31, 21, 16, 150, 39, 2, 4, 0, 0, 0, 12},   {32, 11, 7, 100, 30, 0, 5, 0, 0, 0, 7},
};

int corner_count(const ModelPolygon& polygon) {
  int n = 0;
  while (n < MODEL_MAX_CORNERS && polygon.corners[n] != 0) n++;
  return n;
}

struct Vec {
  int64_t x, y, z;
};

Vec point_of(const Model* model, int number) {
  const ModelPoint& p = model->points[number];
  return {p.x, p.y, p.z};
}

Vec minus(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

Vec cross(Vec a, Vec b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

int64_t dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// (P2 - P1) x (P3 - P1) of a polygon's first three corners: the side it is seen from.
Vec face_normal(const Model* model, const ModelPolygon& polygon) {
  const Vec p1 = point_of(model, polygon.corners[0]);
  return cross(minus(point_of(model, polygon.corners[1]), p1),
               minus(point_of(model, polygon.corners[2]), p1));
}

int shares_edge(const ModelPolygon& a, const ModelPolygon& b) {
  const int na = corner_count(a), nb = corner_count(b);
  for (int i = 0; i < na; i++) {
    for (int j = 0; j < nb; j++) {
      const int a0 = a.corners[i], a1 = a.corners[(i + 1) % na];
      const int b0 = b.corners[j], b1 = b.corners[(j + 1) % nb];
      if ((a0 == b0 && a1 == b1) || (a0 == b1 && a1 == b0)) return 1;
    }
  }
  return 0;
}

// How often the directed edge from -> to runs along the polygons of one solid.
int edge_uses(const Model* model, const int* solid, int faces, int from, int to) {
  int uses = 0;
  for (int f = 0; f < faces; f++) {
    const ModelPolygon& polygon = model->polygons[solid[f]];
    const int n = corner_count(polygon);
    for (int k = 0; k < n; k++) {
      if (polygon.corners[k] == from && polygon.corners[(k + 1) % n] == to) uses++;
    }
  }
  return uses;
}

TEST(BuiltinModels, EveryRowAsTabled) {
  for (int entry = MODEL_BUILTIN_COUNT; entry < MODEL_TABLE_SIZE; entry++) {
    EXPECT_EQ(model_table[entry], nullptr) << entry;
  }
  for (const Row& row : ROWS) {
    SCOPED_TRACE(testing::Message() << "model " << row.number);
    const Model* model = model_table[row.number - 1];
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->point_count, row.points);
    ASSERT_EQ(model->polygon_count, row.polygons);
    EXPECT_EQ(model->attributes[MODEL_SELECTABLE], row.selectable);
    EXPECT_EQ(model->attributes[MODEL_MAX_SPEED], row.max_speed);
    const ModelPoint& origin = model->points[0];
    EXPECT_TRUE(origin.x == 0 && origin.y == 0 && origin.z == 0);
    const ModelPoint& first = model->points[1];
    EXPECT_FALSE(first.x == 0 && first.y == 0 && first.z == 0);

    int used[MODEL_LOADED_CAPACITY] = {};
    int two_corner = 0, largest = 0, smallest = MODEL_MAX_CORNERS, empty = 0;
    for (int i = 0; i < model->polygon_count; i++) {
      const ModelPolygon& polygon = model->polygons[i];
      const int n = corner_count(polygon);
      for (int k = 0; k < MODEL_MAX_CORNERS; k++) {
        const int corner = polygon.corners[k];
        if (k >= n) {
          EXPECT_EQ(corner, 0) << "polygon " << i + 1 << ": a corner after the first 0";
        } else if (corner >= 1 && corner < model->point_count) {
          used[corner] = 1;
        } else {
          ADD_FAILURE() << "polygon " << i + 1 << " names point " << corner;
        }
      }
      if (n == 0) {
        empty++;
        EXPECT_GE(i, model->polygon_count - row.empty_at_end) << "empty polygon " << i + 1;
        EXPECT_EQ(polygon.colour, 0) << "empty polygon " << i + 1;
        continue;
      }
      if (n == 2) two_corner++;
      if (n > largest) largest = n;
      if (n < smallest) smallest = n;
    }
    EXPECT_EQ(empty, row.empty_at_end);
    EXPECT_EQ(two_corner, row.two_corner);
    if (row.largest > 0) {
      EXPECT_EQ(largest, row.largest);
    } else if (row.largest < 0) {
      EXPECT_TRUE(smallest == -row.largest && largest == -row.largest);
    }
    for (int p = 1; p < model->point_count; p++) {
      const int spare = p >= row.unused_first && p <= row.unused_last;
      EXPECT_EQ(used[p], !spare) << "point " << p;
    }
  }
}

TEST(BuiltinModels, ModelFiveAsGiven) {
  const Model* model = model_table[4];
  const ModelPoint points[] = {{0, 0, 0}, {-7, 0, 36}, {-7, -14, -12}, {-7, 14, -12}, {21, 0, 0}};
  const ModelPolygon polygons[] = {
      {49, {4, 2, 3}}, {28, {1, 4, 3}}, {1, {1, 2, 4}}, {71, {1, 3, 2}}};
  int32_t attributes[MODEL_ATTRIBUTE_COUNT] = {5, 30, 0, 17, 8};
  attributes[27] = 2;
  ASSERT_EQ(model->point_count, 5);
  ASSERT_EQ(model->polygon_count, 4);
  EXPECT_EQ(std::memcmp(model->points, points, sizeof points), 0);
  EXPECT_EQ(std::memcmp(model->polygons, polygons, sizeof polygons), 0);
  EXPECT_EQ(std::memcmp(model->attributes, attributes, sizeof attributes), 0);
}

TEST(BuiltinModels, NamesAttributesAndColoursInTheirRanges) {
  const int named[] = {0,  1,  2,   4,   17,  28,  37,  39,  45,  46, 49,
                       71, 86, 133, 183, 234, 235, 237, 242, 248, 255};
  for (int m = 0; m < MODEL_BUILTIN_COUNT; m++) {
    const Model* model = model_table[m];
    SCOPED_TRACE(testing::Message() << "model " << m + 1 << " " << model->name);
    const size_t length = strnlen(model->name, MODEL_NAME_SIZE);
    EXPECT_TRUE(length >= 3 && length <= 22) << length;
    for (int other = 0; other < m; other++) {
      EXPECT_NE(std::strncmp(model->name, model_table[other]->name, MODEL_NAME_SIZE), 0);
    }

    const int32_t* a = model->attributes;
    EXPECT_TRUE(a[0] == 0 || a[0] == 4 || a[0] == 5) << a[0];
    EXPECT_TRUE(a[3] >= 16 && a[3] <= 252) << a[3];
    EXPECT_TRUE(a[5] >= 0 && a[5] <= 55) << a[5];
    EXPECT_TRUE(a[7] == -1 || a[7] == 0 || a[7] == 3 || a[7] == 10 || a[7] == 11) << a[7];
    EXPECT_TRUE(a[8] >= -1 && a[8] <= 1) << a[8];
    EXPECT_TRUE(a[9] == 0 || a[9] == 1 || a[9] == 3) << a[9];
    EXPECT_TRUE(a[10] == 0 || a[10] == 3) << a[10];
    EXPECT_TRUE(a[27] >= 0 && a[27] <= 10) << a[27];
    EXPECT_TRUE(a[28] == 0 || a[28] == 8 || a[28] == 10 || a[28] == 12 || a[28] == 15 ||
                a[28] == 21)
        << a[28];
    EXPECT_TRUE(a[29] >= 0 && a[29] <= 31) << a[29];
    EXPECT_TRUE(a[30] >= 0 && a[30] <= 8) << a[30];
    EXPECT_TRUE(a[31] == 0 || a[31] == 4 || a[31] == 8 || a[31] == 132) << a[31];
    for (int k : {2, 6}) EXPECT_EQ(a[k], 0) << "attribute " << k;
    for (int k = 11; k <= 26; k++) EXPECT_EQ(a[k], 0) << "attribute " << k;

    for (int i = 0; i < model->polygon_count; i++) {
      const int colour = model->polygons[i].colour;
      int is_named = 0;
      for (int c : named) is_named |= colour == c;
      EXPECT_TRUE(is_named) << "polygon " << i + 1 << " colour " << colour;
      // Colour 0 is the background: a face in it would be a hole.
      if (corner_count(model->polygons[i]) > 0) {
        EXPECT_NE(colour, 0) << "polygon " << i + 1;
      }
    }
  }
}

TEST(BuiltinModels, ModelOneHasRoomForALoadedModel) {
  // Past its own 17 points and 15 polygons the tables stay zero up to their capacity; a
  // shorter table shows up in the sanitizer build as a read past its end.
  const Model* model = model_table[0];
  for (int i = model->point_count; i < MODEL_LOADED_CAPACITY; i++) {
    const ModelPoint& p = model->points[i];
    EXPECT_TRUE(p.x == 0 && p.y == 0 && p.z == 0) << i;
  }
  for (int i = model->polygon_count; i < MODEL_LOADED_CAPACITY; i++) {
    EXPECT_EQ(model->polygons[i].colour, 0) << i;
    EXPECT_EQ(model->polygons[i].corners[0], 0) << i;
  }
}

TEST(BuiltinModels, FacesAreFlatAndConvex) {
  for (int m = 0; m < MODEL_BUILTIN_COUNT; m++) {
    const Model* model = model_table[m];
    for (int i = 0; i < model->polygon_count; i++) {
      const ModelPolygon& polygon = model->polygons[i];
      const int n = corner_count(polygon);
      if (n < 3) continue;
      const Vec normal = face_normal(model, polygon);
      const Vec p1 = point_of(model, polygon.corners[0]);
      for (int k = 0; k < n; k++) {
        const Vec a = point_of(model, polygon.corners[k]);
        const Vec b = point_of(model, polygon.corners[(k + 1) % n]);
        const Vec c = point_of(model, polygon.corners[(k + 2) % n]);
        EXPECT_EQ(dot(normal, minus(a, p1)), 0) << "model " << m + 1 << " polygon " << i + 1;
        // Every corner turns the same way: a convex face with no straight-through corner.
        EXPECT_GT(dot(normal, cross(minus(b, a), minus(c, b))), 0)
            << "model " << m + 1 << " polygon " << i + 1 << " corner " << k + 2;
      }
    }
  }
}

// A closed solid is a set of the leading polygons joined by shared edges. Each is checked
// to be closed and consistently wound (every edge runs once each way), and convex and wound
// outwards: every point of the solid lies behind the plane of each of its faces as the
// face's normal (P2 - P1) x (P3 - P1) sees it, and some point strictly behind.
TEST(BuiltinModels, ClosedSolidsAreWoundOutwards) {
  for (const Row& row : ROWS) {
    const Model* model = model_table[row.number - 1];
    int solid_of[MODEL_LOADED_CAPACITY];
    for (int i = 0; i < row.closed; i++) solid_of[i] = i;
    // Join polygons sharing an edge until nothing changes: each solid is named by its
    // lowest polygon index.
    for (int changed = 1; changed;) {
      changed = 0;
      for (int i = 0; i < row.closed; i++) {
        for (int j = i + 1; j < row.closed; j++) {
          if (solid_of[i] != solid_of[j] && shares_edge(model->polygons[i], model->polygons[j])) {
            const int low = solid_of[i] < solid_of[j] ? solid_of[i] : solid_of[j];
            solid_of[i] = solid_of[j] = low;
            changed = 1;
          }
        }
      }
    }
    for (int s = 0; s < row.closed; s++) {
      if (solid_of[s] != s) continue;
      SCOPED_TRACE(testing::Message() << "model " << row.number << " solid of polygon " << s + 1);
      int solid[MODEL_LOADED_CAPACITY], faces = 0;
      int in_solid[MODEL_LOADED_CAPACITY] = {};
      for (int i = 0; i < row.closed; i++) {
        if (solid_of[i] != s) continue;
        solid[faces++] = i;
        for (int k = 0; k < corner_count(model->polygons[i]); k++) {
          in_solid[model->polygons[i].corners[k]] = 1;
        }
      }
      EXPECT_GE(faces, 4);
      for (int f = 0; f < faces; f++) {
        const ModelPolygon& polygon = model->polygons[solid[f]];
        const int n = corner_count(polygon);
        for (int k = 0; k < n; k++) {
          const int from = polygon.corners[k], to = polygon.corners[(k + 1) % n];
          EXPECT_EQ(edge_uses(model, solid, faces, from, to), 1)
              << "edge " << from << "-" << to << " of polygon " << solid[f] + 1;
          EXPECT_EQ(edge_uses(model, solid, faces, to, from), 1)
              << "edge " << to << "-" << from << " of polygon " << solid[f] + 1;
        }
        const Vec normal = face_normal(model, polygon);
        const Vec p1 = point_of(model, polygon.corners[0]);
        int behind = 0;
        for (int p = 1; p < model->point_count; p++) {
          if (!in_solid[p]) continue;
          const int64_t side = dot(normal, minus(point_of(model, p), p1));
          EXPECT_LE(side, 0) << "point " << p << " lies outside polygon " << solid[f] + 1;
          if (side < 0) behind++;
        }
        EXPECT_GT(behind, 0) << "polygon " << solid[f] + 1 << " of a flat solid";
      }
    }
  }
}

TEST(BuiltinModels, StayInViewWhileTurningAtDepthFiveHundred) {
  // Turned by an angle a off the line of sight, a point r from the model's origin lies
  // X = r sin(a) * 256 / (500 - r cos(a)) from the centre, at most where cos(a) = r / 500;
  // up to r = 220, 2X stays inside the 254 pixels from the centre to the border.
  for (int m = 0; m < MODEL_BUILTIN_COUNT; m++) {
    const Model* model = model_table[m];
    for (int p = 0; p < model->point_count; p++) {
      const Vec q = point_of(model, p);
      EXPECT_LE(dot(q, q), 220 * 220) << "model " << m + 1 << " point " << p;
    }
  }
}

}  // namespace
