// The model file reader: line rules, states, both syntaxes, the limits, and its diagnostics.

#include <unistd.h>  // Required for: chdir() to read a fixture by its bare name

#include <cstring>
#include <string>
#include <vector>

#include "headless.h"
#include "model/model_file.h"
#include "model_test_support.h"

namespace {

// Five points and a separator, so polygon cases can name points 1 to 5.
#define FIVE_POINTS                                                                     \
  "Name:t\npoint 1:1,0,0\npoint 2:0,1,0\npoint 3:0,0,1\npoint 4:1,1,0\npoint 5:1,0,1\n" \
  "====\n"
// The describe_model text FIVE_POINTS gives before any polygon: name t, the five points and the
// closing bar, so a case appends only its polygon part, as in FIVE_POINTS_READ "0:5".
#define FIVE_POINTS_READ "t|1,0,0;0,1,0;0,0,1;1,1,0;1,0,1|"

// Three vertices of a 3D Studio object; faces name them 0 to 2.
#define THREE_VERTICES                                                                \
  "Named object: \"Box\"\nTri-mesh, Vertices: 3     Faces: 2\nVertex list:\n"         \
  "Vertex 0:  X: 1 Y: 0 Z: 0\nVertex 1:  X: 0 Y: 1 Z: 0\nVertex 2:  X: 0 Y: 0 Z: 1\n" \
  "Face list:\n"
// The describe_model text for THREE_VERTICES before any face: a 3D Studio model takes its name
// from the path, so cube.asc gives the seven characters cube.as, then the three vertices in order.
#define THREE_VERTICES_READ "cube.as|1,0,0;0,1,0;0,0,1|"

// A null expected demands more than an empty description: the read must leave model 1 byte for
// byte as SetUp kept it, both tables included.
struct ReaderCase {
  const char* what;
  const char* text;      // the file, read as cube.asc in the working directory
  const char* expected;  // describe_model of model 1 after reading; null: model 1 untouched
};

// Each row is read on its own into a model 1 put back first. Several rows turn on number handling:
// a corner of 65537 keeps its low 16 bits and becomes 1, while a colour of 4294967345, which is
// 2^32 + 49, gives 255 rather than wrapping to 49. Faces count vertices from 0 in the file and the
// description counts points from 1, so A:0 B:1 C:2 shows as 1,2,3.
const ReaderCase READER_CASES[] = {
    // Polygon lines.
    {"no comma: colour 0, the whole text is corners", FIVE_POINTS "polyg 1:5\n",
     FIVE_POINTS_READ "0:5"},
    {"an empty colour token gives 255", FIVE_POINTS "polyg 1:,1,2,3\n",
     FIVE_POINTS_READ "255:1,2,3"},
    {"an unknown colour name gives 255", FIVE_POINTS "polyg 1:nosuch,1,2,3\n",
     FIVE_POINTS_READ "255:1,2,3"},
    {"names in any case, numbers before names",
     FIVE_POINTS "polyg 1:yellow_1,1,2,3\npolyg 2:red,1,2\npolyg 3:RED,1,2\npolyg 4:49,1,2\n"
                 "polyg 5:3,1,2\npolyg 6:  GOLD,1\n",
     FIVE_POINTS_READ "37:1,2,3;49:1,2;49:1,2;49:1,2;3:1,2;39:1"},
    {"first corner 0 is refused and the next polygon takes its number",
     FIVE_POINTS "polyg 1:RED,0,2,3\npolyg 2:GOLD,4,5\n", FIVE_POINTS_READ "39:4,5"},
    {"eight corners at most, each its low 16 bits",
     FIVE_POINTS "polyg 1:RED,1,2,3,4,5,1,2,3,4\npolyg 2:RED,65537,2\n",
     FIVE_POINTS_READ "49:1,2,3,4,5,1,2,3;49:1,2"},
    {"a corner 0 ends the polygon", FIVE_POINTS "polyg 1:RED,1,0,3\n", FIVE_POINTS_READ "49:1"},
    {"a corner that names no point refuses the polygon",
     FIVE_POINTS "polyg 1:RED,1,2,6\npolyg 2:RED,1,-1,2\npolyg 3:RED,65536,1\npolyg 4:GOLD,5,4\n",
     FIVE_POINTS_READ "39:5,4"},
    {"colour numbers outside 0 to 255 give 255",
     FIVE_POINTS "polyg 1:256,1,2\npolyg 2:-1,1,2\npolyg 3:4294967345,1,2\npolyg 4:255,1,2\n",
     FIVE_POINTS_READ "255:1,2;255:1,2;255:1,2;255:1,2"},
    {"a colour token past 11 characters is cut: a leading number stays, a name fails",
     FIVE_POINTS "polyg 1:49abcdefghijkl,1,2\npolyg 2:YELLOW_1YELLOW_1,1,2\n",
     FIVE_POINTS_READ "49:1,2;255:1,2"},
    // Point lines and the origin.
    {"the comma must follow the number; blanks may come before one",
     "Name:t\npoint 1:10 ,20,30\npoint 2:10, 20, 30\npoint 3: -4,+5,6 and more\n====\n"
     "polyg 1:RED,1,2\n",
     "t|10,20,30;-4,5,6|49:1,2"},
    {"a first point at the origin stands for the origin",
     "Name:t\npoint 0:0,0,0\npoint 1:1,2,3\n====\npolyg 1:RED,1\n", "t|1,2,3|49:1"},
    {"a real first point at the origin is lost and the later ones move down",
     "Name:t\npoint 1:0,0,0\npoint 2:1,2,3\npoint 3:4,5,6\npoint 4:0,0,0\n====\n"
     "polyg 1:RED,1,2,3\npolyg 2:GOLD,1,2,4\n",
     "t|1,2,3;4,5,6;0,0,0|49:1,2,3"},
    // Headers, separators, comments and line ends.
    {"no \"====\" gives no model", "Name:t\npoint 1:1,2,3\npolyg 1:RED,1\n", nullptr},
    {"no header gives no model", "point 1:1,2,3\n====\npolyg 1:RED,1\n", nullptr},
    {"points but no polygon give no model", "Name:t\npoint 1:1,2,3\n====\npolyg 1:RED,0\n",
     nullptr},
    {"a comment is no header", "#Name:x\npoint 1:1,2,3\n====\npolyg 1:RED,1\n", nullptr},
    {"comments with # and /",
     "Name:t\n/point 1:9,9,9\n#point 1:8,8,8\npoint 1:1,2,3\n====\n"
     "polyg 1:RED,1\n",
     "t|1,2,3|49:1"},
    {"separators out of place are ignored",
     "====\nName:t\nFace list:\npoint 1:1,2,3\n====\n====\npolyg 1:RED,1\n", "t|1,2,3|49:1"},
    {"the name keeps its blanks and 32 characters",
     "Name:  0123456789012345678901234567890123\npoint 1:1,2,3\n====\npolyg 1:RED,1\n",
     "  012345678901234567890123456789|1,2,3|49:1"},
    {"a second header renames, the counts go on; CR LF and a lone CR at the end",
     "Name:t\r\npoint 1:1,2,3\r\n====\r\npolyg 1:RED,1\r\nName:u\npoint 1:4,5,6\n====\n"
     "polyg 1:GOLD,2\nName:v\r",
     "v|1,2,3;4,5,6|49:1;39:2"},
    // The 3D Studio export.
    {"3D Studio: truncation toward zero, the origin kept, one-based faces, materials",
     "Named object: \"Box\"\nTri-mesh, Vertices: 3     Faces: 2\nVertex list:\n"
     "Vertex 0:  X: 0.0  Y: 0.0  Z: 0.0\nVertex 1:  X: 1.5  Y: -2.9  Z: 36.9\n"
     "Vertex 2:  X: -0.5  Y: 7  Z: 1e2\nFace list:\nFace 0:    A:0 B:1 C:2 AB:1 BC:1 CA:1\n"
     "Material:\"Material49\"\nFace 1:    A:2 B:1 C:0 AB:1 BC:1 CA:1\n"
     "Material: \"Material300\"\nFace 2:    A:0 B:0 C:0\nMaterial:\"Material4294967345\"\n",
     "cube.as|0,0,0;1,-2,36;0,7,100|49:1,2,3;255:3,2,1;255:1,1,1"},
    {"a face after a face is a face; any line but a material line keeps its own rules",
     THREE_VERTICES "Face 0: A:0 B:1 C:2\n\nMaterial:\"Material7\"\nFace 1: A:2 B:1 C:0\n"
                    "Face 2: A:1 B:0 C:2\nMaterial:\"Material39\"\n\nFace 3: A:1 B:2 C:0\n"
                    "Material:\"Material2\"\n",
     THREE_VERTICES_READ "255:1,2,3;255:3,2,1;39:2,1,3;2:2,3,1"},
    {"a \"Smoothing:\" line after the material line is a data line that does not read",
     THREE_VERTICES "Face 0: A:0 B:1 C:2\nMaterial:\"Material49\"\nSmoothing:  1\n"
                    "Face 1: A:2 B:1 C:0\nMaterial:\"Material28\"\nSmoothing:  1, 2\n",
     THREE_VERTICES_READ "49:1,2,3;28:3,2,1"},
    {"a material line after a face line that does not read is no one's; \"Steel\" gives 255",
     THREE_VERTICES "Face 0: A:0 B:1\nMaterial:\"Material4\"\nFace 1: A:0 B:1 C:2\n"
                    "Material:\"Steel\"\nFace 2: A:2 B:1 C:0\nMaterials: \"Material5\"\n",
     THREE_VERTICES_READ "255:1,2,3;255:3,2,1"},
    {"a face that names no vertex is refused",
     THREE_VERTICES "Face 0: A:0 B:1 C:3\nMaterial:\"Material1\"\nFace 1: A:-1 B:0 C:1\n"
                    "Material:\"Material1\"\nFace 2: A:0 B:-1 C:1\nMaterial:\"Material1\"\n"
                    "Face 3: A:0 B:1\nMaterial:\"Material1\"\nFace 4: A:2 B:0 C:1\n"
                    "Material:\"Material4\"\n",
     THREE_VERTICES_READ "4:3,1,2"},
    {"vertex coordinates beyond 32 bits are saturated, not a number gives 0",
     "Named object:\nVertex 0: X: 1e10 Y: -1e10 Z: nan\n"
     "Vertex 1: X: inf Y: 2147483520 Z: -2147483648\nFace list:\nFace 0: A:0 B:1 C:1\n"
     "Material:\"Material1\"\n",
     "cube.as|2147483647,-2147483648,0;2147483647,2147483520,-2147483648|1:1,2,2"},
    {"two objects: each names its own vertices from 0, the origin kept, no other's points",
     "Named object: a\nVertex 0: X: 0 Y: 0 Z: 0\nFace list:\nFace 0: A:0 B:0 C:0\n"
     "Material:\"Material2\"\nNamed object: b\nVertex 0: X: 0 Y: 0 Z: 0\n"
     "Vertex 1: X: 3 Y: 0 Z: 0\nFace list:\nFace 0: A:1 B:0 C:1\nMaterial:\"Material4\"\n"
     "Face 1: A:2 B:0 C:1\nFace 2: A:0 B:-1 C:1\nFace 3: A:-1 B:0 C:1\nFace 4: A:1 B:1 C:0\n"
     "Material:\"Material5\"\n",
     "cube.as|0,0,0;0,0,0;3,0,0|2:1,1,1;4:3,2,3;5:3,3,2"},
    {"an object after a model in the own syntax counts the points that model stored",
     "Name:t\npoint 1:0,0,0\npoint 2:5,5,5\n====\npolyg 1:RED,1\nNamed object: b\n"
     "Vertex 0: X: 1 Y: 1 Z: 1\nFace list:\nFace 0: A:0 B:0 C:0\n",
     "cube.as|5,5,5;1,1,1|49:1;255:2,2,2"},
    {"3D Studio without a face list gives no model",
     "Named object: a\nVertex 0: X: 1 Y: 0 Z: 0\nFace 0: A:0 B:0 C:0\nMaterial:\"Material2\"\n",
     nullptr},
    {"own-syntax lines in a 3D Studio object read as nothing",
     "Named object: a\npoint 1:1,2,3\nVertex 0: X: 1 Y: 0 Z: 0\nFace list:\npolyg 1:RED,1,1,1\n"
     "\nFace 0: A:0 B:0 C:0\nMaterial:\"Material2\"\n",
     "cube.as|1,0,0|2:1,1,1"},
};

// Takes ModelFileTest's SetUp and TearDown: model 1 kept and put back, the working directory a
// scratch directory named for the test, the diagnostics hook cleared afterwards.
class ModelReaderTest : public ModelFileTest {};

TEST_F(ModelReaderTest, ReadsEveryCaseOfTheTable) {
  for (const ReaderCase& c : READER_CASES) {
    // All rows share one test, so this labels any failure in the pass with the row's text.
    SCOPED_TRACE(c.what);
    // Puts model 1 back before each row, so nothing an earlier row read carries over and
    // model_1_unchanged compares against the state SetUp kept.
    restore_model_1();
    // Every row uses this one name; the 3D Studio rows depend on it for the model name cube.as.
    write_text("cube.asc", c.text);
    // The load's own result is not examined; the only outcome checked is model 1.
    load_model_file("cube.asc");
    if (c.expected) {
      EXPECT_EQ(describe_model(model_get(1)), c.expected);
    } else {
      // On failure, prints what model 1 now describes as, to show what a refused file still
      // stored.
      EXPECT_TRUE(model_1_unchanged()) << describe_model(model_get(1));
    }
  }
}

TEST_F(ModelReaderTest, AFileThatCannotBeOpenedChangesNothing) {
  load_model_file("no such file");
  // directory is the scratch directory SetUp moved into: a path that exists but is no regular
  // file, which must also leave model 1 alone.
  load_model_file(directory.c_str());
  EXPECT_TRUE(model_1_unchanged());
}

// A model file from a 3D Studio export, named by the first seven characters of the path.
TEST_F(ModelReaderTest, ReadsA3DStudioExportNamedByItsPath) {
  const std::string fixtures = fixture_path("model");
  // Moves into the fixture directory so the file is loaded by its bare name and the model name
  // comes out as cube.as, with no directory in front.
  ASSERT_EQ(chdir(fixtures.c_str()), 0);
  load_model_file("cube.asc");
  // Returns to the scratch directory straight after the load, before any check below can end the
  // test early.
  ASSERT_EQ(chdir(directory.c_str()), 0);
  const Model* model = model_get(1);
  // Compares the whole name field: seven characters and 25 zero bytes, 32 in all, so nothing may
  // be left over after the name.
  EXPECT_EQ(std::string(model->name, MODEL_NAME_SIZE),
            std::string("cube.as") + std::string(25, '\0'));
  // Slot 0 is counted but holds the origin, so 9 means eight stored vertices.
  ASSERT_EQ(model->point_count, 9);
  ASSERT_EQ(model->polygon_count, 12);
  EXPECT_EQ(model->points[1].x, -20);
  EXPECT_EQ(model->points[8].z, 20);
  EXPECT_EQ(model->polygons[0].colour, 49);
  EXPECT_EQ(model->polygons[11].colour, 11);
  // Each face line names three vertices A, B and C, so every polygon has its third corner set and
  // its fourth empty.
  for (int j = 0; j < model->polygon_count; j++) {
    EXPECT_NE(model->polygons[j].corners[2], 0);
    EXPECT_EQ(model->polygons[j].corners[3], 0);
  }
}

// Gives count point lines numbered from 1, each with x equal to its number, so a test can see
// which line landed in which slot; point_lines(2) is "point 1:1,0,0\npoint 2:2,0,0\n".
std::string point_lines(int count) {
  std::string text;
  for (int i = 1; i <= count; i++)
    text += "point " + std::to_string(i) + ":" + std::to_string(i) + ",0,0\n";
  return text;
}

// Gives count polygon lines on points 1 and 2, each coloured by its number modulo 256, so polygon
// 300 has colour 44 and the last accepted polygon can be told apart.
std::string polygon_lines(int count) {
  std::string text;
  for (int j = 1; j <= count; j++)
    text += "polyg " + std::to_string(j) + ":" + std::to_string(j % 256) + ",1,2\n";
  return text;
}

// Gives one object named big with count vertices, x equal to the vertex number, and a face list
// holding one face on vertices 0, 1 and 2 in colour 1; with fewer than three vertices that face
// names a vertex that does not exist.
std::string vertex_and_face_lines(int count) {
  std::string text = "Named object: big\n";
  for (int k = 0; k < count; k++)
    text += "Vertex " + std::to_string(k) + ": X: " + std::to_string(k) + " Y: 0 Z: 0\n";
  text += "Face list:\nFace 0: A:0 B:1 C:2\nMaterial:\"Material1\"\n";
  return text;
}

// One diagnostic as collected, the file line it concerns and its text; == lets EXPECT_EQ compare
// whole vectors of them.
struct Note {
  int line;
  std::string why;
  bool operator==(const Note& o) const { return line == o.line && why == o.why; }
};

// Diagnostics hook: context is the std::vector<Note> a test stored in
// model_file_diagnostic_context, and why is copied into a std::string, so the text need not
// outlive the call.
void collect_note(void* context, int line_number, const char* why) {
  static_cast<std::vector<Note>*>(context)->push_back(Note{line_number, why});
}

// Found by gtest through the argument's namespace, so a failed comparison prints each Note as
// line: why.
void PrintTo(const Note& n, std::ostream* os) { *os << n.line << ": " << n.why; }

// The table holds 300 points with the origin: 298 read points leave room for the separator.
TEST_F(ModelReaderTest, FillsThePointAndPolygonTablesToTheirLimit) {
  std::vector<Note> notes;
  // TearDown sets both hook variables back to null, so the reader never calls back into this
  // vector once it is gone.
  model_file_diagnostic = collect_note;
  model_file_diagnostic_context = &notes;

  write_text("m.txt", "Name:big\n" + point_lines(298) + "====\n" + polygon_lines(305));
  load_model_file("m.txt");
  const Model* model = model_get(1);
  // Slot 0 plus the 298 read points.
  EXPECT_EQ(model->point_count, 299);
  EXPECT_EQ(model->points[298].x, 298);
  ASSERT_EQ(model->polygon_count, 300);
  EXPECT_EQ(model->polygons[299].colour, 300 % 256);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0],
            (Note{1 + 298 + 1 + 301, "polygon table full: the rest of the file is not read"}));

  // 299 points fill the table: the separator arrives in state 2, the polygons after it in 3.
  restore_model_1();
  notes.clear();
  // With the origin in slot 0, 299 points fill all 300 slots.
  write_text("m.txt", "Name:big\n" + point_lines(299) + "====\n" + polygon_lines(2));
  load_model_file("m.txt");
  // No polygon is accepted, and points without a polygon give no model, so model 1 stays as kept.
  EXPECT_TRUE(model_1_unchanged());
  EXPECT_EQ(notes, (std::vector<Note>{{301, "point table full: \"====\" ignored"},
                                      {302, "point table full: data line ignored"},
                                      {303, "point table full: data line ignored"}}));

  // Without the separator, the line after the one that filled the table is a polygon line.
  restore_model_1();
  write_text("m.txt", "Name:big\n" + point_lines(299) + polygon_lines(2));
  load_model_file("m.txt");
  EXPECT_EQ(model->point_count, 300);
  EXPECT_EQ(model->polygon_count, 1);

  restore_model_1();
  // 299 vertices fill the table as 299 points did, so the face list is never reached and no model
  // results.
  write_text("m.txt", vertex_and_face_lines(299));
  load_model_file("m.txt");
  EXPECT_TRUE(model_1_unchanged());
  // 298 vertices leave room: slot 0 plus 298 gives 299 points, and the one face is read.
  write_text("m.txt", vertex_and_face_lines(298));
  load_model_file("m.txt");
  EXPECT_EQ(model->point_count, 299);
  EXPECT_EQ(model->polygon_count, 1);

  // Two objects: the second's faces lie on its own points up to the last the table holds;
  // when its vertices overflow the table, its face list is never reached.
  for (int second : {98, 99}) {
    SCOPED_TRACE(second);
    restore_model_1();
    // The extra face joins vertex 0 and the second object's last vertex, second - 1, both numbered
    // within that object.
    write_text("m.txt", vertex_and_face_lines(200) + vertex_and_face_lines(second) +
                            "Face 1: A:0 B:" + std::to_string(second - 1) + " C:1\n");
    load_model_file("m.txt");
    // Slot 0, the first object's 200 vertices and the second's: 299 or 300 points.
    EXPECT_EQ(model->point_count, 1 + 200 + second);
    // Keeps the polygon part only, from the last bar on.
    const std::string polygons = describe_model(model).substr(describe_model(model).rfind('|'));
    // For 98: the first object's face on points 1 to 3, the second object's face on its own
    // vertices 0 to 2, stored as points 201 to 203, and the extra face with vertex 97 as point
    // 298, coloured 255 since no material line follows it.
    EXPECT_EQ(polygons, second == 98 ? "|1:1,2,3;1:201,202,203;255:201,298,202" : "|1:1,2,3");
  }
}

