// The import's fitting: the weld, the palette colours and the baked light, the join into
// convex polygons, and whole meshes of thousands of triangles brought within the limits.

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cmath>
#include <set>
#include <string>

#include "import.h"
#include "mesh_fixtures.h"
#include "palette_design.h"

namespace {

const ImportOptions SHADED = {IMPORT_UP_FORMAT, 0, 0};
const ImportOptions FLAT = {IMPORT_UP_FORMAT, 0, 1};
const ImportColour WHITE = {1, 1, 1};
// Towards the baked light in the model's own axes: upper left in front of the viewer, who sees
// the model turned half round the y axis.
const Vector3 LIGHT = {1 / std::sqrt(3.0), 1 / std::sqrt(3.0), 1 / std::sqrt(3.0)};

Vector3 minus(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vector3 cross(const Vector3& u, const Vector3& v) {
  return {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
}

// The screen's brightness of a palette entry (relative luminance of its 6-bit components).
double luminance(int entry) {
  static RGB palette[256];
  static int ready = 0;
  if (!ready) palette_design(palette), ready = 1;
  auto linear = [](int six) {
    const double c = six / 63.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(palette[entry].r) + 0.7152 * linear(palette[entry].g) +
         0.0722 * linear(palette[entry].b);
}

Vector3 polygon_normal(const ImportMesh& mesh, const ImportPolygon& polygon) {
  Vector3 n{0, 0, 0};  // Newell's sum
  for (int k = 0; k < polygon.corner_count; k++) {
    const Vector3& a = mesh.points[polygon.corner[k]];
    const Vector3& b = mesh.points[polygon.corner[(k + 1) % polygon.corner_count]];
    n.x += (a.y - b.y) * (a.z + b.z);
    n.y += (a.z - b.z) * (a.x + b.x);
    n.z += (a.x - b.x) * (a.y + b.y);
  }
  return normalise(n);
}

Vector3 polygon_centre(const ImportMesh& mesh, const ImportPolygon& polygon) {
  Vector3 c{0, 0, 0};
  for (int k = 0; k < polygon.corner_count; k++) {
    const Vector3& p = mesh.points[polygon.corner[k]];
    c = {c.x + p.x / polygon.corner_count, c.y + p.y / polygon.corner_count,
         c.z + p.z / polygon.corner_count};
  }
  return c;
}

int used_points(const ImportMesh& mesh) {
  std::set<int> used;
  for (const ImportPolygon& polygon : mesh.polygons)
    for (int k = 0; k < polygon.corner_count; k++) used.insert(polygon.corner[k]);
  return (int)used.size();
}

// Every polygon has 3 to 8 distinct corners, all in one plane, turning the same way (convex,
// no straight corner) about the normal that its corners' order gives.
void expect_convex_and_planar(const ImportMesh& mesh, double size) {
  for (size_t j = 0; j < mesh.polygons.size(); j++) {
    const ImportPolygon& polygon = mesh.polygons[j];
    const int n = polygon.corner_count;
    ASSERT_GE(n, 3) << "polygon " << j;
    ASSERT_LE(n, MODEL_MAX_CORNERS) << "polygon " << j;
    EXPECT_EQ(std::set<int>(polygon.corner, polygon.corner + n).size(), (size_t)n) << j;
    const Vector3 normal = polygon_normal(mesh, polygon);
    const Vector3 centre = polygon_centre(mesh, polygon);
    for (int k = 0; k < n; k++) {
      const Vector3& a = mesh.points[polygon.corner[k]];
      const Vector3& b = mesh.points[polygon.corner[(k + 1) % n]];
      const Vector3& c = mesh.points[polygon.corner[(k + 2) % n]];
      EXPECT_LT(std::fabs(dot_product(minus(a, centre), normal)), 1e-3 * size)
          << "polygon " << j << " corner " << k << " off its plane";
      EXPECT_GT(dot_product(cross(minus(b, a), minus(c, b)), normal), 0)
          << "polygon " << j << " not convex at corner " << (k + 1) % n;
    }
  }
}

// ----------------------------------------------------------------------------------------
// Weld
// ----------------------------------------------------------------------------------------
TEST(ImportWeld, JoinsPositionsAndDropsWhatHasNoArea) {
  ImportMesh mesh{};
  mesh.points = {{0, 0, 0},        {1, 0, 0}, {1, 1, 0}, {0, 0, 0},  // the same as point 0
                 {1, 1e-8 + 1, 0},             // within a millionth of the size of point 2
                 {0, 1, 0},        {5, 5, 5},  // used by no triangle
                 {0.5, 0, 0},                  // on the line from point 0 to point 1
                 {1, 1.00002, 0}};             // beyond the reach: a point of its own
  mesh.triangles = {{{0, 1, 2}, WHITE}, {{3, 4, 5}, WHITE}, {{0, 7, 1}, WHITE},  // no area
                    {{1, 2, 0}, WHITE},  // the first again, from another corner
                    {{0, 2, 1}, WHITE},  // the first's back: kept
                    {{2, 8, 5}, WHITE}};
  import_weld(&mesh);
  ASSERT_EQ(mesh.points.size(), 5u);
  ASSERT_EQ(mesh.triangles.size(), 4u);
  auto at = [&](int triangle, int corner) {
    return mesh.points[mesh.triangles[triangle].corner[corner]];
  };
  EXPECT_EQ(at(1, 0).x, 0);
  EXPECT_EQ(at(1, 1).y, 1);  // point 2 kept, the near one joined to it
  EXPECT_EQ(mesh.triangles[1].corner[1], mesh.triangles[0].corner[2]);
  EXPECT_EQ(mesh.triangles[2].corner[1], mesh.triangles[0].corner[2]);  // the back, wound back
  EXPECT_EQ(at(3, 1).y, 1.00002);
}

// ----------------------------------------------------------------------------------------
// Colours
// ----------------------------------------------------------------------------------------
TEST(ImportColour, NearestEntries) {
  struct Case {
    ImportColour colour;
    int entry;
  };
  const Case cases[] = {{{1, 0, 0}, 49}, {{1, 1, 1}, 255}, {{1, 200 / 255.0, 0}, 39}};
  for (const Case& c : cases) EXPECT_EQ(import_nearest_colour(c.colour), c.entry);
  const int grey = import_nearest_colour({0.5, 0.5, 0.5});
  EXPECT_GE(grey, 232);
  EXPECT_LE(grey, 254);
}

TEST(ImportColour, NeverTheBackgroundNorTheHighlight) {
  std::set<int> seen;
  for (int r = 0; r <= 8; r++)
    for (int g = 0; g <= 8; g++)
      for (int b = 0; b <= 8; b++) seen.insert(import_nearest_colour({r / 8.0, g / 8.0, b / 8.0}));
  // 0, 232 and 235 show the background's black; 11 (and 121, one step from it) the cyan of
  // the selected polygon; 242 repeats 255.
  for (int reserved : {0, 232, 235, 11, 121, 242}) EXPECT_EQ(seen.count(reserved), 0u) << reserved;
  EXPECT_GT(seen.size(), 100u);
}

// ----------------------------------------------------------------------------------------
// Join
// ----------------------------------------------------------------------------------------
// A flat fan of triangles around a middle point, in the plane z = 0, facing +z.
ImportMesh fan(int sides) {
  ImportMesh mesh{};
  mesh.points.push_back({0, 0, 0});
  for (int k = 0; k < sides; k++)
    mesh.points.push_back({std::cos(2 * M_PI * k / sides), std::sin(2 * M_PI * k / sides), 0});
  for (int k = 0; k < sides; k++)
    mesh.triangles.push_back({{0, 1 + k, 1 + (k + 1) % sides}, WHITE});
  return mesh;
}

TEST(ImportJoin, FansBecomeConvexPolygonsOfAtMostEightCorners) {
  struct Case {
    int sides;
    int polygons;
  };
  // Six around the middle close into one hexagon without it; twelve need two pieces.
  for (const Case& c : {Case{6, 1}, Case{8, 1}, Case{12, 2}}) {
    ImportMesh mesh = fan(c.sides);
    import_join(&mesh, std::vector<int>(mesh.triangles.size(), 255));
    EXPECT_EQ((int)mesh.polygons.size(), c.polygons) << c.sides;
    expect_convex_and_planar(mesh, 2);
    for (const ImportPolygon& polygon : mesh.polygons)
      EXPECT_GT(polygon_normal(mesh, polygon).z, 0.99) << "wound as the triangles";
  }
}

TEST(ImportJoin, ColoursAndFoldsStayApart) {
  ImportMesh mesh = fan(6);
  std::vector<int> entries(6, 255);
  entries[0] = entries[1] = entries[2] = 49;  // half red, half white
  import_join(&mesh, entries);
  EXPECT_EQ(mesh.polygons.size(), 2u);
  // A fold: one triangle lifted out of the plane by a tenth of a degree too much.
  mesh = fan(4);
  mesh.points[1].z = std::tan(0.6 * M_PI / 180);
  import_join(&mesh, std::vector<int>(4, 255));
  EXPECT_GE(mesh.polygons.size(), 2u);
}

// ----------------------------------------------------------------------------------------
// Whole meshes
// ----------------------------------------------------------------------------------------
const std::vector<std::array<int, 3>> L_CELLS = {
    {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {0, 2, 0}};

struct FitCase {
  const char* name;
  ImportMesh (*make)();
  int (*outside)(const Vector3& p);  // 1 where p lies outside the source's solid
  double size;
};

int outside_sphere(const Vector3& p) { return dot_product(p, p) > 1; }
int outside_cube(const Vector3& p) {
  return p.x < 0 || p.y < 0 || p.z < 0 || p.x > 1 || p.y > 1 || p.z > 1;
}
int outside_l(const Vector3& p) {
  for (const std::array<int, 3>& c : L_CELLS)
    if (p.x >= c[0] && p.x <= c[0] + 1 && p.y >= c[1] && p.y <= c[1] + 1 && p.z >= c[2] &&
        p.z <= c[2] + 1)
      return 0;
  return 1;
}

const FitCase FIT_CASES[] = {
    {"sphere of 3968 triangles", [] { return mesh_sphere(64, 32, 1, WHITE); }, outside_sphere, 2},
    {"cube of 4800 triangles",
     [] {
       return mesh_voxels({{0, 0, 0}}, 20);
     },
     outside_cube, 1},
    {"L of 2816 triangles", [] { return mesh_voxels(L_CELLS, 8); }, outside_l, 3},
    {"sphere of 199000 triangles", [] { return mesh_sphere(500, 200, 1, WHITE); }, outside_sphere,
     2},
};

class ImportFitMeshes : public ::testing::TestWithParam<FitCase> {};

TEST_P(ImportFitMeshes, FitsKeepsItsOutlineAndFacesOut) {
  const FitCase& c = GetParam();
  ImportMesh mesh = c.make();
  import_weld(&mesh);
  const ImportMesh source = mesh;
  char why[IMPORT_WHY_SIZE] = "";
  ASSERT_EQ(import_fit(&mesh, &SHADED, why), 0) << why;
  EXPECT_LE((int)mesh.polygons.size(), IMPORT_MAX_POLYGONS);
  EXPECT_LE((int)mesh.points.size(), IMPORT_MAX_POINTS);
  EXPECT_EQ(used_points(mesh), (int)mesh.points.size()) << "only used points remain";
  EXPECT_TRUE(mesh.triangles.empty());
  expect_convex_and_planar(mesh, c.size);
  for (const ImportPolygon& polygon : mesh.polygons) {
    // A step out along the front's normal leaves the solid; a step in enters it. The step
    // is longer than a 300-face sphere's faces lie inside the round one.
    const Vector3 middle = polygon_centre(mesh, polygon), n = polygon_normal(mesh, polygon);
    const double step = 0.05 * c.size;
    EXPECT_TRUE(c.outside({middle.x + n.x * step, middle.y + n.y * step, middle.z + n.z * step}));
    EXPECT_FALSE(c.outside({middle.x - n.x * step, middle.y - n.y * step, middle.z - n.z * step}));
  }
  EXPECT_GT(mesh_silhouette_overlap(source, mesh), 0.93);
}

INSTANTIATE_TEST_SUITE_P(Generated, ImportFitMeshes, ::testing::ValuesIn(FIT_CASES),
                         [](const ::testing::TestParamInfo<FitCase>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p; p++)
                             if (std::isalnum((unsigned char)*p)) name += *p;
                           return name;
                         });

TEST(ImportFit, KeepingTheFirstTrianglesFailsTheOutline) {
  // What the plain cut does: the first 300 triangles of a sphere are its top.
  ImportMesh source = mesh_sphere(64, 32, 1, WHITE);
  ImportMesh cut = source;
  cut.triangles.resize(IMPORT_MAX_POLYGONS);
  EXPECT_LT(mesh_silhouette_overlap(source, cut), 0.6);
}

TEST(ImportFit, ManySmallPartsKeepMostOfThem) {
  // A hundred cubes apart: each keeps its topology under the error-bounded simplifier, and
  // all of them vanish at one error; searching by count keeps as many as fit.
  std::vector<std::array<int, 3>> cells;
  for (int x = 0; x < 20; x += 2)
    for (int y = 0; y < 20; y += 2) cells.push_back({x, y, 0});
  ImportMesh mesh = mesh_voxels(cells, 1);
  import_weld(&mesh);
  const ImportMesh source = mesh;
  char why[IMPORT_WHY_SIZE] = "";
  ASSERT_EQ(import_fit(&mesh, &SHADED, why), 0) << why;
  EXPECT_LE((int)mesh.points.size(), IMPORT_MAX_POINTS);
  EXPECT_GT(mesh.polygons.size(), 200u);
  EXPECT_GT(mesh_silhouette_overlap(source, mesh), 0.75);
}

TEST(ImportFit, TessellatedCubeBecomesSixSquares) {
  ImportMesh mesh = mesh_voxels({{0, 0, 0}}, 20);
  import_weld(&mesh);
  char why[IMPORT_WHY_SIZE] = "";
  ASSERT_EQ(import_fit(&mesh, &FLAT, why), 0) << why;
  EXPECT_EQ(mesh.polygons.size(), 6u);
  EXPECT_EQ(mesh.points.size(), 8u);
  for (const ImportPolygon& polygon : mesh.polygons) EXPECT_EQ(polygon.corner_count, 4);
}

TEST(ImportFit, LShapeKeepsItsArmsOnTheirSides) {
  ImportMesh mesh = mesh_voxels(L_CELLS, 8);
  import_weld(&mesh);
  char why[IMPORT_WHY_SIZE] = "";
  ASSERT_EQ(import_fit(&mesh, &SHADED, why), 0) << why;
  // The long arm along +x lies low (y up to 1), the one along +y at the left (x up to 1).
  double far_x = 0, far_y = 0;
  for (const Vector3& p : mesh.points) {
    if (p.x > 1.5) {
      EXPECT_LE(p.y, 1 + 1e-9) << p.x;
    }
    if (p.y > 1.5) {
      EXPECT_LE(p.x, 1 + 1e-9) << p.y;
    }
    far_x = std::max(far_x, p.x);
    far_y = std::max(far_y, p.y);
  }
  EXPECT_EQ(far_x, 3);
  EXPECT_EQ(far_y, 3);
}

TEST(ImportFit, TwoColoursStayOnTheirSides) {
  // Red above the middle, blue below, through a simplification of 3968 triangles.
  ImportMesh mesh = mesh_sphere(64, 32, 1, WHITE);
  for (ImportTriangle& t : mesh.triangles) {
    const double y =
        mesh.points[t.corner[0]].y + mesh.points[t.corner[1]].y + mesh.points[t.corner[2]].y;
    t.colour = y > 0 ? ImportColour{1, 0, 0} : ImportColour{0, 0, 1};
  }
  import_weld(&mesh);
  const int red = import_nearest_colour({1, 0, 0}), blue = import_nearest_colour({0, 0, 1});
  char why[IMPORT_WHY_SIZE] = "";
  ASSERT_EQ(import_fit(&mesh, &FLAT, why), 0) << why;
  int reds = 0, blues = 0;
  for (const ImportPolygon& polygon : mesh.polygons) {
    const double y = polygon_centre(mesh, polygon).y;
    if (y > 0.15) {
      EXPECT_EQ(polygon.colour, red) << y;
    }
    if (y < -0.15) {
      EXPECT_EQ(polygon.colour, blue) << y;
    }
    reds += polygon.colour == red;
    blues += polygon.colour == blue;
  }
  EXPECT_EQ(reds + blues, (int)mesh.polygons.size());
  EXPECT_GT(reds, 50);
  EXPECT_GT(blues, 50);
}

TEST(ImportFit, ShadingShowsTheFormAndFlatGivesOneColour) {
  for (const ImportOptions* options : {&SHADED, &FLAT}) {
    ImportMesh mesh = mesh_sphere(64, 32, 1, {0.8, 0.1, 0.1});
    import_weld(&mesh);
    char why[IMPORT_WHY_SIZE] = "";
    ASSERT_EQ(import_fit(&mesh, options, why), 0) << why;
    std::set<int> colours;
    const ImportPolygon* lit = nullptr;  // the face most squarely towards the light
    double squarest = -2, brightest = 0;
    for (const ImportPolygon& polygon : mesh.polygons) {
      colours.insert(polygon.colour);
      brightest = std::max(brightest, luminance(polygon.colour));
      const double facing = dot_product(polygon_normal(mesh, polygon), LIGHT);
      if (facing > squarest) squarest = facing, lit = &polygon;
    }
    if (options->flat) {
      EXPECT_EQ(colours, std::set<int>{import_nearest_colour({0.8, 0.1, 0.1})});
      continue;
    }
    EXPECT_GE(colours.size(), 3u);
    EXPECT_EQ(luminance(lit->colour), brightest);
    EXPECT_EQ(lit->colour, import_nearest_colour({0.8, 0.1, 0.1})) << "full light: its own colour";
  }
}

TEST(ImportFit, SmallModelIsOnlyJoined) {
  ImportMesh mesh = mesh_voxels({{0, 0, 0}}, 1);
  import_weld(&mesh);
  char why[IMPORT_WHY_SIZE] = "";
  ASSERT_EQ(import_fit(&mesh, &SHADED, why), 0) << why;
  ASSERT_EQ(mesh.polygons.size(), 6u);
  // The light comes from +x, +y and +z alike: those three faces share one shade, the other
  // three, turned from it, a darker one.
  std::set<int> lit, dark;
  for (const ImportPolygon& polygon : mesh.polygons)
    (dot_product(polygon_normal(mesh, polygon), LIGHT) > 0 ? lit : dark).insert(polygon.colour);
  ASSERT_EQ(lit.size(), 1u);
  ASSERT_EQ(dark.size(), 1u);
  EXPECT_GT(luminance(*lit.begin()), luminance(*dark.begin()));
}

TEST(ImportFit, NothingToFit) {
  ImportMesh mesh{};
  mesh.points = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  mesh.triangles = {{{0, 1, 2}, WHITE}, {{0, 1, 7}, WHITE}};  // a line; a corner of no point
  char why[IMPORT_WHY_SIZE] = "";
  import_weld(&mesh);
  EXPECT_EQ(import_fit(&mesh, &SHADED, why), -1);
  EXPECT_STRNE(why, "");
}

}  // namespace
