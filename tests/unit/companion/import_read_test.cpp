// The import's reading side: what the sniff calls a file and why it refuses one, the formats
// of the import library with their colours and textures, the forgiving 3D Studio ASCII
// reader, the turn into the viewer's frame, and files that are meant to hurt.

#include <sys/stat.h>  // Required for: mkfifo
#include <unistd.h>    // Required for: unlink

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>  // Required for: the PNG of the textured fixture

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "headless.h"
#include "import.h"
#include "palette_design.h"

namespace {

const ImportOptions kDefault = {IMPORT_UP_FORMAT, 0, 0};

void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::string fixture(const char* name) { return fixture_path((std::string("import/") + name).c_str()); }

// ----------------------------------------------------------------------------------------
// Geometry helpers
// ----------------------------------------------------------------------------------------
Vector3 sub(Vector3 a, Vector3 b) { return Vector3{a.x - b.x, a.y - b.y, a.z - b.z}; }
Vector3 cross(Vector3 a, Vector3 b) {
  return Vector3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Six times the signed volume the triangles enclose: positive when their fronts face out.
double signed_volume(const ImportMesh& mesh) {
  double volume = 0;
  for (const ImportTriangle& t : mesh.triangles) {
    const Vector3 a = mesh.points[t.corner[0]], b = mesh.points[t.corner[1]],
                  c = mesh.points[t.corner[2]];
    const Vector3 n = cross(b, c);
    volume += a.x * n.x + a.y * n.y + a.z * n.z;
  }
  return volume;
}

struct Box {
  Vector3 low, high;
};

Box bounds(const ImportMesh& mesh) {
  Box box = {mesh.points[0], mesh.points[0]};
  for (const Vector3& p : mesh.points) {
    box.low = Vector3{std::fmin(box.low.x, p.x), std::fmin(box.low.y, p.y), std::fmin(box.low.z, p.z)};
    box.high = Vector3{std::fmax(box.high.x, p.x), std::fmax(box.high.y, p.y), std::fmax(box.high.z, p.z)};
  }
  return box;
}

// ----------------------------------------------------------------------------------------
// An L-shaped prism: long arm along +x (0 to 4), short arm up (0 to 3), from the back
// (toward 0) to the front (toward 1), triangles counter-clockwise seen from outside, in the
// right-handed frame (x right, up, toward the front camera).
// ----------------------------------------------------------------------------------------
struct Triangle3 {
  Vector3 corner[3];
};

std::vector<Triangle3> l_prism() {
  const double profile[6][2] = {{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 3}, {0, 3}};
  std::vector<Triangle3> out;
  for (int i = 0; i < 6; ++i) {  // the walls, one quad an edge
    const double* p = profile[i];
    const double* q = profile[(i + 1) % 6];
    const Vector3 pf{p[0], p[1], 1}, pb{p[0], p[1], 0}, qf{q[0], q[1], 1}, qb{q[0], q[1], 0};
    out.push_back({{pf, pb, qb}});
    out.push_back({{pf, qb, qf}});
  }
  const double rects[2][4] = {{0, 0, 4, 1}, {0, 1, 1, 3}};  // the caps as two rectangles
  for (const double* r : rects) {
    const Vector3 a{r[0], r[1], 1}, b{r[2], r[1], 1}, c{r[2], r[3], 1}, d{r[0], r[3], 1};
    out.push_back({{a, b, c}});
    out.push_back({{a, c, d}});
    const Vector3 a0{r[0], r[1], 0}, b0{r[2], r[1], 0}, c0{r[2], r[3], 0}, d0{r[0], r[3], 0};
    out.push_back({{a0, c0, b0}});
    out.push_back({{a0, d0, c0}});
  }
  return out;
}

// (x, up, toward) as a z-up file has it: y runs away from the front camera.
Vector3 z_up(Vector3 p) { return Vector3{p.x, -p.z, p.y}; }

std::string obj_of(const std::vector<Triangle3>& triangles) {
  std::string text;
  for (const Triangle3& t : triangles)
    for (const Vector3& p : t.corner)
      text += "v " + std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z) + "\n";
  for (size_t i = 0; i < triangles.size(); ++i)
    text += "f " + std::to_string(3 * i + 1) + " " + std::to_string(3 * i + 2) + " " +
            std::to_string(3 * i + 3) + "\n";
  return text;
}

std::string stl_binary_of(const std::vector<Triangle3>& triangles, Vector3 (*turn)(Vector3)) {
  std::string bytes(80, ' ');
  bytes.replace(0, 5, "solid");  // the trap: a binary header that begins like the text form
  const uint32_t count = static_cast<uint32_t>(triangles.size());
  bytes.append(reinterpret_cast<const char*>(&count), 4);
  for (const Triangle3& t : triangles) {
    float record[12] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
      const Vector3 p = turn(t.corner[k]);
      record[3 + 3 * k] = static_cast<float>(p.x);
      record[4 + 3 * k] = static_cast<float>(p.y);
      record[5 + 3 * k] = static_cast<float>(p.z);
    }
    bytes.append(reinterpret_cast<const char*>(record), sizeof record);
    bytes.append(2, '\0');
  }
  return bytes;
}

