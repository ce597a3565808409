// korvane_model check on broken files: each gives its FILE:LINE finding, with the hint for
// the known export mistakes, the face findings, the verdict and the exit status.

#include <gtest/gtest.h>

#include <string>

#include "companion_test_support.h"

namespace {

// One file written under file into the test's directory and run through check; the run must end
// with status and print finding as one whole line.
struct CheckCase {
  const char* label;
  const char* file;  // the name it is written under
  std::string text;
  int status;
  const char* finding;  // a whole line of the report
};

// Lets gtest print a case by its label rather than by its bytes.
std::ostream& operator<<(std::ostream& os, const CheckCase& c) { return os << c.label; }

// Distinct points numbered 1 to count; points(2) gives "point 1:1,1,1\npoint 2:2,1,1\n".
std::string points(int count) {
  std::string text;
  for (int i = 1; i <= count; i++)
    text += "point " + std::to_string(i) + ":" + std::to_string(i) + ",1,1\n";
  return text;
}

// Header, three points and the separator, but no polygon: alone it gives no model, as
// VerdictOfNoModel expects. Its first 7 characters are the header line, and all but its last 5
// drop the "====\n".
const std::string kTriangle = "Name:t\npoint 1:0,10,0\npoint 2:10,0,0\npoint 3:0,0,10\n====\n";
const std::string kMesh = "Tri-mesh, Vertices: 3     Faces: 1\nVertex list:\n";
// Three vertices numbered from 0, the points of kTriangle in the 3D Studio syntax.
const std::string kVertices =
    "Vertex 0:  X: 0.0  Y: 10.0  Z: 0.0\nVertex 1:  X: 10.0  Y: 0.0  Z: 0.0\n"
    "Vertex 2:  X: 0.0  Y: 0.0  Z: 10.0\n";

const CheckCase kCheckCases[] = {
    {"DataBeforeHeader", "a.txt", "point 1:1,2,3\n" + kTriangle + "polyg 1:RED,1,2,3\n", 1,
     "a.txt:1: error: no header line yet: data line ignored"},
    {"PointLineBlankBeforeComma", "a.txt", kTriangle.substr(0, 7) + "point 9:10 ,20,30\n", 1,
     "a.txt:2: error: point line does not read"},
    {"UnknownColourName", "a.txt", kTriangle + "polyg 1:MAUVE,1,2,3\n", 1,
     "a.txt:6: error: unknown colour name: 255"},
    {"FirstCornerZero", "a.txt", kTriangle + "polyg 1:RED,1,2,3\npolyg 2:RED,0,2,3\n", 1,
     "a.txt:7: error: first corner 0 or missing: polygon not accepted"},
    {"CornerNamesNoPoint", "a.txt", kTriangle + "polyg 1:RED,1,2,3\npolyg 2:RED,1,2,4\n", 1,
     "a.txt:7: error: corner names no point: polygon not accepted"},
    {"SeparatorOutsidePoints", "a.txt", "====\n" + kTriangle + "polyg 1:RED,1,2,3\n", 1,
     "a.txt:1: error: \"====\" outside a point list: ignored"},
    {"FaceListOutsideVertices", "a.asc",
     "Face list:\nNamed object: \"t\"\n" + kVertices +
         "Face list:\nFace 0: A:0 B:1 C:2\nMaterial:\"Material49\"\n",
     1, "a.asc:1: error: \"Face list:\" outside a vertex list: ignored"},
    {"LineCutAt249", "a.txt", kTriangle + "polyg 1:RED,1,2,3" + std::string(240, ' ') + "\n", 1,
     "a.txt:6: error: line longer than 249 characters: the rest is read as a line"},
    {"TableFull", "a.txt", "Name:big\n" + points(299) + "====\npolyg 1:RED,1,2,3\n", 1,
     "a.txt:301: error: point table full: \"====\" ignored"},
    {"FaceAfterFaceIsAFace", "a.asc",
     "Named object: \"t\"\n" + kVertices +
         "Face list:\nFace 0: A:0 B:1 C:2\nFace 1: A:0 B:2 C:1\nMaterial:\"Material49\"\n",
     0, "a.asc: the viewer loads \"a.asc\": 3 points, 2 polygons; 0 errors, 0 warnings, 0 notes"},
    {"SmoothingLineIsANote", "a.asc",
     "Named object: \"t\"\n" + kVertices +
         "Face list:\nFace 0: A:0 B:1 C:2\nMaterial:\"Material49\"\nSmoothing:  1\n",
     0, "a.asc:8: note: face line does not read"},
    {"MaterialWithoutNumber", "a.asc",
     "Named object: \"t\"\n" + kVertices + "Face list:\nFace 0: A:0 B:1 C:2\nMaterial:\"Steel\"\n",
     0, "a.asc:7: warning: material line without a colour number: colour 255"},
    {"ExportHeadingsAreNotes", "a.asc",
     "Ambient light color: Red=0.3\nNamed object: \"t\"\n" + kMesh + kVertices +
         "Face list:\nFace 0: A:0 B:1 C:2\nMaterial:\"Material49\"\n",
     0, "a.asc:3: note: vertex line does not read (and 1 more line like it, to line 4)"},
    // The hints.
    {"DecimalComma", "a.asc",
     "Named object: \"t\"\nVertex 0:  X: 82,289154  Y: 1.0  Z: 1.0\n" + kVertices +
         "Face list:\nFace 0: A:1 B:2 C:3\nMaterial:\"Material49\"\n",
     1, "a.asc:2: hint: numbers take a decimal point, not a comma: \"82,289154\" is read as 82"},
    {"NamedObjectCapitalO", "a.asc",
     "Named Object: \"t\"\n" + kVertices +
         "Face list:\nFace 0: A:0 B:1 C:2\nMaterial:\"Material49\"\n",
     1,
     "a.asc:1: hint: the viewer knows this line only as \"Named object:\", letter for letter "
     "(here \"Named Object:\")"},
    {"SeparatorWithBlank", "a.txt",
     kTriangle.substr(0, kTriangle.size() - 5) + "==== \n" + "polyg 1:RED,1,2,3\n", 1,
     "a.txt:5: hint: \"====\" must stand alone on its line, with nothing before or after it"},
    // The faces: warnings, which leave the status at 0.
    {"Degenerate", "a.txt", kTriangle + "polyg 1:RED,1,2,3\npolyg 2:RED,1,2,2\n", 0,
     "a.txt: warning: polygon 2: degenerate: corners 2 and 3 are both point 2"},
    {"CornersOnALine", "a.txt",
     "Name:t\npoint 1:10,0,0\npoint 2:20,0,0\npoint 3:30,0,0\n"
     "====\npolyg 1:RED,1,2,3\n",
     0, "a.txt: warning: polygon 1: degenerate: its 3 corners lie on one line"},
    {"WoundAgainst", "a.txt",
     "Name:t\npoint 1:10,0,0\npoint 2:0,10,0\npoint 3:0,0,10\n"
     "point 4:10,10,10\n====\npolyg 1:RED,1,2,3\npolyg 2:RED,1,2,4\n",
     0,
     "a.txt: warning: polygons 1 and 2 both run from point 1 to point 2: one of them is wound "
     "the wrong way round"},
    {"NotFlat", "a.txt",
     "Name:t\npoint 1:0,0,1\npoint 2:100,0,0\npoint 3:100,100,30\n"
     "point 4:0,100,0\n====\npolyg 1:RED,1,2,3,4\n",
     0, "a.txt: warning: polygon 1: not flat: corner 3 (point 3) lies 7.6 units off its plane"},
    // Files of other programs: the format by content, whatever the name, the counts before and
    // after the import; a file that nothing reads in one line, not a finding a line.
    {"ImportedCounts", "a.txt",
     "o t\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 3 2\nf 1 2 4\n"
     "f 1 4 3\nf 2 3 4\n",
     0,
     "a.txt: the viewer imports \"t\" of 4 points and 4 triangles as 4 points, 4 polygons; "
     "0 errors, 0 warnings, 0 notes"},
    {"FormatNamed", "a.txt", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", 0, "a.txt: Wavefront OBJ"},
    {"PictureNotAModel", "a.obj", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(500, 'x'), 1,
     "a.obj: a PNG image, not a model"},
    // Verdicts.
    {"VerdictOfAModel", "a.txt", kTriangle + "polyg 1:RED,1,2,3\n", 0,
     "a.txt: the viewer loads \"t\": 3 points, 1 polygon; 0 errors, 0 warnings, 0 notes"},
    {"VerdictOfNoModel", "a.txt", kTriangle, 1,
     "a.txt: the viewer loads no model from it and keeps its own; 0 errors, 0 warnings, 0 notes"},
};

// Combines CompanionTest's scratch directory and model 1 guard with one CheckCase.
class Check : public CompanionTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(Check, ReportsTheFinding) {
  const CheckCase& c = GetParam();
  write_file(directory + "/" + c.file, c.text);
  // Run inside directory and given the bare file name, so findings begin with that name, as in
  // "a.txt:6:".
  const RunResult result = run_companion(std::string("check ") + c.file, directory);
  EXPECT_EQ(result.status, c.status) << result.out << result.err;
  // The newlines around the finding and before the output make only a whole line match, the first
  // line included; a finding that is only the start of a longer line fails.
  EXPECT_NE(("\n" + result.out).find("\n" + std::string(c.finding) + "\n"), std::string::npos)
      << result.out;
}

// Tests are named by label, so labels must be unique and usable in a test name.
INSTANTIATE_TEST_SUITE_P(Files, Check, ::testing::ValuesIn(kCheckCases),
                         [](const auto& info) { return std::string(info.param.label); });

// The face findings find nothing in the built-in models: flat, convex, wound alike.
class CheckBuiltin : public CompanionTest {};

TEST_F(CheckBuiltin, FindsNothingInTheBuiltInModels) {
  // Built-in models are numbered 1 to 32; the command line cases expect 33 to be refused.
  for (int n = 1; n <= 32; n++) {
    const RunResult result = run_companion("check --builtin " + std::to_string(n), directory);
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("; 0 errors, 0 warnings, 0 notes\n"), std::string::npos)
        << result.out;
  }
}

}  // namespace
