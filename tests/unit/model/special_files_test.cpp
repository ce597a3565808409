// Model files that are not regular files: the reader returns at once, reads nothing and leaves
// model number 1 as it was, where reading would block for ever or never end.

#include <signal.h>    // Required for: kill()
#include <sys/stat.h>  // Required for: mkfifo(), mkdir()
#include <sys/wait.h>  // Required for: waitpid()
#include <unistd.h>    // Required for: fork(), _exit(), usleep()

#include <string>

#include "model/model_file.h"
#include "model_test_support.h"

namespace {

constexpr int PATIENCE_MS = 5000;  // far beyond what reading nothing takes

struct SpecialFile {
  const char* what;
  const char* path;  // in the test's scratch directory unless absolute
};

const SpecialFile SPECIAL_FILES[] = {
    {"a directory", "a_directory"},
    {"a FIFO nobody writes into", "a_fifo"},
    {"a device that never ends", "/dev/zero"},
    {"a device that gives nothing", "/dev/null"},
};

class SpecialFiles : public ModelFileTest {
 protected:
  std::string read_in_child(const char* path);
};

// Reads path in a child process, so that a reader that hangs fails the test instead of
// holding it up: "unchanged" or "changed" (model number 1 after the read), "crashed", or
// "did not return".
std::string SpecialFiles::read_in_child(const char* path) {
  const pid_t child = fork();
  if (child == 0) {
    load_model_file(path);
    _exit(model_1_unchanged() ? 0 : 1);
  }
  int status = 0;
  for (int waited = 0; waited < PATIENCE_MS; waited += 10) {
    if (waitpid(child, &status, WNOHANG) == child) {
      if (!WIFEXITED(status)) return "crashed";
      return WEXITSTATUS(status) == 0 ? "unchanged" : "changed";
    }
    usleep(10 * 1000);
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return "did not return";
}

TEST_F(SpecialFiles, AreNotReadAndChangeNothing) {
  ASSERT_EQ(mkdir("a_directory", 0700), 0);
  ASSERT_EQ(mkfifo("a_fifo", 0600), 0);
  for (const SpecialFile& file : SPECIAL_FILES) {
    EXPECT_EQ(read_in_child(file.path), "unchanged") << file.what;
  }
}

}  // namespace
