// The import's child process without a window: finding the program, its argument vector, and
// children that end well, fail, crash, hang, spin, write or allocate too much.

#include "shell/model_import.h"

#include <fcntl.h>  // Required for: open(), the descriptor the child must not inherit
#include <gtest/gtest.h>
#include <signal.h>    // Required for: kill(), to see that a grandchild is gone
#include <sys/stat.h>  // Required for: chmod(), mkdir()
#include <unistd.h>    // Required for: dup2(), close(), getpgid()

#include <chrono>
#include <cstdio>
#include <filesystem>  // Required for: the child's /proc entries
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "headless.h"
#include "model/model.h"
#include "model/model_file.h"

namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_program(const std::string& path, const std::string& text, int mode) {
  std::ofstream(path) << text;
  chmod(path.c_str(), mode);
}

// A process that has ended (a zombie has too).
bool gone(int pid) {
  if (kill(pid, 0) != 0) return true;
  const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  const size_t close = stat.rfind(')');
  return close != std::string::npos && stat.compare(close + 2, 1, "Z") == 0;
}

TEST(ModelImport, FindsTheProgramBesideTheViewerElseWhereItIsInstalled) {
  const std::string root = scratch_directory("find_program");
  const std::string beside = root + "/bin", installed = root + "/installed";
  const std::string empty = root + "/empty", unusable = root + "/unusable";
  for (const std::string& d : {beside, installed, empty, unusable}) mkdir(d.c_str(), 0755);
  write_program(beside + "/korvane_model", "#!/bin/sh\n", 0755);
  write_program(installed + "/korvane_model", "#!/bin/sh\n", 0755);
  write_program(unusable + "/korvane_show", "", 0755);
  write_program(unusable + "/korvane_model", "#!/bin/sh\n", 0644);  // not executable
  mkdir((empty + "/korvane_model").c_str(), 0755);                  // a directory

  struct {
    std::string self, installed, expected;
  } cases[] = {
      {beside + "/korvane_show", installed, beside + "/korvane_model"},
      {unusable + "/korvane_show", installed, installed + "/korvane_model"},
      {empty + "/korvane_show", installed, installed + "/korvane_model"},
      {"", installed, installed + "/korvane_model"},
      {unusable + "/korvane_show", empty, ""},
      {"korvane_show", "", ""},  // no directory in the name: nothing beside it to look at
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.self + " | " + c.installed);
    char out[MODEL_IMPORT_PATH_SIZE] = "junk";
    const int found = model_import_find_program(c.self.empty() ? nullptr : c.self.c_str(),
                                                c.installed.c_str(), out, sizeof out);
    EXPECT_EQ(found, c.expected.empty() ? -1 : 0);
    EXPECT_EQ(std::string(out), c.expected);
  }
}