// One read takes 249 characters: a 300-character line is a line of 249 and one of 51.
TEST_F(ModelReaderTest, ReadsALongLineAsPiecesOf249Characters) {
  std::vector<Note> notes;
  model_file_diagnostic = collect_note;
  model_file_diagnostic_context = &notes;
  // One full read takes the "#" and 248 x's, a comment; the remaining 5 + 46 characters read as a
  // line of their own that gives the point 1,2,3.
  const std::string comment_then_point =
      "#" + std::string(248, 'x') + "1,2,3" + std::string(46, ' ');
  ASSERT_EQ(comment_then_point.size(), 300u);
  // Exactly 249 characters before CR LF: the line end alone is the second read, an empty line.
  const std::string full_read = "#" + std::string(248, 'y');
  // File lines: 1 header, 2 the long line, 3 the 249-character line, 4 separator, 5 and 6 the
  // polygons.
  write_text("m.txt", "Name:long\n" + comment_then_point + "\n" + full_read + "\r\n" +
                          "====\npolyg 1:RED,1\npolyg 2:RED,7\n");
  load_model_file("m.txt");
  EXPECT_EQ(describe_model(model_get(1)), "long|1,2,3|49:1");
  EXPECT_EQ(notes,
            (std::vector<Note>{{2, "line longer than 249 characters: the rest is read as a line"},
                               {6, "corner names no point: polygon not accepted"}}));
}

