// korvane_import, the program korvane_model starts for each file of another program: every way
// it can fail to start, to answer or to end is a failed read with its reason, never a hang
// and never a mesh that is not one.

#include <gtest/gtest.h>
#include <sys/resource.h>  // Required for: setrlimit, the viewer's limits on korvane_model
#include <sys/stat.h>      // Required for: chmod
#include <sys/wait.h>      // Required for: waitpid
#include <unistd.h>        // Required for: fork, _exit

#include <cstdio>
#include <string>
#include <vector>

#include "headless.h"
#include "import.h"
#include "import_test_support.h"

namespace {

struct ProgramCase {
  const char* name;
  const char* script;  // nullptr: no such program
  const char* why;     // the start of the reason
};

TEST(ImportProgram, EveryWayItFailsIsAReason) {
  const std::string dir = scratch_directory("import_program");
  const ProgramCase cases[] = {
      {"missing", nullptr, "cannot start the import: no korvane_import beside korvane_model"},
      {"other_build", "exit 2", "cannot start the import: "},
      {"crash", "kill -SEGV $$", "the import library failed on this file (Segmentation fault)"},
      {"silent", "exit 0", "the import library failed on this file"},
      {"junk", "head -c 100000 /dev/urandom", "the import library failed on this file"},
      {"hangs", "exec sleep 60", "the import library failed on this file (Killed)"},
  };
  // PLY: the import library's, so always read in korvane_import (OBJ may be read here).
  const std::string ply = ply_of(l_prism());
  const ImportOptions options = {IMPORT_UP_FORMAT, 0, 0};
  const char* const kept = import_program;
  const int seconds = import_library_seconds;
  import_library_seconds = 1;  // the hanging one is ended after twice that
  for (const ProgramCase& c : cases) {
    const std::string path = dir + "/" + c.name;
    if (c.script) {
      write_bytes(path, std::string("#!/bin/sh\n") + c.script + "\n");
      chmod(path.c_str(), 0755);
    }
    import_program = path.c_str();
    ImportMesh mesh;
    char why[IMPORT_WHY_SIZE];
    EXPECT_EQ(import_read_memory(reinterpret_cast<const unsigned char*>(ply.data()), ply.size(),
                                 "l.ply", &options, &mesh, why),
              -1)
        << c.name;
    EXPECT_EQ(std::string(why).rfind(c.why, 0), 0u) << c.name << ": " << why;
    EXPECT_TRUE(mesh.triangles.empty() && mesh.points.empty()) << c.name;
  }
  import_program = kept;
  import_library_seconds = seconds;

  // The program of this build reads it, and converts a file named beside it.
  ImportMesh mesh;
  char why[IMPORT_WHY_SIZE];
  ASSERT_EQ(import_read_memory(reinterpret_cast<const unsigned char*>(ply.data()), ply.size(),
                               "l.ply", &options, &mesh, why),
            0)
      << why;
  EXPECT_EQ(mesh.triangles.size(), l_prism().size());
  write_bytes(dir + "/l.ply", ply);
  ImportTally tally;
  ASSERT_EQ(import_convert((dir + "/l.ply").c_str(), &options, 0, &mesh, &tally, why), 0) << why;
  EXPECT_EQ(std::string(mesh.name), "l");
  EXPECT_EQ(tally.source_triangles, (int)l_prism().size());
  EXPECT_GT(mesh.polygons.size(), 0u);
  EXPECT_TRUE(mesh.triangles.empty());
}

// The viewer starts korvane_model under limits: files it writes of at most 1 MiB, 20 s of CPU
// time, 2 GiB of address space. A model file larger than that still converts (the program
// reads the file itself), and the program keeps within the limits it was given rather than
// failing to raise them to its own.
TEST(ImportProgram, ConvertsALargeFileUnderTheViewersLimits) {
  const std::string dir = scratch_directory("import_program_limits");
  std::vector<Triangle3> many;
  for (int copy = 0; copy < 2000; ++copy)
    for (Triangle3 triangle : l_prism()) {
      for (Vector3& corner : triangle.corner) corner.x += 5.0f * (float)copy;
      many.push_back(triangle);
    }
  const std::string obj = obj_of(many);
  ASSERT_GT(obj.size(), size_t{2} << 20);
  const std::string path = dir + "/row.obj";
  write_bytes(path, obj);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit size = {rlim_t{1} << 20, rlim_t{1} << 20};
    const rlimit cpu = {20, 20};
    setrlimit(RLIMIT_FSIZE, &size);
    setrlimit(RLIMIT_CPU, &cpu);
    const ImportOptions options = {IMPORT_UP_FORMAT, 0, 0};
    ImportMesh mesh;
    ImportTally tally;
    char why[IMPORT_WHY_SIZE];
    const int converted = import_convert(path.c_str(), &options, 0, &mesh, &tally, why);
    if (converted != 0) std::fprintf(stderr, "import_convert: %s\n", why);
    _exit(converted == 0 && !mesh.polygons.empty() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

}  // namespace