std::string collada_z_up_of(const std::vector<Triangle3>& triangles) {
  std::string floats, indices;
  for (size_t i = 0; i < triangles.size(); ++i)
    for (int k = 0; k < 3; ++k) {
      const Vector3 p = z_up(triangles[i].corner[k]);
      floats += std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z) + " ";
      indices += std::to_string(3 * i + k) + " ";
    }
  const std::string n = std::to_string(triangles.size() * 3);
  return "<?xml version=\"1.0\"?>\n<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" "
         "version=\"1.4.1\"><asset><up_axis>Z_UP</up_axis></asset><library_geometries>"
         "<geometry id=\"g\"><mesh><source id=\"p\"><float_array id=\"pa\" count=\"" +
         std::to_string(triangles.size() * 9) + "\">" + floats +
         "</float_array><technique_common><accessor source=\"#pa\" count=\"" + n +
         "\" stride=\"3\"><param name=\"X\" type=\"float\"/><param name=\"Y\" type=\"float\"/>"
         "<param name=\"Z\" type=\"float\"/></accessor></technique_common></source>"
         "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#p\"/></vertices>"
         "<triangles count=\"" + std::to_string(triangles.size()) +
         "\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/><p>" + indices +
         "</p></triangles></mesh></geometry></library_geometries><library_visual_scenes>"
         "<visual_scene id=\"s\"><node id=\"n\"><instance_geometry url=\"#g\"/></node>"
         "</visual_scene></library_visual_scenes><scene><instance_visual_scene url=\"#s\"/>"
         "</scene></COLLADA>\n";
}

Vector3 same(Vector3 p) { return p; }

std::string base64(const std::string& bytes) {
  static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t n = static_cast<uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) n |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) n |= static_cast<uint8_t>(bytes[i + 2]);
    out += digits[(n >> 18) & 63];
    out += digits[(n >> 12) & 63];
    out += i + 1 < bytes.size() ? digits[(n >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? digits[n & 63] : '=';
  }
  return out;
}

