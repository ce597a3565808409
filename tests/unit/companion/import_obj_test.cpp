// The OBJ reader of our own: it must give what the import library gave for the same files
// (the models fitted from them stay as they were), leave damaged faces out without failing
// the file, and hand a textured file to the program that decodes textures.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "headless.h"
#include "import.h"
#include "import_read_local.h"
#include "import_test_support.h"

namespace {

const ImportOptions kDefault = {IMPORT_UP_FORMAT, 0, 0};

int read_obj(const std::string& text, const char* directory, ImportTextureLoader loader,
             ImportMesh* mesh, char* why) {
  *mesh = ImportMesh{};
  return import_obj_read(reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                         directory, loader, mesh, why);
}

// What a triangulation may change and a reader must not: the model's name, whether it is
// coloured, the places its triangles reach, and the area each colour covers.
struct Look {
  std::string name;
  int coloured;
  std::set<std::tuple<long, long, long>> places;
  std::map<std::tuple<long, long, long>, double> area;
};

Look look_of(const ImportMesh& mesh) {
  Look look{mesh.name, mesh.coloured, {}, {}};
  auto round = [](double v) { return std::lround(v * 1000); };
  for (const ImportTriangle& t : mesh.triangles) {
    for (int c : t.corner) {
      const Vector3& p = mesh.points[c];
      look.places.insert({round(p.x), round(p.y), round(p.z)});
    }
    const Vector3 n = cross(sub(mesh.points[t.corner[1]], mesh.points[t.corner[0]]),
                            sub(mesh.points[t.corner[2]], mesh.points[t.corner[0]]));
    look.area[{round(t.colour.r), round(t.colour.g), round(t.colour.b)}] +=
        std::sqrt(dot_product(n, n)) / 2;
  }
  return look;
}

struct AgreeCase {
  const char* name;
  const char* obj;
  const char* mtl;  // written as m.mtl beside the file, or nullptr
};

const char kSquare[] = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 2 0 0\nv 2 1 0\n";

class ImportObjAgrees : public ::testing::TestWithParam<AgreeCase> {};

TEST_P(ImportObjAgrees, WithTheImportLibrary) {
  const AgreeCase& c = GetParam();
  const std::string dir = scratch_directory("import_obj_agrees") + "/";
  std::string text = c.obj;
  if (text == "prism") text = read_bytes(std::string(KORVANE_FIXTURES) + "/companion/prism.obj");
  if (text == "colours") {
    text = read_bytes(import_fixture("colours.obj"));
    write_bytes(dir + "colours.mtl", read_bytes(import_fixture("colours.mtl")));
  }
  if (c.mtl) write_bytes(dir + "m.mtl", c.mtl);
  ImportMesh ours{}, library{};
  char why[IMPORT_WHY_SIZE];
  ASSERT_EQ(read_obj(text, dir.c_str(), nullptr, &ours, why), 0) << why;
  ImportSniff sniff = {IMPORT_KIND_LIBRARY, IMPORT_FORMAT_BY_ENDING, IMPORT_UP_Y, 0, 0, "obj"};
  ASSERT_EQ(import_library_read(reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                                &sniff, dir.c_str(), &kDefault, &library, why),
            0)
      << why;
  const Look a = look_of(ours), b = look_of(library);
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.coloured, b.coloured);
  EXPECT_EQ(a.places, b.places);
  // The library keeps its coordinates in single precision.
  ASSERT_EQ(a.area.size(), b.area.size());
  for (auto x = a.area.begin(), y = b.area.begin(); x != a.area.end(); ++x, ++y) {
    EXPECT_EQ(x->first, y->first);
    EXPECT_NEAR(x->second, y->second, 1e-5 * y->second);
  }
  EXPECT_EQ(ours.triangles.size(), library.triangles.size());
}

INSTANTIATE_TEST_SUITE_P(
    Files, ImportObjAgrees,
    ::testing::Values(
        // Ten-cornered caps, negative indices, texture corners and normals, materials named
        // after colours with no material library.
        AgreeCase{"Prism", "prism", nullptr}, AgreeCase{"KdFromTheLibrary", "colours", nullptr},
        AgreeCase{"VertexColours",
                  "o first\nv 0 0 0 1 0 0\nv 1 0 0 0 1 0\nv 1 1 0 0 0 1\no second\nv 0 1 0\n"
                  "f 1 2 3\nf 1 3 4\n",
                  nullptr},
        AgreeCase{"GroupNamesTheModel", "o A\ng B\nv 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\n", nullptr},
        AgreeCase{"InterleavedMaterials",
                  "mtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 2 0 0\nv 2 1 0\n"
                  "usemtl A\nf 1 2 3\nusemtl B\nf 2 5 6\nusemtl A\nf 1 3 4\nusemtl Missing\n"
                  "f 2 6 3\nusemtl\nf 1 2 4\n",
                  "newmtl A\nKd 1 0 0\nnewmtl B\nKd 0.2 0.4 0.9\n"},
        // The library's grey and no Kd at all both mean no colour: the name then speaks.
        AgreeCase{"GreyMeansNone",
                  "mtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nusemtl RED\nf 1 2 3\n"
                  "usemtl Material49\nf 1 3 4\n",
                  "newmtl RED\nKd 0.6 0.6 0.6\nnewmtl Material49\nNs 10\n"},
        AgreeCase{"ConcaveFaces",
                  "v 0 0 0\nv 2 0 0\nv 1 1 0\nv 2 2 0\nv 0 2 0\nf 1 2 3 4 5\n"
                  "v 0 0 1\nv 1 0.5 1\nv 2 0 1\nv 1 2 1\nf -4 -3 -2 -1\n",
                  nullptr},
        AgreeCase{"LaterVertexAndLineEnds", "v 0 0 0\r\nv 1 0 0\r\nf 1 2 3\r\nv 1 1 0\r\n",
                  nullptr},
        AgreeCase{"NoNameAtAll", "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n", nullptr}),
    [](const ::testing::TestParamInfo<AgreeCase>& info) { return info.param.name; });

