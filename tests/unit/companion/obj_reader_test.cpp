// The OBJ reader on small texts: corners in every form, negative numbers, split faces,
// materials, names, broken faces and the limits; the record changes only with a model.

#include "obj_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "companion_test_support.h"

namespace {

// Runs the OBJ reader over texts built in memory and checks its status and the record of model
// slot 1. Each ObjCase pairs a text and truncate value with the expected status and describe_model
// string, or null when the record must stay as it was. The parameterised test snapshots that
// string first and compares it after the read. Two more tests check the totals and truncation on
// an oversized text, and the messages sent through obj_diagnostic.
struct ObjCase {
  const char* label;
  std::string text;
  // Passed as obj_read_buffer's fourth argument; every case in the table uses 0, and
  // TruncateKeepsWhatFits shows that 1 turns an oversized text into a successful read of what
  // fits.
  int truncate;
  int status;
  const char* model;  // describe_model of the record after an OBJ_OK read
};

// Lets gtest print a failing case by its label.
std::ostream& operator<<(std::ostream& os, const ObjCase& c) { return os << c.label; }

// Vertex i sits at (i, 2, 3), so vertices(2) is "v 1 2 3\nv 2 2 3\n", and the expected records
// list them as i,2,3.
std::string vertices(int count) {
  std::string text;
  for (int i = 1; i <= count; i++) text += "v " + std::to_string(i) + " 2 3\n";
  return text;
}

// Each face reuses vertices 1, 2 and 3, so only the number of faces varies.
std::string faces(int count) {
  std::string text;
  for (int i = 0; i < count; i++) text += "f 1 2 3\n";
  return text;
}

const std::string kSquare = "v 0 0 0\nv 10 0 0\nv 10 10 0\nv 0 10 0\n";

// The limit cases sit just past what fits: 300 vertices or 301 faces give OBJ_TOO_LARGE. The fan
// cases expect 10 corners to become polygons of 8 and 4 corners that share corners 1 and 8.
const ObjCase kObjCases[] = {
    {"PlainFace", kSquare + "f 1 2 3 4\n", 0, OBJ_OK,
     "file|0,0,0;10,0,0;10,10,0;0,10,0;|255:1,2,3,4;"},
    {"CornersWithTextureAndNormal", kSquare + "vt 0 0\nvn 0 0 1\nf 1/1/1 2/1/1 3//1 4/1\n", 0,
     OBJ_OK, "file|0,0,0;10,0,0;10,10,0;0,10,0;|255:1,2,3,4;"},
    {"NegativeNumbersCountBack", kSquare + "f -4 -3 -2\nv 5 5 5\nf -1 -2 -3\n", 0, OBJ_OK,
     "file|0,0,0;10,0,0;10,10,0;0,10,0;5,5,5;|255:1,2,3;255:5,4,3;"},
    {"CoordinatesTruncatedTowardsZero", "v 1.9 -2.9 0.5\nv 3 3 3\nv 4 4 -4.99\nf 1 2 3\n", 0,
     OBJ_OK, "file|1,-2,0;3,3,3;4,4,-4;|255:1,2,3;"},
    {"TenCornersMakeAFanOfTwo", vertices(10) + "f 1 2 3 4 5 6 7 8 9 10\n", 0, OBJ_OK,
     "file|1,2,3;2,2,3;3,2,3;4,2,3;5,2,3;6,2,3;7,2,3;8,2,3;9,2,3;10,2,3;|"
     "255:1,2,3,4,5,6,7,8;255:1,8,9,10;"},
    {"FourteenCornersMakeAFanOfTwo", vertices(14) + "f 1 2 3 4 5 6 7 8 9 10 11 12 13 14\n", 0,
     OBJ_OK,
     "file|1,2,3;2,2,3;3,2,3;4,2,3;5,2,3;6,2,3;7,2,3;8,2,3;9,2,3;10,2,3;11,2,3;12,2,3;13,2,3;"
     "14,2,3;|255:1,2,3,4,5,6,7,8;255:1,8,9,10,11,12,13,14;"},
    {"Materials",
     kSquare + "usemtl Material49\nf 1 2 3\nusemtl gold\nf 1 3 4\nusemtl 17\nf 2 3 4\nusemtl "
               "Wood\nf 1 2 4\n"
               "usemtl Material300\nf 4 3 2\n",
     0, OBJ_OK,
     "file|0,0,0;10,0,0;10,10,0;0,10,0;|49:1,2,3;39:1,3,4;17:2,3,4;255:1,2,4;255:4,3,2;"},
    {"NameFromTheFirstObject", "o  Wing Tip \no other\n" + kSquare + "f 1 2 3\n", 0, OBJ_OK,
     "Wing Tip|0,0,0;10,0,0;10,10,0;0,10,0;|255:1,2,3;"},
    {"CrLfLinesAndComments", "# made by hand\r\nv 1 0 0\r\nv 0 1 0\r\nv 0 0 1\r\nf 1 2 3\r\n", 0,
     OBJ_OK, "file|1,0,0;0,1,0;0,0,1;|255:1,2,3;"},
    {"BrokenFacesDropped", kSquare + "f 1 2 0\nf 1 2 5\nf 1 2\nf 1 x 3\nf 1 2 -5\nf 2 3 4\n", 0,
     OBJ_OK, "file|0,0,0;10,0,0;10,10,0;0,10,0;|255:2,3,4;"},
    {"BrokenVertexKeepsTheNumbering", "v 1 1 1\nv one 2 3\nv 2 2 2\nf 1 2 3\n", 0, OBJ_OK,
     "file|1,1,1;0,0,0;2,2,2;|255:1,2,3;"},
    {"NoFace", kSquare, 0, OBJ_NO_MODEL, nullptr},
    {"Empty", "", 0, OBJ_NO_MODEL, nullptr},
    {"TooManyVertices", vertices(300) + "f 1 2 3\n", 0, OBJ_TOO_LARGE, nullptr},
    {"TooManyPolygons", kSquare + faces(301), 0, OBJ_TOO_LARGE, nullptr},
};

class ObjReader : public CompanionTest, public ::testing::WithParamInterface<ObjCase> {};

TEST_P(ObjReader, ReadsTheModel) {
  const ObjCase& c = GetParam();
  // Taken before the read so that a case with a null model can require the record to be unchanged
  // afterward.
  const std::string before = describe_model(model_get(1));
  const int status =
      obj_read_buffer(c.text.data(), c.text.size(), "dir/file.obj", c.truncate, model_get(1));
  EXPECT_EQ(status, c.status);
  EXPECT_EQ(describe_model(model_get(1)), c.model ? c.model : before);
}

INSTANTIATE_TEST_SUITE_P(Texts, ObjReader, ::testing::ValuesIn(kObjCases),
                         [](const auto& info) { return std::string(info.param.label); });

// What does not fit: 299 vertices are kept, faces on later ones dropped; 300 polygons kept.
TEST_F(ObjReader, TruncateKeepsWhatFits) {
  // 310 vertices and 2 + 305 faces; the totals report all of them even though the untruncated read
  // fails.
  const std::string text = vertices(310) + "f 3 2 1\nf 1 2 305\n" + faces(305);
  EXPECT_EQ(obj_read_buffer(text.data(), text.size(), "t", 0, model_get(1)), OBJ_TOO_LARGE);
  EXPECT_EQ(obj_vertex_total, 310);
  EXPECT_EQ(obj_polygon_total, 307);
  // With truncate 1 the same text reads as OBJ_OK and keeps 300 points and 300 polygons.
  ASSERT_EQ(obj_read_buffer(text.data(), text.size(), "t", 1, model_get(1)), OBJ_OK);
  const Model* model = model_get(1);
  EXPECT_EQ(model->point_count, 300);
  EXPECT_EQ(model->polygon_count, 300);
  // polygons[1] is a later "f 1 2 3", so its third corner is 3, because "f 1 2 305" between them
  // was dropped.
  EXPECT_EQ(model->polygons[1].corners[2], 3);  // the face on vertex 305 is gone
}

// Every line the reader ignores or changes is told, with its line number.
TEST_F(ObjReader, TellsWhatItIgnoresOrChanges) {
  // Static so the captureless lambda can reach it without a capture, and cleared because it
  // outlives each run of the test.
  static std::string told;
  told.clear();
  obj_diagnostic = [](void*, int line, const char* why) {
    told += std::to_string(line) + ": " + why + "\n";
  };
  const std::string text = kSquare + "usemtl Wood\nl 1 2\nf 1 2 9\n" + "f 1 2 3 4 1 2 3 4 1 2\n";
  obj_read_buffer(text.data(), text.size(), "t", 0, model_get(1));
  EXPECT_EQ(told,
            "5: material \"Wood\" names no colour: white (255)\n"
            "6: \"l\" statement not read\n"
            "7: face corner \"9\" names no vertex read so far: face not taken\n"
            "8: face of 10 corners split into 2 polygons\n");
}

}  // namespace