// A glTF of the triangles under a node that scales x by -1: a mirror the file itself makes,
// which turns the triangles' winding inside out unless the reader turns it back.
std::string gltf_mirrored_of(const std::vector<Triangle3>& triangles) {
  std::string buffer;
  for (const Triangle3& t : triangles)
    for (const Vector3& p : t.corner) {
      const float xyz[3] = {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
      buffer.append(reinterpret_cast<const char*>(xyz), sizeof xyz);
    }
  const std::string n = std::to_string(buffer.size());
  return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],
"nodes":[{"children":[1]},{"mesh":0,"scale":[-1,1,1]}],
"meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],
"buffers":[{"byteLength":)" + n + R"(,"uri":"data:application/octet-stream;base64,)" +
         base64(buffer) + R"("}],"bufferViews":[{"buffer":0,"byteLength":)" + n + R"(}],
"accessors":[{"bufferView":0,"componentType":5126,"count":)" +
         std::to_string(3 * triangles.size()) +
         R"(,"type":"VEC3","min":[0,0,0],"max":[4,3,1]}]})";
}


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
  ASSERT_EQ(import_read(fixture("colours.obj").c_str(), &kDefault, &mesh, why), 0) << why;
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

  std::ifstream in(fixture("colours.obj"), std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(import_read_memory(reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                               "colours.obj", &kDefault, &mesh, why), 0) << why;
  EXPECT_EQ(mesh.coloured, 1);
  ASSERT_EQ(mesh.triangles.size(), 3u);
  RGB palette[256];
  palette_design(palette);
  EXPECT_GT(mesh.triangles[0].colour.b, 2 * mesh.triangles[0].colour.r);  // "Blue"
  EXPECT_DOUBLE_EQ(mesh.triangles[1].colour.r, palette[49].r / 63.0);    // "Red" is RED
  EXPECT_DOUBLE_EQ(mesh.triangles[1].colour.g, palette[49].g / 63.0);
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

void png_append(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

// A unit quad textured upright with an 8 x 8 image of four quadrants: red top left, green
// top right, blue bottom left, white bottom right; the base colour factor halves green.
std::string textured_gltf() {
  unsigned char image[8 * 8 * 3];
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      unsigned char* p = image + (y * 8 + x) * 3;
      const bool right = x >= 4, bottom = y >= 4;
      p[0] = (!bottom && !right) || (bottom && right) ? 255 : 0;
      p[1] = (!bottom && right) || (bottom && right) ? 255 : 0;
      p[2] = bottom ? 255 : 0;
    }
  std::string png;
  stbi_write_png_to_func(png_append, &png, 8, 8, 3, image, 8 * 3);
  // Positions (0,0,0) (1,0,0) (1,1,0) (0,1,0); texture v runs down the image in glTF.
  const float positions[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  const float uvs[8] = {0, 1, 1, 1, 1, 0, 0, 0};
  const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
  std::string buffer(reinterpret_cast<const char*>(positions), sizeof positions);
  buffer.append(reinterpret_cast<const char*>(uvs), sizeof uvs);
  buffer.append(reinterpret_cast<const char*>(indices), sizeof indices);
  return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],
"meshes":[{"name":"Tile","primitives":[{"attributes":{"POSITION":0,"TEXCOORD_0":1},"indices":2,"material":0}]}],
"materials":[{"pbrMetallicRoughness":{"baseColorTexture":{"index":0},"baseColorFactor":[1,0.5,1,1]}}],
"textures":[{"source":0}],
"images":[{"uri":"data:image/png;base64,)" + base64(png) + R"("}],
"buffers":[{"byteLength":92,"uri":"data:application/octet-stream;base64,)" + base64(buffer) + R"("}],
"bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":48},{"buffer":0,"byteOffset":48,"byteLength":32},
{"buffer":0,"byteOffset":80,"byteLength":12}],
"accessors":[{"bufferView":0,"componentType":5126,"count":4,"type":"VEC3","min":[0,0,0],"max":[1,1,0]},
{"bufferView":1,"componentType":5126,"count":4,"type":"VEC2"},
{"bufferView":2,"componentType":5123,"count":6,"type":"SCALAR"}]})";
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
                               "tile.gltf", &kDefault, &mesh, why), 0) << why;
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
  ASSERT_EQ(import_read(fixture("two_objects.asc").c_str(), &kDefault, &mesh, why), 0) << why;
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
  EXPECT_LT(mesh.triangles[2].colour.r, 0.8);        // GRAYCEMENT: a grey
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
                               "one.asc", &kDefault, &mesh, why), 0) << why;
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
                      MaterialCase{"GOLD", 1, 0, 0, 0, 39},
                      MaterialCase{"red", 1, 0, 0, 0, 49},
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
                               "star.obj", &kDefault, &mesh, why), 0) << why;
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