struct DamagedCase {
  const char* name;
  const char* text;
  size_t triangles;
};

class ImportObjDamaged : public ::testing::TestWithParam<DamagedCase> {};

// The library failed the whole file for each of these; one bad face now costs that face.
TEST_P(ImportObjDamaged, FacesAreLeftOutNotTheFile) {
  const DamagedCase& c = GetParam();
  ImportMesh mesh;
  char why[IMPORT_WHY_SIZE];
  ASSERT_EQ(read_obj(std::string(kSquare) + c.text, nullptr, nullptr, &mesh, why), 0) << why;
  EXPECT_EQ(mesh.triangles.size(), c.triangles);
  for (const ImportTriangle& t : mesh.triangles)
    for (int corner : t.corner) ASSERT_LT(corner, (int)mesh.points.size());
}

INSTANTIATE_TEST_SUITE_P(
    Faces, ImportObjDamaged,
    ::testing::Values(DamagedCase{"VertexBeyondTheFile", "f 1 2 3\nf 1 2 9\n", 1},
                      DamagedCase{"VertexZero", "f 0 1 2\nf 1 2 3\n", 1},
                      DamagedCase{"NegativeBeyondTheStart", "f 1 -7 2\nf -1 -2 -3\n", 1},
                      DamagedCase{"TooFewCorners", "f 1 2\nf 1\nf\nl 1 2\np 1\n", 0},
                      DamagedCase{"JunkCorner", "f 1 2 x\nf 1/x/ 2// 3/1/1\n", 1},
                      DamagedCase{"ContinuedLine", "f 1 2 \\\n 3 4\n", 2},
                      DamagedCase{"NumbersOutOfReach", "f 99999999999999999999 1 2\n", 0}),
    [](const ::testing::TestParamInfo<DamagedCase>& info) { return info.param.name; });

// A face of a hundred thousand corners is cut as a fan at once: ear clipping would take
// hours on it.
TEST(ImportObj, HugeFaceIsAFan) {
  std::string text;
  const int n = 100000;
  const double pi = std::acos(-1.0);
  for (int i = 0; i < n; ++i)
    text += "v " + std::to_string(std::cos(2 * pi * i / n)) + " " +
            std::to_string(std::sin(2 * pi * i / n)) + " 0\n";
  text += "f";
  for (int i = 1; i <= n; ++i) text += " " + std::to_string(i);
  ImportMesh mesh;
  char why[IMPORT_WHY_SIZE];
  ASSERT_EQ(read_obj(text + "\n", nullptr, nullptr, &mesh, why), 0) << why;
  EXPECT_EQ(mesh.triangles.size(), size_t(n - 2));
}

// A texture is decoded only by korvane_import: here the reader says so, and import_read takes
// the file there, where map_Kd's options are passed over and the texture's colour lands.
TEST(ImportObj, TexturedFileIsReadWhereTexturesDecode) {
  const std::string dir = scratch_directory("import_obj_texture") + "/";
  write_bytes(dir + "red.ppm", std::string("P6\n1 1\n255\n\xff\x00\x00", 14));
  write_bytes(dir + "m.mtl", "newmtl Skin\nKd 1 1 1\nmap_Kd -s 1 1 1 -o 0 0 -bm 1 red.ppm\n");
  const std::string text =
      "mtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nusemtl Skin\n"
      "f 1/1 2/2 3/3\n";
  write_bytes(dir + "t.obj", text);
  ImportMesh mesh;
  char why[IMPORT_WHY_SIZE];
  EXPECT_EQ(read_obj(text, dir.c_str(), nullptr, &mesh, why), IMPORT_READ_APART);
  ASSERT_EQ(import_read((dir + "t.obj").c_str(), &kDefault, &mesh, why), 0) << why;
  ASSERT_EQ(mesh.triangles.size(), 1u);
  EXPECT_EQ(mesh.coloured, 1);
  EXPECT_NEAR(mesh.triangles[0].colour.r, 1, 1e-9);
  EXPECT_NEAR(mesh.triangles[0].colour.g, 0, 1e-9);
  EXPECT_NEAR(mesh.triangles[0].colour.b, 0, 1e-9);
}

}  // namespace
