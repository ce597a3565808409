// korvane_model convert: from the own syntax, 3D Studio and other programs' files into a file
// that the viewer's reader loads as the same model; turning, placing, scaling, the point-1 trap
// and the limits.

#include <gtest/gtest.h>
#include <sys/stat.h>  // Required for: chmod(), lstat(), mkdir()
#include <unistd.h>    // Required for: symlink(), readlink()

#include <cmath>  // Required for: std::sin, std::cos in the generated mesh
#include <string>

#include "companion_test_support.h"
#include "headless.h"
#include "model/model_file.h"

namespace {

class Convert : public CompanionTest {
 protected:
  // The model the viewer's reader gives from path, described.
  std::string viewer_reads(const std::string& path) {
    Model* model = model_get(1);
    model->point_count = 0;
    load_model_file(path.c_str());
    return model->point_count == 0 ? "<no model>" : describe_model(model);
  }
};

// A 3D Studio export is z-up and right-handed: turned upright into the viewer's frame (x to the
// left of the model's own view, so that the viewer's first frame shows it as its maker did), the
// winding reversed with the mirror of the turn, "MaterialNN" the palette entry NN.
TEST_F(Convert, ThreeDStudioTurnedUpright) {
  const std::string in = fixture_path("companion/pyramid.asc");
  const RunResult result =
      run_companion("convert '" + in + "' -o out.txt --no-centre --scale 1 --flat", directory);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(viewer_reads(directory + "/out.txt"),
            "pyramid|7,36,0;-21,0,0;7,-12,14;7,-12,-14;|1:1,2,3;28:1,4,2;71:1,3,4;49:2,4,3;");
}

TEST_F(Convert, ObjImportedWithinTheLimits) {
  const std::string in = fixture_path("companion/prism.obj");
  const RunResult result = run_companion("convert '" + in + "' -o out.txt", directory);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "out.txt: \"Prism\": 20 points, 14 polygons\n");
  EXPECT_NE(viewer_reads(directory + "/out.txt"), "<no model>");
}

// Whether every polygon of model number 1 turns its front, (b - a) x (c - a), away from the
// middle of the model's points: what the viewer needs of a closed convex model to draw its
// outside.
bool all_face_out(const Model* model) {
  double middle[3] = {0, 0, 0};
  for (int i = 1; i < model->point_count; i++) {
    middle[0] += model->points[i].x / double(model->point_count - 1);
    middle[1] += model->points[i].y / double(model->point_count - 1);
    middle[2] += model->points[i].z / double(model->point_count - 1);
  }
  for (int j = 0; j < model->polygon_count; j++) {
    const ModelPolygon& polygon = model->polygons[j];
    const ModelPoint& a = model->points[polygon.corners[0]];
    const ModelPoint& b = model->points[polygon.corners[1]];
    const ModelPoint& c = model->points[polygon.corners[2]];
    const double u[3] = {double(b.x - a.x), double(b.y - a.y), double(b.z - a.z)};
    const double v[3] = {double(c.x - a.x), double(c.y - a.y), double(c.z - a.z)};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                         u[0] * v[1] - u[1] * v[0]};
    const double out[3] = {a.x - middle[0], a.y - middle[1], a.z - middle[2]};
    if (n[0] * out[0] + n[1] * out[1] + n[2] * out[2] <= 0) return false;
  }
  return true;
}

// A cube wound inside out, as some exporters write STL files, comes in with its faces out; a
// cube wound right stays so.
TEST_F(Convert, InsideOutModelTurnedRound) {
  const std::string points =
      "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n";
  // Counter-clockwise seen from outside, as OBJ wants its front faces.
  const std::string outward = "f 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n";
  const std::string inward = "f 2 3 4 1\nf 8 7 6 5\nf 5 6 2 1\nf 6 7 3 2\nf 7 8 4 3\nf 8 5 1 4\n";
  for (const std::string& faces : {outward, inward}) {
    write_file(directory + "/cube.obj", points + faces);
    const RunResult result = run_companion("convert cube.obj -o out.txt --flat", directory);
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_NE(viewer_reads(directory + "/out.txt"), "<no model>");
    EXPECT_EQ(model_get(1)->polygon_count, 6);
    EXPECT_TRUE(all_face_out(model_get(1))) << read_file(directory + "/out.txt");
  }
}

struct PlaceCase {
  const char* label;
  const char* input;  // file name in the scratch directory
  std::string text;
  const char* options;
  int status;
  const char* model;    // what the viewer reads from the output
  const char* message;  // within standard error
};

std::ostream& operator<<(std::ostream& os, const PlaceCase& c) { return os << c.label; }

const std::string kUnitTriangle = "o tri\nv 0.25 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
const std::string kPyramid =
    "Name:Pyramid\npoint 1:-7,0,36\npoint 2:-7,-14,-12\n"
    "point 3:-7,14,-12\npoint 4:21,0,0\n====\n"
    "polyg 1:RED,4,2,3\npolyg 2:DARK_RED,1,4,3\n";