// ----------------------------------------------------------------------------------------
// The sniff
// ----------------------------------------------------------------------------------------
std::string three_ds() {  // the main chunk, an editor chunk, an object with one triangle
  auto chunk = [](uint16_t id, const std::string& body) {
    const uint32_t length = static_cast<uint32_t>(6 + body.size());
    std::string out(reinterpret_cast<const char*>(&id), 2);
    out.append(reinterpret_cast<const char*>(&length), 4);
    return out + body;
  };
  const uint16_t count = 3, faces[5] = {1, 0, 1, 2, 0};
  const float points[9] = {0, 0, 0, 1, 0, 0, 0, 0, 1};
  const std::string vertices = std::string(reinterpret_cast<const char*>(&count), 2) +
                               std::string(reinterpret_cast<const char*>(points), sizeof points);
  const std::string mesh = chunk(0x4110, vertices) +
                           chunk(0x4120, std::string(reinterpret_cast<const char*>(faces), sizeof faces));
  return chunk(0x4D4D, chunk(0x3D3D, chunk(0x4000, std::string("tri", 4) + chunk(0x4100, mesh))));
}

struct SniffCase {
  const char* file;
  std::string bytes;
  int kind;
  const char* text;  // the format in words, or the reason for IMPORT_KIND_NONE
};

std::ostream& operator<<(std::ostream& os, const SniffCase& c) { return os << c.file; }

class ImportSniffTable : public ::testing::TestWithParam<SniffCase> {};

// By content first: most files here carry an ending that says something else.
TEST_P(ImportSniffTable, NamesTheFormatOrSaysWhyNot) {
  const SniffCase& c = GetParam();
  const std::string dir = scratch_directory("import_sniff");
  const std::string path = dir + "/" + c.file;
  write_bytes(path, c.bytes);
  char format[IMPORT_FORMAT_SIZE], why[IMPORT_WHY_SIZE];
  const int kind = import_sniff(path.c_str(), format, why);
  EXPECT_EQ(kind, c.kind);
  EXPECT_STREQ(kind == IMPORT_KIND_NONE ? why : format, c.text);
}

const std::string kTriangleObj = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";

