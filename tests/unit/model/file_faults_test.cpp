// Faults from the file system, each in a child process so that a hang or a kill fails the test
// instead of ending it: model files that are not regular files (the reader returns at once and
// changes nothing) and faults the writer runs into (it fails, and goes on).

#include <dirent.h>        // Required for: listing what a save left behind
#include <signal.h>        // Required for: kill()
#include <sys/resource.h>  // Required for: setrlimit(), RLIMIT_FSIZE
#include <sys/stat.h>      // Required for: mkfifo(), mkdir(), chmod()
#include <sys/wait.h>      // Required for: waitpid()
#include <unistd.h>        // Required for: fork(), _exit(), usleep(), setuid()

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "model/model_file.h"
#include "model_test_support.h"

namespace {

constexpr int PATIENCE_MS = 5000;  // far beyond what reading nothing takes
constexpr int NOBODY = 65534;      // user and group id with no rights over the scratch directory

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

// Faults the writer runs into: each fails with its cause, and leaves the earlier file byte for
// byte with nothing beside it. Root writes through permissions, so a read-only directory is
// made to bind by saving as nobody; a file size limit binds root too.
struct WriterFault {
  const char* what;
  int directory_mode;  // the scratch directory's while saving
  void (*make)();      // in the child, before it saves
  int error;           // the save's errno
};

const WriterFault WRITER_FAULTS[] = {
    {"a file size limit", 0755,
     [] {
       const rlimit limit = {100, 100};  // bytes; model 1's file is ten times as long
       setrlimit(RLIMIT_FSIZE, &limit);
     },
     EFBIG},
    {"a read-only directory", 0555,
     [] {
       if (geteuid() == 0 && (setgid(NOBODY) != 0 || setuid(NOBODY) != 0)) _exit(99);
     },
     EACCES},
};

const WriterFault* writer_fault = nullptr;  // the one the child makes

// The names in the working directory, sorted, " " after each.
std::string names_here() {
  std::vector<std::string> names;
  DIR* dir = opendir(".");
  while (const dirent* entry = dir ? readdir(dir) : nullptr) {
    if (entry->d_name[0] != '.') names.push_back(entry->d_name);
  }
  if (dir) closedir(dir);
  std::sort(names.begin(), names.end());
  std::string text;
  for (const std::string& name : names) text += name + " ";
  return text;
}

TEST_F(FileFaults, WriterFaultsFailAndKeepTheEarlierFile) {
  write_text("earlier", "the earlier file\r\n");
  for (const WriterFault& fault : WRITER_FAULTS) {
    writer_fault = &fault;
    ASSERT_EQ(chmod(".", fault.directory_mode), 0);
    const std::string status = in_child(
        [](FileFaults*, const char* path) {
          writer_fault->make();
          return save_model_file_to(1, path) == -1 ? errno : 0;
        },
        "earlier");
    chmod(".", 0755);
    EXPECT_EQ(status, std::to_string(fault.error)) << fault.what;
    EXPECT_EQ(read_text("earlier"), "the earlier file\r\n") << fault.what;
    EXPECT_EQ(names_here(), "earlier ") << fault.what;
  }
}

// A directory one may write into but not list cannot be opened for the sync; the save still
// goes through, as it did before the directory was synced at all.
TEST_F(FileFaults, WriterSavesIntoADirectoryItMayNotList) {
  ASSERT_EQ(mkdir("unlisted", 0700), 0);
  write_text("unlisted/earlier", "the earlier file\r\n");
  if (geteuid() == 0) {
    ASSERT_EQ(chown("unlisted", NOBODY, NOBODY), 0);
  }
  ASSERT_EQ(chmod("unlisted", 0300), 0);
  const std::string status = in_child(
      [](FileFaults*, const char* path) {
        if (geteuid() == 0 && (setgid(NOBODY) != 0 || setuid(NOBODY) != 0)) return 99;
        return save_model_file_to(1, path) == -1 ? errno : 0;
      },
      "unlisted/earlier");
  ASSERT_EQ(chmod("unlisted", 0700), 0);
  EXPECT_EQ(status, "0");
  EXPECT_EQ(read_text("unlisted/earlier").substr(0, 5), "Name:");
  ASSERT_EQ(chdir("unlisted"), 0);
  EXPECT_EQ(names_here(), "earlier ");
}

}  // namespace