// A bumpy grid of 1681 points and 3200 triangles, far beyond the limits.
std::string bumpy_grid() {
  std::string text;
  for (int i = 0; i <= 40; i++)
    for (int j = 0; j <= 40; j++)
      text += "v " + std::to_string(i) + " " + std::to_string(j) + " " +
              std::to_string(3 * std::sin(i / 4.0) * std::cos(j / 5.0)) + "\n";
  for (int i = 0; i < 40; i++)
    for (int j = 0; j < 40; j++) {
      const int a = i * 41 + j + 1, b = a + 1, c = a + 41, d = c + 1;
      text += "f " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(d) + "\n";
      text += "f " + std::to_string(a) + " " + std::to_string(d) + " " + std::to_string(c) + "\n";
    }
  return text;
}

// A COLLADA scene whose nodes nest 100,000 deep.
std::string deep_collada() {
  std::string text =
      "<?xml version=\"1.0\"?><COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" "
      "version=\"1.4.1\"><library_visual_scenes><visual_scene id=\"s\">";
  for (int i = 0; i < 100000; i++) text += "<node>";
  for (int i = 0; i < 100000; i++) text += "</node>";
  return text +
         "</visual_scene></library_visual_scenes><scene><instance_visual_scene "
         "url=\"#s\"/></scene></COLLADA>\n";
}

const PlaceCase kPlaceCases[] = {
    // Scaling happens on the exact coordinates, before they are cut to whole numbers; a y-up
    // file's x is turned to the model's left.
    {"ObjScaledBeforeTruncation", "t.obj", kUnitTriangle, "--scale 10 --no-centre --flat", 0,
     "tri|-2,0,0;0,10,0;-10,0,0;|255:1,2,3;", "spans 10 units, a speck"},
    {"MirrorKeepsX", "t.obj", kUnitTriangle, "--scale 10 --no-centre --flat --mirror", 0,
     "tri|2,0,0;10,0,0;0,10,0;|255:1,2,3;", nullptr},
    {"UpAxisGiven", "t.obj", kUnitTriangle, "--scale 10 --no-centre --flat --up z", 0,
     "tri|-2,0,0;0,0,-10;-10,0,0;|255:1,2,3;", nullptr},
    {"ImportCentredAndFittedByDefault", "t.obj", kUnitTriangle, "--flat", 0,
     "tri|50,-100,0;100,100,0;-100,-100,0;|255:1,2,3;", nullptr},
    {"FitMakesTheLargestExtentN", "t.txt", kPyramid, "--fit 96", 0,
     "Pyramid|-14,0,72;-14,-28,-24;-14,28,-24;42,0,0;|49:4,2,3;28:1,4,3;", nullptr},
    {"CentreMovesTheBoxMiddleToTheOrigin", "t.txt", kPyramid, "--centre", 0,
     "Pyramid|-14,0,24;-14,-14,-24;-14,14,-24;14,0,-12;|49:4,2,3;28:1,4,3;", nullptr},
    {"NameGiven", "t.txt", kPyramid, "--name 'Spark Drone'", 0,
     "Spark Drone|-7,0,36;-7,-14,-12;-7,14,-12;21,0,0;|49:4,2,3;28:1,4,3;", nullptr},
    // The reader would take a first point at the origin for the origin and drop it.
    {"PointOneAtTheOriginChangesPlaces", "t.obj", "v 0 0 0\nv 5 0 0\nv 0 5 0\nf 1 2 3\n",
     "--scale 1 --no-centre --flat", 0, "t|0,5,0;0,0,0;-5,0,0;|255:2,1,3;",
     "point 1 lay at the origin"},
    {"CentringOntoPointOne", "t.txt",
     "Name:t\npoint 1:5,5,5\npoint 2:0,0,0\npoint 3:10,10,10\n====\npolyg 1:RED,1,2,3\n",
     "--centre", 0, "t|-5,-5,-5;0,0,0;5,5,5;|49:2,1,3;", "point 1 lay at the origin"},
    // The limits: a file of the own syntax carries 298 points with its polygons; a model of
    // another program is simplified into them, or cut in file order with --truncate.
    {"OwnSyntaxOfTooManyPoints", "t.txt",
     "Name:t\n" +
         [] {
           std::string text;
           for (int i = 1; i <= 299; i++) text += "point 1:" + std::to_string(i) + ",0,1\n";
           return text;
         }() +
         "====\npolyg 1:RED,1,2,3\n",
     "", 1, "<no model>", "more points than the viewer's reader takes (299)"},
    {"BigMeshSimplified", "t.obj", bumpy_grid(), "", 0, nullptr,
     "1681 points and 3200 triangles, simplified to"},
    {"BigMeshTruncated", "t.obj", bumpy_grid(), "--truncate", 0, nullptr,
     "kept the first 298 of 1681 points and 300 of 3200 triangles"},
    {"NothingToFit", "t.txt", "Name:t\npoint 1:1,1,1\npoint 2:1,1,1\n====\npolyg 1:RED,1,2\n",
     "--fit 10", 1, "<no model>", "every point lies in one place"},
    {"NoTriangle", "t.obj", "v 1 1 1\nv 1 1 1\nv 1 1 1\nf 1 2 3\n", "", 1, "<no model>",
     "t.obj: the model has no triangle with an area"},
    // The import library's own words follow the format's name.
    {"LibraryRefuses", "t.ply",
     "ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\nend_header\n", "", 1, "<no model>",
     "t.ply: Stanford PLY: "},
    {"NotAModel", "t.obj", "%PDF-1.4 and so on\n", "", 1, "<no model>",
     "t.obj: a PDF document, not a model"},
    // The import library overruns its stack on this file; it reads in a process of its own,
    // so convert says why and ends as it should.
    {"LibraryCrashIsAReason", "deep.dae", deep_collada(), "", 1, "<no model>",
     "deep.dae: the import library failed on this file"},
};

