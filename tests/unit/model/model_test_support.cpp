// The model tests' fixture and helpers.

#include "model_test_support.h"

#include <unistd.h>  // Required for: chdir(), getcwd()

#include <cstdio>
#include <cstring>

#include "headless.h"
#include "model/model_file.h"

// Model 1 as SetUp found it, record and both full tables; restore_model_1 and model_1_unchanged
// both read it, and each SetUp fills it again.
static ModelKept saved_model_1;
// The working directory before the test, for TearDown to return to; SetUp stops the test if the
// path does not fit.
static char saved_directory[1024];

void ModelFileTest::SetUp() {
  Model* model = model_get(1);
  ASSERT_NE(model, nullptr);
  model_keep_1(&saved_model_1);
  ASSERT_NE(getcwd(saved_directory, sizeof saved_directory), nullptr);
  directory = scratch_directory(::testing::UnitTest::GetInstance()->current_test_info()->name());
  ASSERT_EQ(chdir(directory.c_str()), 0);
}

void ModelFileTest::TearDown() {
  // Puts model 1 back so the next test starts from it, then clears the hook so the reader never
  // calls a callback whose context was a test's local vector.
  restore_model_1();
  model_file_diagnostic = nullptr;
  model_file_diagnostic_context = nullptr;
  EXPECT_EQ(chdir(saved_directory), 0);
}

void ModelFileTest::restore_model_1() { model_put_back_1(&saved_model_1); }

// Compares the record, its pointers included, then both tables over their whole capacity, so a
// write past point_count or polygon_count is caught too.
int ModelFileTest::model_1_unchanged() {
  const Model* model = model_get(1);
  return std::memcmp(model, &saved_model_1.record, sizeof saved_model_1.record) == 0 &&
         std::memcmp(model->points, saved_model_1.points, sizeof saved_model_1.points) == 0 &&
         std::memcmp(model->polygons, saved_model_1.polygons, sizeof saved_model_1.polygons) == 0;
}

void write_text(const std::string& name, const std::string& text) {
  // Binary mode, so CR LF and a lone CR reach the reader as written; the ASSERT below returns from
  // this helper only.
  FILE* file = std::fopen(name.c_str(), "wb");
  ASSERT_NE(file, nullptr) << name;
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
}

std::string read_text(const std::string& name) {
  FILE* file = std::fopen(name.c_str(), "rb");
  if (!file) return "<missing>";
  std::string text;
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  std::fclose(file);
  return text;
}

std::string describe_model(const Model* model) {
  // Reads at most MODEL_NAME_SIZE bytes, since a full name field has no terminating zero.
  std::string text(model->name, strnlen(model->name, MODEL_NAME_SIZE));
  char item[128];
  text += "|";
  for (int i = 1; i < model->point_count; i++) {
    const ModelPoint& p = model->points[i];
    std::snprintf(item, sizeof item, "%s%d,%d,%d", i > 1 ? ";" : "", p.x, p.y, p.z);
    text += item;
  }
  text += "|";
  for (int j = 0; j < model->polygon_count; j++) {
    const ModelPolygon& polygon = model->polygons[j];
    std::snprintf(item, sizeof item, "%s%d:", j > 0 ? ";" : "", polygon.colour);
    text += item;
    // A corner list ends at the first 0 or after MODEL_MAX_CORNERS; colour 49 with corners 1, 0, 3
    // shows as 49:1.
    for (int k = 0; k < MODEL_MAX_CORNERS && polygon.corners[k] != 0; k++) {
      std::snprintf(item, sizeof item, "%s%u", k > 0 ? "," : "", (unsigned)polygon.corners[k]);
      text += item;
    }
  }
  return text;
}
