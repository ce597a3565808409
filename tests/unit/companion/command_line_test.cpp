// korvane_model's command line: help, version, usage errors and their exit status, and the
// info command's report, all through the built program.

#include <gtest/gtest.h>

#include "companion_test_support.h"
#include "headless.h"

namespace {

// One run of the program with args; out and err are substrings the matching stream must contain,
// skipped when nullptr.
struct CommandCase {
  const char* args;
  int status;
  const char* out;  // expected within standard output, or nullptr
  const char* err;  // expected within standard error, or nullptr
};

// Lets gtest print a case by its arguments.
std::ostream& operator<<(std::ostream& os, const CommandCase& c) { return os << c.args; }

class CommandLine : public CompanionTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(CommandLine, GivesItsStatusAndWords) {
  const CommandCase& c = GetParam();
  const std::string fixtures = fixture_path("companion");
  std::string args = c.args;
  // Each "FIX" becomes the absolute fixture directory, because the program runs with the scratch
  // directory as its working directory.
  for (size_t at; (at = args.find("FIX")) != std::string::npos;) args.replace(at, 3, fixtures);
  const RunResult result = run_companion(args, directory);
  EXPECT_EQ(result.status, c.status) << result.err;
  if (c.out) {
    // A substring check, so out need be only part of a line or span several lines.
    EXPECT_NE(result.out.find(c.out), std::string::npos) << result.out;
  }
  if (c.err) {
    EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
  }
  // Messages never mix into what a command reports.
  if (c.status != 0) {
    // A failing run must put its "korvane_model:" messages on standard error only.
    EXPECT_EQ(result.out.find("korvane_model:"), std::string::npos);
  }
}

// The statuses follow one convention here: 0 for a run that does its work, 2 for a command line
// that does not read, 1 for a file that cannot be opened or gives no model.
const CommandCase kCommandCases[] = {
    {"--version", 0, "korvane_model 1.", nullptr},
    {"--help", 0, "Usage: korvane_model COMMAND", nullptr},
    {"", 2, nullptr, "Usage: korvane_model COMMAND"},
    {"show", 2, nullptr, "unknown command 'show'"},
    {"info --help", 0, "Usage: korvane_model info FILE", nullptr},
    {"check -h", 0, "Usage: korvane_model check FILE", nullptr},
    {"convert --help", 0, "Usage: korvane_model convert IN -o OUT", nullptr},
    {"render --help", 0, "Usage: korvane_model render", nullptr},
    {"sheet --help", 0, "Usage: korvane_model sheet -o OUT.png", nullptr},
    // Usage errors.
    {"info", 2, nullptr, "give a FILE or --builtin N"},
    {"info --builtin 33", 2, nullptr, "not a built-in model number"},
    {"info --builtin", 2, nullptr, "--builtin needs a model number"},
    {"info FIX/pyramid.txt --builtin 3", 2, nullptr, "give a FILE or --builtin N"},
    {"info --colour FIX/pyramid.txt", 2, nullptr, "unknown option '--colour'"},
    {"check a.txt b.txt", 2, nullptr, "one FILE only"},
    {"convert FIX/pyramid.txt", 2, nullptr, "give IN and -o OUT"},
    {"convert FIX/pyramid.txt -o x.txt --scale 2 --fit 100", 2, nullptr, "do not go together"},
    {"convert FIX/pyramid.txt -o x.txt --scale 0", 2, nullptr, "--scale needs a number above 0"},
    {"convert FIX/pyramid.txt -o x.txt --fit ten", 2, nullptr, "--fit needs a number above 0"},
    {"render --builtin 5", 2, nullptr, "give -o OUT.png"},
    {"render --builtin 5 -o a.png --turn 1,2", 2, nullptr, "--turn needs PITCH,YAW,ROLL"},
    {"render --builtin 5 -o a.png --turn 127,0,0", 2, nullptr, "--turn needs PITCH,YAW,ROLL"},
    {"render --builtin 5 -o a.png --stars x", 2, nullptr, "--stars needs a whole number"},
    {"sheet", 2, nullptr, "give -o OUT.png"},
    {"sheet -o a.png --extra", 2, nullptr, "unknown option '--extra'"},
    {"render --builtin 5 -o a.png --size 7", 2, nullptr, "--size needs a number of pixels"},
    {"render --builtin 5 -o a.gif --turntable 1", 2, nullptr,
     "--turntable needs a number of frames"},
    {"render --builtin 5 -o a.gif --turntable 361", 2, nullptr, "--turntable needs a number"},
    {"render --builtin 5 -o a.png --size 64 --wireframe", 2, nullptr, "draw the model alone"},
    {"sheet -o a.png missing.txt", 1, nullptr, "missing.txt: cannot open"},
    // No model.
    {"info missing.txt", 1, nullptr, "missing.txt: cannot open: No such file or directory"},
    {"info FIX/no_model.txt", 1, nullptr, "gives no model; 'korvane_model check"},
    {"render FIX/no_model.txt -o a.png", 1, nullptr, "gives no model"},
    {"convert FIX/no_model.txt -o a.txt", 1, nullptr, "gives no model"},
    // Reports.
    {"info --builtin 5", 0, "points:    4, the origin not counted\npolygons:  4: 4 of 3 corners\n",
     nullptr},
    {"info FIX/pyramid.asc", 0, "name:      \"", nullptr},
};

// No name generator: the tests are numbered by position, so reordering the cases renames them.
INSTANTIATE_TEST_SUITE_P(Cases, CommandLine, ::testing::ValuesIn(kCommandCases));

class Info : public CompanionTest {};

// Everything info tells, on a model with an unused point, a line, an empty-named colour and
// an unnamed one.
TEST_F(Info, TellsCountsBoxCornersColoursAndUnusedPoints) {
  // Point 5 is used by no polygon, polygon 2 has only two corners, polygon 3 leaves its colour
  // empty and polygon 2 gives its colour as a bare number.
  write_file(directory + "/kite.txt",
             "Name:Kite\n"
             "point 1:0,40,0\npoint 2:-20,0,-5\npoint 3:0,-60,0\npoint 4:20,0,5\npoint 5:9,9,9\n"
             "====\n"
             "polyg 1:RED,1,2,3,4\npolyg 2:3,1,3\npolyg 3:,4,3,2\n");
  const RunResult result = run_companion("info kite.txt", directory);
  EXPECT_EQ(result.status, 0);
  // The whole report is compared. The box includes the unused point 5, so z runs to 9, and the
  // empty colour is reported as WHITE (255).
  EXPECT_EQ(result.out,
            "format:    the viewer's own syntax\n"
            "name:      \"Kite\"\n"
            "points:    5, the origin not counted\n"
            "polygons:  3: 1 of 2 corners, 1 of 3 corners, 1 of 4 corners\n"
            "box:       x -20 to 20, y -60 to 40, z -5 to 9\n"
            "colours:   3 x1, RED (49) x1, WHITE (255) x1\n"
            "unused:    5\n");
  // A report that succeeds writes nothing on standard error.
  EXPECT_EQ(result.err, "");
}

}  // namespace