class ConvertPlacing : public Convert, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(ConvertPlacing, WritesWhatTheViewerLoads) {
  const PlaceCase& c = GetParam();
  write_file(directory + "/" + c.input, c.text);
  const RunResult result =
      run_companion(std::string("convert ") + c.input + " -o out.txt " + c.options, directory);
  EXPECT_EQ(result.status, c.status) << result.err;
  if (c.model) {
    EXPECT_EQ(viewer_reads(directory + "/out.txt"), c.model);
  } else if (c.status == 0) {
    EXPECT_NE(viewer_reads(directory + "/out.txt"), "<no model>");
    EXPECT_LE(model_get(1)->point_count, 299);
  }
  if (c.message) {
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ConvertPlacing, ::testing::ValuesIn(kPlaceCases),
                         [](const auto& info) { return std::string(info.param.label); });

// 300 polygons and more in the own syntax: the reader stops at 300; convert refuses, or keeps
// them with --truncate.
TEST_F(Convert, OwnSyntaxBeyondThreeHundredPolygons) {
  std::string text = "Name:many\npoint 1:1,0,0\npoint 2:0,1,0\npoint 3:0,0,1\n====\n";
  for (int i = 0; i < 305; i++) text += "polyg 1:RED,1,2,3\n";
  write_file(directory + "/many.txt", text);
  RunResult result = run_companion("convert many.txt -o out.txt", directory);
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("--truncate keeps what its reader reads"), std::string::npos);
  result = run_companion("convert many.txt -o out.txt --truncate", directory);
  EXPECT_EQ(result.status, 0) << result.err;
  viewer_reads(directory + "/out.txt");
  EXPECT_EQ(model_get(1)->polygon_count, 300);
}

// -o goes through the viewer's writer: a link planted at the name a save once used is never
// followed, a link given as OUT keeps pointing at the file that now holds the model, and a
// replaced file keeps its permission bits.
TEST_F(Convert, OutputSavedSafely) {
  const std::string in = "'" + fixture_path("companion/pyramid.txt") + "'";
  ASSERT_EQ(run_companion("convert " + in + " -o plain.txt", directory).status, 0);
  const std::string model = read_file(directory + "/plain.txt");
  ASSERT_EQ(mkdir((directory + "/elsewhere").c_str(), 0755), 0);
  const std::string victim = directory + "/elsewhere/victim.txt";
  const std::string mine = directory + "/elsewhere/mine.txt";
  write_file(victim, "victim\n");
  write_file(mine, "mine\n");
  ASSERT_EQ(symlink(victim.c_str(), (directory + "/planted.txt.tmp").c_str()), 0);
  ASSERT_EQ(symlink(mine.c_str(), (directory + "/linked.txt").c_str()), 0);
  write_file(directory + "/private.txt", "earlier\n");
  ASSERT_EQ(chmod((directory + "/private.txt").c_str(), 0600), 0);

  for (const char* out : {"planted.txt", "linked.txt", "private.txt"}) {
    const RunResult result = run_companion("convert " + in + " -o " + out, directory);
    EXPECT_EQ(result.status, 0) << out << ": " << result.err;
  }
  EXPECT_EQ(read_file(victim), "victim\n");
  EXPECT_EQ(read_file(directory + "/planted.txt"), model);
  char link[4096] = {};
  ASSERT_GT(readlink((directory + "/linked.txt").c_str(), link, sizeof link - 1), 0);
  EXPECT_EQ(std::string(link), mine);
  EXPECT_EQ(read_file(mine), model);
  struct stat status;
  ASSERT_EQ(lstat((directory + "/private.txt").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  EXPECT_EQ(read_file(directory + "/private.txt"), model);

  // What cannot be replaced is refused with its cause, and left as it was.
  const RunResult refused = run_companion("convert " + in + " -o elsewhere", directory);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("elsewhere: cannot write: Is a directory"), std::string::npos)
      << refused.err;
}

}  // namespace
