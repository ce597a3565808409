// Model files keep their decimal point whatever locale the user runs the viewer in.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "headless.h"
#include "model/model.h"
#include "model/model_file.h"
#include "shell/startup.h"

namespace {

// A locale with a decimal comma, built for the test, or "" when the machine cannot build one.
std::string comma_locale_dir() {
  const std::string dir = scratch_directory("comma_locale");
  // All localedef output is discarded; any nonzero exit gives an empty string, and the test then
  // skips.
  const std::string cmd = "localedef -i de_DE -f UTF-8 '" + dir + "/de_DE.UTF-8' >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0 ? dir : "";
}

TEST(Locale, KeyboardStartLeavesNumbersWithADecimalPoint) {
  const std::string dir = comma_locale_dir();
  if (dir.empty()) GTEST_SKIP() << "localedef cannot build de_DE here";
  // LOCPATH makes the C library look for locales in the built directory, and LC_ALL overrides
  // every category when setlocale(LC_ALL, "") reads the environment.
  setenv("LOCPATH", dir.c_str(), 1);
  setenv("LC_ALL", "de_DE.UTF-8", 1);
  ASSERT_NE(std::setlocale(LC_ALL, ""), nullptr);
  float value = 0;
  // Parsing "1,5" as 1.5 proves the comma locale is in force before the call under test.
  ASSERT_EQ(std::sscanf("1,5", "%f", &value), 1);
  ASSERT_EQ(value, 1.5f) << "the fault this guards against: a decimal comma";

  install_keyboard_in_c_locale();
  EXPECT_STREQ(std::getenv("LC_ALL"), "de_DE.UTF-8") << "the user's environment is handed on";

  const std::string file = dir + "/tri.asc";
  std::FILE* f = std::fopen(file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs(
      "Named object: \"tri\"\nVertex 0: X: 10.5 Y: 0.5 Z: 0.5\nVertex 1: X: 0.5 Y: 10.5 Z: 0.5\n"
      "Vertex 2: X: 0.5 Y: 0.5 Z: 10.5\nFace list:\nFace 0: A:0 B:1 C:2 AB:1 BC:1 CA:1\n"
      "Material:\"Material49\"\n",
      f);
  std::fclose(f);
  Model* first = model_get(1);
  static ModelKept saved;
  // Model 1 is saved here so model_put_back_1 can restore it once the test's file has replaced it.
  model_keep_1(&saved);
  load_model_file(file.c_str());
  // The three vertices yield four points, with vertex 0 in point 1 and its X of 10.5 stored as 10.
  EXPECT_EQ(first->point_count, 4);
  EXPECT_EQ(first->points[1].x, 10);
  EXPECT_EQ(first->polygons[0].colour, 49);

  model_put_back_1(&saved);
  // Clears both variables and returns to the C locale so later tests parse as before.
  unsetenv("LC_ALL");
  unsetenv("LOCPATH");
  std::setlocale(LC_ALL, "C");
}

}  // namespace