TEST(ModelImport, GivesTheFileNameAsOneArgumentThatIsNeverAnOption) {
  struct {
    const char* path;
    const char* file;  // null: refused
  } cases[] = {
      {"cube.glb", "cube.glb"},       {"-o", "./-o"},
      {"--fit=3", "./--fit=3"},       {"a b;rm -rf x $(y) `z`", "a b;rm -rf x $(y) `z`"},
      {"/abs/-x.obj", "/abs/-x.obj"}, {"", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    ModelImportCommand command;
    const int made =
        model_import_command("/bin/korvane_model", c.path, "/tmp/d/model.txt", &command);
    if (!c.file) {
      EXPECT_EQ(made, -1);
      continue;
    }
    ASSERT_EQ(made, 0);
    EXPECT_STREQ(command.argv[0], "/bin/korvane_model");
    EXPECT_STREQ(command.argv[1], "convert");
    EXPECT_STREQ(command.argv[2], c.file);
    EXPECT_STREQ(command.argv[3], "-o");
    EXPECT_STREQ(command.argv[4], "/tmp/d/model.txt");
    EXPECT_EQ(command.argv[5], nullptr);
  }
  ModelImportCommand command;
  EXPECT_EQ(model_import_command("p", std::string(MODEL_IMPORT_PATH_SIZE - 2, '-').c_str(), "o",
                                 &command),
            -1);
}

const ModelImportLimits GENEROUS = {10, 1 << 20, 0, 0, 10000};

struct RunCase {
  const char* what;
  const char* script;  // run by /bin/sh -c; $0 is a scratch file's path
  ModelImportLimits limits;
  int expected;
};

// Takes 16 MiB more, written so that it is resident, until stopped.
#define GROW "exec python3 -c 'a = []\nwhile True: a.append(b\"x\" * (1 << 24))'"

// Each fault the import library may have, planted in a shell: the run ends as it should, by
// the limit meant (the wall clock ends only the hang).
const RunCase RUN_CASES[] = {
    {"a clean end", "exit 0", GENEROUS, MODEL_IMPORT_DONE},
    {"a failure", "exit 3", GENEROUS, MODEL_IMPORT_FAILED},
    {"a crash", "kill -SEGV $$", GENEROUS, MODEL_IMPORT_CRASHED},
    {"a read of stdin ends at once", "exec cat", GENEROUS, MODEL_IMPORT_DONE},
    {"a hang", "exec sleep 30", {10, 1 << 20, 0, 0, 300}, MODEL_IMPORT_TIMED_OUT},
    {"CPU time", "while :; do :; done", {1, 1 << 20, 0, 0, 60000}, MODEL_IMPORT_CRASHED},
    {"output beyond its limit", "exec head -c 2000000 /dev/zero > \"$0\"", GENEROUS,
     MODEL_IMPORT_CRASHED},
    {"memory, watched", GROW, {10, 1 << 20, 0, 64 << 20, 10000}, MODEL_IMPORT_TOO_BIG},
    {"memory, refused: the allocation fails",
     "exec python3 -c 'b\"x\" * (1 << 30)'",
     {10, 1 << 20, 256 << 20, 0, 10000},
     MODEL_IMPORT_FAILED},
    {"the limits as the child sees them",
     "[ \"$(ulimit -t)\" = 7 ] && [ \"$(ulimit -f)\" = 2048 ] && [ \"$(ulimit -v)\" = 262144 ] "
     "&& [ \"$(ulimit -c)\" = 0 ]",
     {7, 1 << 20, 256 << 20, 0, 10000},
     MODEL_IMPORT_DONE},
};

TEST(ModelImport, EndsEveryChildWithinItsLimits) {
  const std::string scratch = scratch_directory("run") + "/scratch";
  for (const RunCase& c : RUN_CASES) {
    SCOPED_TRACE(c.what);
    const char* argv[] = {"/bin/sh", "-c", c.script, scratch.c_str(), nullptr};
    EXPECT_EQ(model_import_run(argv, &c.limits), c.expected);
  }
  const char* missing[] = {"/no/such/program", nullptr};
  EXPECT_EQ(model_import_run(missing, &GENEROUS), MODEL_IMPORT_FAILED);
}

// The child has /dev/null for its standard streams, none of the viewer's descriptors, and a
// process group of its own; it is looked at from here while it runs.
TEST(ModelImport, GivesTheChildNothingOfTheViewers) {
  const int inherited = dup2(open("/dev/null", O_RDONLY), 50);  // no close-on-exec
  const char* argv[] = {"/bin/sleep", "1", nullptr};
  int result = -1;
  std::thread run([&] { result = model_import_run(argv, &GENEROUS); });
  int child = 0;
  for (int i = 0; i < 100 && child == 0; i++) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      const std::string name = entry.path().filename();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      const std::string stat = read_file("/proc/" + name + "/stat");
      int parent = 0;
      const size_t close = stat.rfind(')');
      if (close == std::string::npos || stat.find("(sleep)") == std::string::npos) continue;
      std::sscanf(stat.c_str() + close + 2, "%*c %d", &parent);
      if (parent == getpid()) child = std::stoi(name);
    }
    if (child == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::string descriptors;
  if (child != 0) {
    EXPECT_EQ(getpgid(child), child);
    std::set<std::string> names;
    for (const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(child) + "/fd")) {
      names.insert(entry.path().filename().string() + ":" +
                   std::filesystem::read_symlink(entry.path()).string());
    }
    for (const std::string& n : names) descriptors += n + " ";
  }
  run.join();
  close(inherited);
  ASSERT_NE(child, 0) << "the child was not seen";
  EXPECT_EQ(descriptors, "0:/dev/null 1:/dev/null 2:/dev/null ");
  EXPECT_EQ(result, MODEL_IMPORT_DONE);
}

// A hang in a grandchild: the whole group goes, not only the child the viewer started.
TEST(ModelImport, KillsWhatTheChildStartedWithIt) {
  const std::string pid_file = scratch_directory("group") + "/pid";
  const char* argv[] = {"/bin/sh", "-c", "sleep 30 & echo $! > \"$0\"; wait", pid_file.c_str(),
                        nullptr};
  const ModelImportLimits limits = {10, 1 << 20, 0, 0, 300};
  EXPECT_EQ(model_import_run(argv, &limits), MODEL_IMPORT_TIMED_OUT);
  const int grandchild = std::stoi("0" + read_file(pid_file));
  ASSERT_GT(grandchild, 0);
  for (int i = 0; i < 100 && !gone(grandchild); i++) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(gone(grandchild));
}

// The viewer's side whole: a program found beside the viewer, given a name that looks like an
// option, hands back a model in the own syntax that the reader takes.
TEST(ModelImport, ReadsBackWhatTheProgramWrote) {
  const std::string directory = scratch_directory("whole");
  write_program(
      directory + "/korvane_model",
      "#!/bin/sh\n"
      "[ $# = 4 ] && [ \"$1\" = convert ] && [ \"$2\" = ./-o ] && [ \"$3\" = -o ] || exit 1\n"
      "printf 'Name:imported\\npoint 1:1,2,3\\n====\\npolyg 1:RED,1\\n' > \"$4\"\n",
      0755);
  char program[MODEL_IMPORT_PATH_SIZE];
  ASSERT_EQ(model_import_find_program((directory + "/korvane_show").c_str(), nullptr, program,
                                      sizeof program),
            0);
  const std::string out = directory + "/out.txt";
  ModelImportCommand command;
  ASSERT_EQ(model_import_command(program, "-o", out.c_str(), &command), 0);
  EXPECT_EQ(model_import_run(command.argv, &model_import_limits), MODEL_IMPORT_DONE);

  // Model 1 is read over: kept to put back for the other tests.
  Model* first = model_get(1);
  const Model saved = *first;
  const ModelPoint point = first->points[1];
  const ModelPolygon polygon = first->polygons[0];
  EXPECT_EQ(load_model_file(out.c_str()), 0);
  EXPECT_EQ(std::string(first->name), "imported");
  EXPECT_EQ(first->point_count, 2);
  first->points[1] = point;
  first->polygons[0] = polygon;
  *first = saved;
}

}  // namespace
