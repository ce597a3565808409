// F12: the names it takes, the files it never replaces, a failed write that leaves nothing,
// and a key that changes nothing of the view.

#include "shell/screenshot.h"

#include <dirent.h>  // Required for: opendir(), the directory's names
#include <gtest/gtest.h>
#include <unistd.h>  // Required for: chdir(), getcwd(), rmdir()

#include <fstream>
#include <set>
#include <string>

#include "headless.h"
#include "scene/scene.h"
#include "shell/startup.h"
#include "shell/viewer.h"

namespace {

// Runs the test in a scratch directory and goes back afterwards.
class Screenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(getcwd(home, sizeof home), nullptr);
    directory = scratch_directory(::testing::UnitTest::GetInstance()->current_test_info()->name());
    ASSERT_EQ(chdir(directory.c_str()), 0);
    clear_back_buffer();
  }
  void TearDown() override { ASSERT_EQ(chdir(home), 0); }

  static std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::set<std::string> listing() const {
    std::set<std::string> names;
    DIR* dir = opendir(directory.c_str());
    while (dirent* entry = readdir(dir)) {
      if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
        names.insert(entry->d_name);
    }
    closedir(dir);
    return names;
  }

  char home[4096];
  std::string directory;
};

TEST_F(Screenshot, TakesTheFirstFreeNamesAndKeepsWhatIsThere) {
  std::ofstream(directory + "/korvane_001.png") << "the user's";
  std::ofstream(directory + "/korvane_003.png") << "also the user's";
  char first[SCREENSHOT_NAME_SIZE], second[SCREENSHOT_NAME_SIZE];
  ASSERT_EQ(screenshot_save(first), 0);
  ASSERT_EQ(screenshot_save(second), 0);
  EXPECT_STREQ(first, "korvane_002.png");
  EXPECT_STREQ(second, "korvane_004.png");  // 003 is taken
  EXPECT_EQ(contents(directory + "/korvane_001.png"), "the user's");
  EXPECT_EQ(contents(directory + "/korvane_003.png"), "also the user's");
  EXPECT_EQ(contents(directory + "/" + first).substr(1, 3), "PNG");
  // Nothing else: the temporary file is gone.
  EXPECT_EQ(listing(), (std::set<std::string>{"korvane_001.png", "korvane_002.png",
                                              "korvane_003.png", "korvane_004.png"}));
}

TEST_F(Screenshot, AFailedWriteLeavesNothing) {
  // A working directory that no longer exists: nothing can be created in it.
  ASSERT_EQ(rmdir(directory.c_str()), 0);
  char name[SCREENSHOT_NAME_SIZE] = "untouched";
  EXPECT_EQ(screenshot_save(name), -1);
  EXPECT_STREQ(name, "untouched");
}

TEST_F(Screenshot, TheKeyChangesNothingOfTheView) {
  viewer_reset();  // model 1 flying in, turning for ever
  const SceneObject before = scene[0];
  const int speed = z_speed;
  EXPECT_EQ(viewer_key(KEY_F12), 0);
  EXPECT_EQ(z_speed, speed) << "a model flying in flies on";
  EXPECT_EQ(scene[0].pitch_turn, before.pitch_turn);
  EXPECT_EQ(scene[0].yaw_turn, before.yaw_turn);
  EXPECT_EQ(scene[0].roll_turn, before.roll_turn);
  EXPECT_EQ(scene[0].position.z, before.position.z);
}

}  // namespace