INSTANTIATE_TEST_SUITE_P(
    Files, ImportSniffTable,
    ::testing::Values(
        SniffCase{"own.obj", "// a comment\nName: cube\npoint 1:1,2,3\n", IMPORT_KIND_OWN, "korvane model"},
        SniffCase{"export.txt", "Ambient light color: Red=0.3\n\nNamed object: \"Box\"\n", IMPORT_KIND_ASC,
                  "3D Studio ASCII export"},
        SniffCase{"mesh.txt", "# exported\n" + kTriangleObj, IMPORT_KIND_LIBRARY, "Wavefront OBJ"},
        SniffCase{"part.dat", stl_binary_of(kL, same), IMPORT_KIND_LIBRARY, "STL binary"},
        SniffCase{"part.txt", "solid part\n facet normal 0 0 1\n", IMPORT_KIND_LIBRARY, "STL ASCII"},
        SniffCase{"scene.bin", std::string("glTF\x02\0\0\0\x14\0\0\0", 12), IMPORT_KIND_LIBRARY, "glTF 2.0 binary"},
        SniffCase{"scene.json", " {\"asset\": {\"version\": \"2.0\"}}", IMPORT_KIND_LIBRARY, "glTF 2.0"},
        SniffCase{"scan.txt", "ply\nformat ascii 1.0\n", IMPORT_KIND_LIBRARY, "Stanford PLY"},
        SniffCase{"shape.txt", "OFF\n3 1 0\n", IMPORT_KIND_LIBRARY, "OFF"},
        SniffCase{"box.dat", three_ds(), IMPORT_KIND_LIBRARY, "3D Studio"},
        SniffCase{"box.xml", "<?xml version=\"1.0\"?>\n<COLLADA version=\"1.4.1\">", IMPORT_KIND_LIBRARY, "COLLADA"},
        SniffCase{"box.txt", "*3DSMAX_ASCIIEXPORT\t200\n", IMPORT_KIND_LIBRARY, "ASE"},
        SniffCase{"ship.bin", std::string("IDP2\x08\0\0\0", 8), IMPORT_KIND_LIBRARY, "MD2"},
        SniffCase{"ball.nff", "sphere 0 0 0 1\n", IMPORT_KIND_LIBRARY, "nff (by the name's ending)"},
        SniffCase{"empty.obj", "", IMPORT_KIND_NONE, "an empty file"},
        SniffCase{"photo.obj", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR", IMPORT_KIND_NONE, "a PNG image, not a model"},
        SniffCase{"photo.stl", "\xFF\xD8\xFF\xE0\0\x10JFIF", IMPORT_KIND_NONE, "a JPEG image, not a model"},
        SniffCase{"models.obj", std::string("PK\x03\x04\x14\0\0\0", 8), IMPORT_KIND_NONE,
                  "a ZIP archive: unpack it and name the model inside"},
        SniffCase{"manual.obj", "%PDF-1.4\n", IMPORT_KIND_NONE, "a PDF document, not a model"},
        SniffCase{"noise.obj", std::string("\x01\x02\x03\0\xfe\xfd\x10\x11", 8), IMPORT_KIND_NONE,
                  "binary data of no known model format"},
        SniffCase{"notes.obj", "Shopping list:\neggs\nmilk\n", IMPORT_KIND_NONE, "text of no known model syntax"},
        SniffCase{"page.obj", "<html><body>not here</body></html>\n", IMPORT_KIND_NONE,
                  "XML of no known model format"}),
    [](const ::testing::TestParamInfo<SniffCase>& info) {
      std::string name = info.param.file;
      for (char& c : name)
        if (c == '.') c = '_';
      return name;
    });

// Files that are no regular file, or none at all, are refused in one line and at once: the
// FIFO has no writer, so any read of it would wait for ever.
TEST(ImportGuard, NoRegularFileIsRefusedWithoutWaiting) {
  const std::string dir = scratch_directory("import_guard");
  const std::string fifo = dir + "/pipe.obj";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string path;
    const char* why;
  } cases[] = {{fifo, "not a regular file"},
               {dir, "not a regular file"},
               {dir + "/missing.obj", "cannot be opened: No such file or directory"}};
  for (const Case& c : cases) {
    char format[IMPORT_FORMAT_SIZE], why[IMPORT_WHY_SIZE];
    EXPECT_EQ(import_sniff(c.path.c_str(), format, why), IMPORT_KIND_NONE) << c.path;
    EXPECT_STREQ(why, c.why);
    ImportMesh mesh;
    EXPECT_EQ(import_read(c.path.c_str(), &kDefault, &mesh, why), -1) << c.path;
    EXPECT_STREQ(why, c.why);
  }
  // A model that names the FIFO as its material library still reads, without the library.
  write_bytes(dir + "/lure.obj", "mtllib pipe.obj\nusemtl Red\n" + kTriangleObj);
  ImportMesh mesh;
  char why[IMPORT_WHY_SIZE];
  ASSERT_EQ(import_read((dir + "/lure.obj").c_str(), &kDefault, &mesh, why), 0) << why;
  EXPECT_EQ(mesh.triangles.size(), 1u);
  unlink(fifo.c_str());
}