TEST_F(ModelReaderTest, ReportsEveryLineItIgnoresOrChanges) {
  std::vector<Note> notes;
  model_file_diagnostic = collect_note;
  model_file_diagnostic_context = &notes;
  write_text("broken.txt",
             "point 1:1,2,3\n"                // 1
             "====\n"                         // 2
             "Name:t\n"                       // 3
             "point 1:1 ,2,3\n"               // 4
             "point 1:0,0,0\n"                // 5
             "point 1:1,2,3\n"                // 6
             "point 2:4,5,6\n"                // 7
             "Face list:\n"                   // 8
             "====\n"                         // 9
             "polyg 1:nosuch,1,2\n"           // 10
             "polyg 2:RED,0,1\n"              // 11
             "polyg 3:RED,1,3\n"              // 12
             "polyg 4:300,1,2\n"              // 13
             "polyg 5:RED,1,0,2\n"            // 14
             "polyg 6:ABCDEFGHIJKLM,1\n"      // 15
             "# a comment\n"                  // 16
             "\n"                             // 17
             "Named object: x\n"              // 18
             "Vertex 0: X: 1e10 Y: 0 Z: 0\n"  // 19
             "Vertex list:\n"                 // 20
             "Face list:\n"                   // 21
             "Face 0: A:0 B:1 C:9\n"          // 22
             "Material:\"Material999\"\n"     // 23
             "Face 1: A:0 B:0 C:0\n"          // 24
             "Smoothing: 1\n"                 // 25
             "Face 2: A:0 B:1\n"              // 26
             "Material:\"Material1\"\n"       // 27
             "Face 3: A:0 B:0 C:0\n"          // 28
             "Material:\"Steel\"\n");         // 29
  load_model_file("broken.txt");
  EXPECT_EQ(describe_model(model_get(1)),
            "broken.|1,2,3;4,5,6;2147483647,0,0|255:1,2;255:1,2;49:1;255:1;255:3,3,3;255:3,3,3");
  EXPECT_EQ(notes,
            (std::vector<Note>{{1, "no header line yet: data line ignored"},
                               {2, "\"====\" outside a point list: ignored"},
                               {4, "point line does not read"},
                               {5, "first point at the origin: taken as the origin, not stored"},
                               {8, "\"Face list:\" outside a vertex list: ignored"},
                               {10, "unknown colour name: 255"},
                               {11, "first corner 0 or missing: polygon not accepted"},
                               {12, "corner names no point: polygon not accepted"},
                               {13, "colour outside 0 to 255: 255"},
                               {14, "corner 0 ends the polygon: later corners dropped"},
                               {15, "colour token longer than 11 characters: cut to 11"},
                               {15, "unknown colour name: 255"},
                               {19, "vertex coordinate outside 32 bits: saturated"},
                               {20, "vertex line does not read"},
                               {23, "colour outside 0 to 255: 255"},
                               {22, "corner names no point: face not accepted"},
                               {25, "face line does not read"},
                               {26, "face line does not read"},
                               {27, "face line does not read"},
                               {29, "material line without a colour number: colour 255"}}));
}

}  // namespace
