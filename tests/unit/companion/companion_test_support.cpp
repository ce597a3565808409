// The companion tests' helpers: the program run in a shell, scratch files, model descriptions
// and the guard of model number 1.

#include "companion_test_support.h"

#include <sys/wait.h>  // Required for: WIFEXITED, WEXITSTATUS

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "headless.h"
#include "import.h"  // Required for: import_program
#include "model/model_file.h"

// Kept in CompanionTest::SetUp and put back in TearDown, so a test that changes model 1 in-process
// leaves it for the next as it found it.
static ModelKept saved_model_1;

// The tests call the import in-process, far from the build's korvane_import.
static const int import_program_named = (import_program = KORVANE_IMPORT_EXE, 0);

// Runs the built program with the shell, from directory, with standard output and error sent to
// files there, which each run overwrites. args are pasted in unquoted, so the shell splits them
// into words. A run ended by a signal gives status -1.
RunResult run_companion(const std::string& args, const std::string& directory) {
  const std::string out = directory + "/stdout.txt";
  const std::string err = directory + "/stderr.txt";
  const std::string command = "cd '" + directory + "' && '" KORVANE_MODEL_EXE "' " + args + " >'" +
                              out + "' 2>'" + err + "'";
  const int raw = std::system(command.c_str());
  RunResult result;
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.out = read_file(out);
  result.err = read_file(err);
  return result;
}

void write_file(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary);
  file << text;
}

std::string read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  // A file that cannot be opened reads as "<missing>", so an expectation of empty output fails
  // instead of passing.
  if (!file) return "<missing>";
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The model as "name|x,y,z;...|colour:corners;...", leaving out point 0 and stopping each polygon
// at its first 0 corner; e.g. "t|0,10,0;10,0,0;0,0,10;|49:1,2,3;".
std::string describe_model(const Model* model) {
  // strnlen because a name that fills all MODEL_NAME_SIZE bytes has no terminating 0.
  std::string text(model->name, strnlen(model->name, MODEL_NAME_SIZE));
  text += "|";
  for (int i = 1; i < model->point_count; i++) {
    const ModelPoint& p = model->points[i];
    text += std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z) + ";";
  }
  text += "|";
  for (int j = 0; j < model->polygon_count; j++) {
    const ModelPolygon& polygon = model->polygons[j];
    text += std::to_string(polygon.colour) + ":";
    for (int k = 0; k < MODEL_MAX_CORNERS && polygon.corners[k] != 0; k++) {
      text += (k ? "," : "") + std::to_string(polygon.corners[k]);
    }
    text += ";";
  }
  return text;
}

void CompanionTest::SetUp() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // Parameterised suites carry a '/' in their names, which would otherwise make the scratch
  // directory a nested path.
  std::string name = std::string(info->test_suite_name()) + "_" + info->name();
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  directory = scratch_directory(name.c_str());
  model_keep_1(&saved_model_1);
}

void CompanionTest::TearDown() {
  model_put_back_1(&saved_model_1);
  // Cleared so that a value a test sets here does not carry over into the next test.
  model_file_diagnostic = nullptr;
}
