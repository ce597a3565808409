// The import's reading side: the turn into the viewer's frame, colours from materials and
// textures, the forgiving 3D Studio ASCII reader and concave faces.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "headless.h"
#include "import.h"
#include "import_test_support.h"
#include "palette_design.h"

namespace {

const ImportOptions kDefault = {IMPORT_UP_FORMAT, 0, 0};

struct TurnCase {
  const char* label;
  std::string file;  // name under the scratch directory
  std::string bytes;
  ImportOptions options;
  double arm_x;  // x of the long arm's end in the viewer's frame
};

std::ostream& operator<<(std::ostream& os, const TurnCase& c) { return os << c.label; }

class ImportTurn : public ::testing::TestWithParam<TurnCase> {};

// The long arm drawn at +x in its source lands at negative x (the screen's right, since the
// viewer shows model +x on the left), up stays up, the front camera's side faces the viewer
// (+z), and every triangle still faces out.
TEST_P(ImportTurn, LongArmOnTheSourcesSideAndFacesOut) {
  const TurnCase& c = GetParam();
  const std::string dir = scratch_directory("import_turn");
  const std::string path = dir + "/" + c.file;
  write_bytes(path, c.bytes);
  ImportMesh mesh;
  char why[IMPORT_WHY_SIZE];
  ASSERT_EQ(import_read(path.c_str(), &c.options, &mesh, why), 0) << why;
  const Box box = bounds(mesh);
  EXPECT_NEAR(c.arm_x < 0 ? box.low.x : box.high.x, c.arm_x, 1e-5);
  EXPECT_NEAR(c.arm_x < 0 ? box.high.x : box.low.x, 0, 1e-5);
  EXPECT_NEAR(box.low.y, 0, 1e-5);
  EXPECT_NEAR(box.high.y, 3, 1e-5);
  EXPECT_NEAR(box.low.z, 0, 1e-5);
  EXPECT_NEAR(box.high.z, 1, 1e-5);
  EXPECT_NEAR(signed_volume(mesh), 6 * 6.0, 1e-3);  // six times the L's volume, 4 + 2
}

const std::vector<Triangle3> kL = l_prism();

INSTANTIATE_TEST_SUITE_P(
    Sources, ImportTurn,
    ::testing::Values(
        TurnCase{"ObjYUp", "l.obj", obj_of(kL), kDefault, -4},
        TurnCase{"ObjToldXUp", "l.obj", obj_of(kL, x_up), {IMPORT_UP_X, 0, 0}, -4},
        TurnCase{"ObjMirrored", "l.obj", obj_of(kL), {IMPORT_UP_FORMAT, 1, 0}, 4},
        TurnCase{"StlZUp", "l.stl", stl_binary_of(kL, z_up), kDefault, -4},
        TurnCase{"StlToldYUp", "l.stl", stl_binary_of(kL, same), {IMPORT_UP_Y, 0, 0}, -4},
        TurnCase{"ColladaZUp", "l.dae", collada_z_up_of(kL), kDefault, -4},
        TurnCase{"ColladaToldZUp", "l.dae", collada_z_up_of(kL), {IMPORT_UP_Z, 0, 0}, -4},
        TurnCase{"GltfMirroringNode", "l.gltf", gltf_mirrored_of(kL), kDefault, 4}),
    [](const ::testing::TestParamInfo<TurnCase>& info) { return std::string(info.param.label); });

// ----------------------------------------------------------------------------------------
// Colours
// ----------------------------------------------------------------------------------------
// The square's two triangles take Red, the triangle beside it Blue, from the .mtl found
// beside the model. Read from memory the .mtl is out of reach: the material names still say
// a colour, as in the viewer's own OBJ convention, not the library's grey.
TEST(ImportColours, ObjMaterialsLandOnTheirTriangles) {
  ImportMesh mesh;
  char why[IMPORT_WHY_SIZE];
  ASSERT_EQ(import_read(import_fixture("colours.obj").c_str(), &kDefault, &mesh, why), 0) << why;
  EXPECT_STREQ(mesh.format, "Wavefront OBJ");
  EXPECT_EQ(mesh.coloured, 1);
  ASSERT_EQ(mesh.triangles.size(), 3u);
  int red = 0, blue = 0;
  for (const ImportTriangle& t : mesh.triangles) {
    double x = 0;  // the square lies at source x 0 to 1, so at viewer x 0 to -1
    for (int corner : t.corner) x += mesh.points[corner].x / 3;
    if (x > -1.5) {
      EXPECT_EQ(t.colour.r, 1.0);
      EXPECT_EQ(t.colour.b, 0.0);
      red++;
    } else {
      EXPECT_EQ(t.colour.r, 0.0);
      EXPECT_EQ(t.colour.b, 1.0);
      blue++;
    }
  }
  EXPECT_EQ(red, 2);
  EXPECT_EQ(blue, 1);

  const std::string text = read_bytes(import_fixture("colours.obj"));
  ASSERT_EQ(import_read_memory(reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                               "colours.obj", &kDefault, &mesh, why),
            0)
      << why;
  EXPECT_EQ(mesh.coloured, 1);
  ASSERT_EQ(mesh.triangles.size(), 3u);
  RGB palette[256];
  palette_design(palette);
  EXPECT_GT(mesh.triangles[0].colour.b, 2 * mesh.triangles[0].colour.r);  // "Blue"
  EXPECT_DOUBLE_EQ(mesh.triangles[1].colour.r, palette[49].r / 63.0);     // "Red" is RED
  EXPECT_DOUBLE_EQ(mesh.triangles[1].colour.g, palette[49].g / 63.0);
}

// Files that state no colour stay white and uncoloured, whatever stand-in material the
// library makes for them (a grey for OBJ and COLLADA, a dark grey for 3DS, a nameless white
// for PLY).
TEST(ImportColours, FilesWithoutColourStayWhite) {
  const std::vector<Triangle3> l = l_prism();
  const std::string cases[][2] = {{obj_of(l), "a.obj"},
                                  {collada_z_up_of(l), "a.dae"},
                                  {three_ds(), "a.3ds"},
                                  {ply_of(l), "a.ply"},
                                  {"OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n", "a.off"}};
  for (const auto& c : cases) {
    ImportMesh mesh;
    char why[IMPORT_WHY_SIZE];
    ASSERT_EQ(import_read_memory(reinterpret_cast<const unsigned char*>(c[0].data()), c[0].size(),
                                 c[1].c_str(), &kDefault, &mesh, why),
              0)
        << c[1] << ": " << why;
    EXPECT_EQ(mesh.coloured, 0) << c[1];
    for (const ImportTriangle& t : mesh.triangles)
      EXPECT_TRUE(t.colour.r == 1 && t.colour.g == 1 && t.colour.b == 1) << c[1];
  }
}

// A binary STL has no colour and no name: white, the file's base name, every corner its own
// point as read, z up.
TEST(ImportColours, BinaryStlIsWhiteAndNamedAfterItsFile) {
  const std::string dir = scratch_directory("import_stl");
  write_bytes(dir + "/bracket.stl", stl_binary_of(kL, z_up));
  ImportMesh mesh;
  char why[IMPORT_WHY_SIZE];
  ASSERT_EQ(import_read((dir + "/bracket.stl").c_str(), &kDefault, &mesh, why), 0) << why;
  EXPECT_STREQ(mesh.format, "STL binary");
  EXPECT_STREQ(mesh.name, "bracket");
  EXPECT_EQ(mesh.coloured, 0);
  EXPECT_EQ(mesh.source_triangles, static_cast<int>(kL.size()));
  EXPECT_EQ(mesh.source_points, static_cast<int>(3 * kL.size()));
  for (const ImportTriangle& t : mesh.triangles) {
    EXPECT_EQ(t.colour.r, 1.0);
    EXPECT_EQ(t.colour.g, 1.0);
    EXPECT_EQ(t.colour.b, 1.0);
  }
}

double linear(double encoded) {
  return encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
}

// Each triangle covers half the image: the lower right one the white quadrant and halves of
// the blue and green, the upper left one the red and halves of the green and blue. Their
// means in linear light, times the factor; sampling the corners alone would give thirds.
TEST(ImportColours, GltfTextureMeanOverEachFace) {
  const std::string gltf = textured_gltf();
  ImportMesh mesh;
  char why[IMPORT_WHY_SIZE];
  ASSERT_EQ(import_read_memory(reinterpret_cast<const unsigned char*>(gltf.data()), gltf.size(),
                               "tile.gltf", &kDefault, &mesh, why),
            0)
      << why;
  EXPECT_STREQ(mesh.format, "glTF 2.0");
  EXPECT_STREQ(mesh.name, "Tile");
  EXPECT_EQ(mesh.coloured, 1);
  ASSERT_EQ(mesh.triangles.size(), 2u);
  const double lower_right[3] = {0.5, 0.75 * 0.5, 0.75};
  const double upper_left[3] = {0.5, 0.25 * 0.5, 0.25};
  for (const ImportTriangle& t : mesh.triangles) {
    double up = 0;
    for (int corner : t.corner) up += mesh.points[corner].y / 3;
    const double* want = up < 0.5 ? lower_right : upper_left;
    EXPECT_NEAR(linear(t.colour.r), want[0], 0.04) << "up " << up;
    EXPECT_NEAR(linear(t.colour.g), want[1], 0.04) << "up " << up;
    EXPECT_NEAR(linear(t.colour.b), want[2], 0.04) << "up " << up;
  }
}

// ----------------------------------------------------------------------------------------
// 3D Studio ASCII exports
// ----------------------------------------------------------------------------------------
// Two mesh objects with a light, a camera, "Smoothing:" lines, a "Page" break inside the
// second's vertex list and faces without material lines between them: every face is read,
// the second object's faces on the second object's points.
TEST(ImportAsc, TwoObjectsWithLightCameraAndPageBreak) {
  ImportMesh mesh;
  char why[IMPORT_WHY_SIZE];
  ASSERT_EQ(import_read(import_fixture("two_objects.asc").c_str(), &kDefault, &mesh, why), 0)
      << why;
  EXPECT_STREQ(mesh.format, "3D Studio ASCII export");
  EXPECT_STREQ(mesh.name, "two_objects");
  EXPECT_EQ(mesh.source_points, 7);
  ASSERT_EQ(mesh.triangles.size(), 4u);
  for (int i = 0; i < 4; ++i)
    for (int corner : mesh.triangles[i].corner) {
      if (i < 2) {
        EXPECT_LT(corner, 4) << "triangle " << i;
      } else {
        EXPECT_GE(corner, 4) << "triangle " << i;
        EXPECT_DOUBLE_EQ(mesh.points[corner].y, 3.5);  // z up in the file, y up here
      }
    }
  // Kept as read, not cut to a whole number; x mirrored into the viewer's frame.
  EXPECT_DOUBLE_EQ(mesh.points[0].x, -0.25);
  EXPECT_EQ(mesh.coloured, 1);
  EXPECT_DOUBLE_EQ(mesh.triangles[0].colour.r, 205 / 255.0);
  EXPECT_DOUBLE_EQ(mesh.triangles[0].colour.b, 205 / 255.0);
  EXPECT_DOUBLE_EQ(mesh.triangles[1].colour.g, 1.0);  // no material line: white
  EXPECT_LT(mesh.triangles[2].colour.r, 0.8);         // GRAYCEMENT: a grey
  EXPECT_NEAR(mesh.triangles[2].colour.r, mesh.triangles[2].colour.b, 0.1);
  EXPECT_DOUBLE_EQ(mesh.triangles[3].colour.g, 1.0);
  // The base's square, seen from above in the file, faces up (+y) in the viewer's frame.
  const ImportTriangle& t = mesh.triangles[0];
  const Vector3 n = cross(sub(mesh.points[t.corner[1]], mesh.points[t.corner[0]]),
                          sub(mesh.points[t.corner[2]], mesh.points[t.corner[0]]));
  EXPECT_GT(n.y, 0);
}

struct MaterialCase {
  const char* material;
  int coloured;
  double r, g, b;  // -1: a palette entry, checked against palette_design
  int entry;
};

std::ostream& operator<<(std::ostream& os, const MaterialCase& c) { return os << c.material; }

class ImportAscMaterial : public ::testing::TestWithParam<MaterialCase> {};

TEST_P(ImportAscMaterial, NameGivesItsColour) {
  const MaterialCase& c = GetParam();
  const std::string text = std::string("Named object: \"One\"\nVertex 0: X:0 Y:0 Z:0\n") +
                           "Vertex 1: X:1 Y:0 Z:0\nVertex 2: X:0 Y:1 Z:0\n" +
                           "Face 0: A:0 B:1 C:2 AB:1 BC:1 CA:1\nMaterial:\"" + c.material + "\"\n";
  ImportMesh mesh;
  char why[IMPORT_WHY_SIZE];
  ASSERT_EQ(import_read_memory(reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                               "one.asc", &kDefault, &mesh, why),
            0)
      << why;
  ASSERT_EQ(mesh.triangles.size(), 1u);
  EXPECT_EQ(mesh.coloured, c.coloured);
  const ImportColour got = mesh.triangles[0].colour;
  if (c.entry >= 0) {
    RGB palette[256];
    palette_design(palette);
    EXPECT_DOUBLE_EQ(got.r, palette[c.entry].r / 63.0);
    EXPECT_DOUBLE_EQ(got.g, palette[c.entry].g / 63.0);
    EXPECT_DOUBLE_EQ(got.b, palette[c.entry].b / 63.0);
  } else {
    EXPECT_NEAR(got.r, c.r, 0.15);
    EXPECT_NEAR(got.g, c.g, 0.15);
    EXPECT_NEAR(got.b, c.b, 0.15);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, ImportAscMaterial,
    ::testing::Values(MaterialCase{"r205g205b205a0", 1, 205 / 255.0, 205 / 255.0, 205 / 255.0, -1},
                      MaterialCase{"R10G200B30A0", 1, 10 / 255.0, 200 / 255.0, 30 / 255.0, -1},
                      MaterialCase{"Material49", 1, 0, 0, 0, 49},
                      MaterialCase{"Material201", 1, 0, 0, 0, 201},
                      MaterialCase{"GOLD", 1, 0, 0, 0, 39}, MaterialCase{"red", 1, 0, 0, 0, 49},
                      MaterialCase{"GRAYCEMENT", 1, 0.55, 0.55, 0.55, -1},
                      MaterialCase{"DarkWoodFloor", 1, 0.6, 0.42, 0.22, -1},
                      MaterialCase{"BLUE PLASTIC", 1, 0.15, 0.25, 0.8, -1},
                      MaterialCase{"Material300", 0, 1, 1, 1, -1},
                      MaterialCase{"Plastic01", 0, 1, 1, 1, -1}));

// ----------------------------------------------------------------------------------------
// Concave faces
// ----------------------------------------------------------------------------------------
// A star of 64 corners (32 points, radius 1 and 0.4) as one OBJ face: the triangles cover
// exactly its area, none reaches outside it, and all face the same way as the polygon.
TEST(ImportConcave, StarFaceTriangulatedInsideItsOutline) {
  const double pi = std::acos(-1.0);
  std::vector<double> xs, ys;
  std::string text;
  for (int i = 0; i < 64; ++i) {
    const double radius = i % 2 ? 0.4 : 1.0, angle = 2 * pi * i / 64;
    xs.push_back(radius * std::cos(angle));
    ys.push_back(radius * std::sin(angle));
    text += "v " + std::to_string(xs.back()) + " " + std::to_string(ys.back()) + " 0\n";
  }
  text += "f";
  for (int i = 1; i <= 64; ++i) text += " " + std::to_string(i);
  text += "\n";
  double area = 0;
  for (int i = 0; i < 64; ++i) {
    const double x0 = std::stod(std::to_string(xs[i])), y0 = std::stod(std::to_string(ys[i]));
    const double x1 = std::stod(std::to_string(xs[(i + 1) % 64]));
    const double y1 = std::stod(std::to_string(ys[(i + 1) % 64]));
    area += (x0 * y1 - x1 * y0) / 2;
  }
  ImportMesh mesh;
  char why[IMPORT_WHY_SIZE];
  ASSERT_EQ(import_read_memory(reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                               "star.obj", &kDefault, &mesh, why),
            0)
      << why;
  ASSERT_EQ(mesh.triangles.size(), 62u);
  double covered = 0;
  for (const ImportTriangle& t : mesh.triangles) {
    const Vector3 a = mesh.points[t.corner[0]], b = mesh.points[t.corner[1]],
                  c = mesh.points[t.corner[2]];
    const Vector3 n = cross(sub(b, a), sub(c, a));
    EXPECT_GT(n.z, 0);  // the face looks along +z in the file and in the viewer's frame
    covered += n.z / 2;
    // The centroid inside the star: x mirrored back, then a crossing count.
    const double px = -(a.x + b.x + c.x) / 3, py = (a.y + b.y + c.y) / 3;
    bool inside = false;
    for (int i = 0, j = 63; i < 64; j = i++)
      if ((ys[i] > py) != (ys[j] > py) &&
          px < (xs[j] - xs[i]) * (py - ys[i]) / (ys[j] - ys[i]) + xs[i])
        inside = !inside;
    EXPECT_TRUE(inside) << "centroid " << px << "," << py;
  }
  EXPECT_NEAR(covered, area, 1e-6);
}

}  // namespace
