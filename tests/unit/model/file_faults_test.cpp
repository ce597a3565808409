// Faults from the file system, each in a child process so that a hang or a kill fails the test
// instead of ending it: model files that are not regular files (the reader returns at once and
// changes nothing) and a file size limit that the writer runs into (it fails, and goes on).

#include <signal.h>        // Required for: kill()
#include <sys/resource.h>  // Required for: setrlimit(), RLIMIT_FSIZE
#include <sys/stat.h>      // Required for: mkfifo(), mkdir()
#include <sys/wait.h>      // Required for: waitpid()
#include <unistd.h>        // Required for: fork(), _exit(), usleep()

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

class FileFaults : public ModelFileTest {
 public:
  int unchanged() { return model_1_unchanged(); }

 protected:
  // Runs body in a child process: "0" or "1" (what body returned), "killed by signal n", or
  // "did not return".
  std::string in_child(int (*body)(FileFaults* test, const char* path), const char* path);
};

std::string FileFaults::in_child(int (*body)(FileFaults* test, const char* path),
                                 const char* path) {
  const pid_t child = fork();
  if (child == 0) _exit(body(this, path));
  int status = 0;
  for (int waited = 0; waited < PATIENCE_MS; waited += 10) {
    if (waitpid(child, &status, WNOHANG) == child) {
      if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
      return std::to_string(WEXITSTATUS(status));
    }
    usleep(10 * 1000);
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return "did not return";
}

TEST_F(FileFaults, SpecialFilesAreNotReadAndChangeNothing) {
  ASSERT_EQ(mkdir("a_directory", 0700), 0);
  ASSERT_EQ(mkfifo("a_fifo", 0600), 0);
  for (const SpecialFile& file : SPECIAL_FILES) {
    const std::string unchanged = in_child(
        [](FileFaults* test, const char* path) {
          load_model_file(path);
          return test->unchanged();
        },
        file.path);
    EXPECT_EQ(unchanged, "1") << file.what;
  }
}

// Even root is held by the limit; past it the write fails (and the program is not killed).
TEST_F(FileFaults, WriterPastTheFileSizeLimitFailsAndKeepsTheEarlierFile) {
  write_text("earlier", "the earlier file\r\n");
  const std::string status = in_child(
      [](FileFaults*, const char* path) {
        const rlimit limit = {100, 100};  // bytes; model 1's file is ten times as long
        setrlimit(RLIMIT_FSIZE, &limit);
        return save_model_file_to(1, path) == -1 ? 1 : 0;
      },
      "earlier");
  EXPECT_EQ(status, "1");
  EXPECT_EQ(read_text("earlier"), "the earlier file\r\n");
  EXPECT_EQ(read_text("earlier.tmp"), "<missing>");
}

}  // namespace