// ----------------------------------------------------------------------------------------
// Hostile bytes
// ----------------------------------------------------------------------------------------
std::string ply_of(const std::vector<Triangle3>& triangles) {
  std::string text = "ply\nformat ascii 1.0\nelement vertex " + std::to_string(3 * triangles.size()) +
                     "\nproperty float x\nproperty float y\nproperty float z\nelement face " +
                     std::to_string(triangles.size()) +
                     "\nproperty list uchar int vertex_indices\nend_header\n";
  for (const Triangle3& t : triangles)
    for (const Vector3& p : t.corner)
      text += std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z) + "\n";
  for (size_t i = 0; i < triangles.size(); ++i)
    text += "3 " + std::to_string(3 * i) + " " + std::to_string(3 * i + 1) + " " +
            std::to_string(3 * i + 2) + "\n";
  return text;
}

// Every cut of each fixture, and the same bytes with a wrong hint, read to a status: under
// the sanitisers a fault shows here, and a cut PLY trips a check inside the import library
// that would abort the test. A reason is one line.
TEST(ImportHostile, CutFilesGiveAStatus) {
  const std::string sources[][2] = {{textured_gltf(), "a.gltf"},
                                    {stl_binary_of(kL, z_up), "a.stl"},
                                    {collada_z_up_of(kL), "a.dae"},
                                    {three_ds(), "a.3ds"},
                                    {obj_of(kL), "a.obj"},
                                    {ply_of(kL), "a.ply"}};
  std::ifstream in(fixture("two_objects.asc"), std::ios::binary);
  const std::string asc((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ImportMesh mesh;
  char why[IMPORT_WHY_SIZE];
  int read = 0;
  auto attempt = [&](const std::string& bytes, size_t size, const char* hint) {
    const int status = import_read_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                          size, hint, &kDefault, &mesh, why);
    ASSERT_TRUE(status == 0 || status == -1);
    if (status == 0) {
      read++;
      ASSERT_FALSE(mesh.triangles.empty());
    } else {
      ASSERT_NE(why[0], '\0') << hint << " cut at " << size;
      ASSERT_EQ(std::strchr(why, '\n'), nullptr) << why;
    }
  };
  for (const auto& source : sources) {
    const std::string& bytes = source[0];
    const size_t step = bytes.size() / 97 + 1;
    for (size_t size = 0; size <= bytes.size(); size += step) {
      attempt(bytes, size, source[1].c_str());
      attempt(bytes, size, "a.ply");
    }
    attempt(bytes, bytes.size(), source[1].c_str());
  }
  for (size_t size = 0; size <= asc.size(); size += 7) attempt(asc, size, "a.asc");
  EXPECT_GT(read, 20);  // the whole files read, and many cuts of the line-based ones
}

// Files the import library hangs on, or spends half a minute and gigabytes on, are refused
// before it sees them; a sound file of the same formats still reads.
TEST(ImportHostile, LibraryTrapsRefusedFirst) {
  const std::string header = "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\n"
                             "property float y\nproperty float z\nelement face 1\n"
                             "property list uchar int vertex_indices\n";
  const std::string body = "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";
  const struct {
    std::string bytes;
    const char* hint;
    const char* why;  // nullptr: reads
  } cases[] = {
      {header + "end_header\n" + body, "a.ply", nullptr},
      {header, "a.ply", "Stanford PLY: its header has no end_header line"},
      {header + "end_headerxyz\n" + body, "a.ply", "Stanford PLY: its header has no end_header line"},
      {"ply\nformat ascii 1.0\nelement vertex 4000000000\nproperty float x\nend_header\n0\n",
       "a.ply", "Stanford PLY: it counts more elements than its size can hold"},
      {"OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n", "a.off", nullptr},
      {"OFF\n3 199999999 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n", "a.off",
       "OFF: it counts more elements than its size can hold"},
  };
  for (const auto& c : cases) {
    ImportMesh mesh;
    char why[IMPORT_WHY_SIZE];
    const int status = import_read_memory(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                                          c.bytes.size(), c.hint, &kDefault, &mesh, why);
    if (c.why) {
      EXPECT_EQ(status, -1) << c.bytes;
      EXPECT_STREQ(why, c.why);
    } else {
      EXPECT_EQ(status, 0) << why;
      EXPECT_EQ(mesh.triangles.size(), 1u);
    }
  }
}

}  // namespace
