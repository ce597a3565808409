// The fuzz targets' common ground: headless start, model number 1 kept and put back, the model
// invariants, the input as a file.

#include "fuzz_support.h"

#include <sys/stat.h>  // Required for: mkdir()
#include <unistd.h>    // Required for: getpid(), rmdir()

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "shell/startup.h"  // Required for: start_headless(), back_buffer

// ----------------------------------------------------------------------------------------
// Globals
// ----------------------------------------------------------------------------------------
static ModelKept kept_model_1;  // model number 1 at start
// Set once model_keep_1 has filled kept_model_1; from then on each call puts model 1 back instead
// of keeping it again.
static int kept = 0;
// Empty until fuzz_scratch_path first runs; its empty first byte is what tells that function to
// make the directory and register remove_scratch.
static char input_directory[48];  // /tmp/kf<pid>, removed at exit
// Copied once from fuzz_scratch_path("in") and kept here, because that function's own buffer is
// overwritten by its next call, such as the one for "out".
static char input_path[64];

// Aborting counts as a crash for the fuzzer, which then keeps the input; nothing after the call
// runs.
void fuzz_fail(const char* who, const char* what) {
  std::fprintf(stderr, "%s: %s\n", who, what);
  std::abort();
}

// The scratch directory holds only files of the names the targets use.
static void remove_scratch() {
  // These must be the only names ever passed to fuzz_scratch_path: rmdir below removes only an
  // empty directory, so a file of any other name would leave the directory in /tmp.
  static const char* const names[] = {"in", "out"};
  char path[96];
  for (const char* name : names) {
    std::snprintf(path, sizeof path, "%s/%s", input_directory, name);
    std::remove(path);
  }
  rmdir(input_directory);
}

void fuzz_start_headless() {
  // A non-null back_buffer means start_headless has already run, so later calls return at once and
  // the start happens once per process.
  if (back_buffer) return;
  // The KORVANE_DAT environment variable, when set, takes the place of the built data file path.
  const char* dat = std::getenv("KORVANE_DAT");
  if (start_headless(dat ? dat : KORVANE_DAT_PATH) != 0) {
    fuzz_fail("fuzz",
              "cannot start Allegro without a display, load korvane.dat or make back_buffer");
  }
}

void fuzz_reset_model_1() {
  if (!kept) {
    // On the first call model 1 is still as the program starts with it, so it is only kept; there
    // is nothing to put back yet.
    model_keep_1(&kept_model_1);
    kept = 1;
    return;
  }
  model_put_back_1(&kept_model_1);
}

void fuzz_check_model(const Model* model, int capacity, const char* who) {
  char what[160];
  // The lower bound is 1, not 0, because point 0, the origin, is always counted.
  if (model->point_count < 1 || model->point_count > capacity) {
    std::snprintf(what, sizeof what, "point_count %d outside 1 to %d", model->point_count,
                  capacity);
    fuzz_fail(who, what);
  }
  if (model->polygon_count < 0 || model->polygon_count > capacity) {
    std::snprintf(what, sizeof what, "polygon_count %d outside 0 to %d", model->polygon_count,
                  capacity);
    fuzz_fail(who, what);
  }
  // Read only after the count check, which guarantees at least one point.
  const ModelPoint& origin = model->points[0];
  if (origin.x != 0 || origin.y != 0 || origin.z != 0) fuzz_fail(who, "point 0 is not the origin");
  for (int j = 0; j < model->polygon_count; j++) {
    const ModelPolygon& polygon = model->polygons[j];
    if (polygon.colour < 0 || polygon.colour > 255) {
      std::snprintf(what, sizeof what, "polygon %d has colour %d", j + 1, polygon.colour);
      fuzz_fail(who, what);
    }
    // After the first 0 corner the rest must be 0 too; e.g. corners {1,2,0,3} fail at corner 4.
    int ended = 0;
    for (int k = 0; k < MODEL_MAX_CORNERS; k++) {
      const int corner = polygon.corners[k];
      if (corner == 0) {
        ended = 1;
      } else if (ended) {
        std::snprintf(what, sizeof what, "polygon %d has corner %d after a 0", j + 1, k + 1);
        fuzz_fail(who, what);
      } else if (corner >= model->point_count) {
        std::snprintf(what, sizeof what, "polygon %d corner %d names point %d of %d", j + 1, k + 1,
                      corner, model->point_count);
        fuzz_fail(who, what);
      }
    }
  }
}

const char* fuzz_scratch_path(const char* name) {
  static char path[96];
  // The first call makes /tmp/kf<pid>; EEXIST is accepted, so a directory left by an earlier
  // process with the same pid is reused.
  if (input_directory[0] == '\0') {
    std::snprintf(input_directory, sizeof input_directory, "/tmp/kf%d", (int)getpid());
    if (mkdir(input_directory, 0700) != 0 && errno != EEXIST)
      fuzz_fail("fuzz", "cannot make /tmp/kf<pid>");
    // Registered only inside this branch, so remove_scratch runs once at exit however many paths
    // are asked for.
    std::atexit(remove_scratch);
  }
  // The static buffer is returned, so a caller that needs the path past the next call must copy
  // it.
  std::snprintf(path, sizeof path, "%s/%s", input_directory, name);
  return path;
}

const char* fuzz_write_input(const uint8_t* data, size_t size) {
  if (input_path[0] == '\0')
    std::snprintf(input_path, sizeof input_path, "%s", fuzz_scratch_path("in"));
  // "wb" truncates, so each input fully replaces the one before it.
  FILE* file = std::fopen(input_path, "wb");
  if (!file) fuzz_fail("fuzz", "cannot write the input file");
  // An empty input skips fwrite and leaves an empty file.
  if (size > 0 && std::fwrite(data, 1, size, file) != size) fuzz_fail("fuzz", "short write");
  // Buffered data may first fail to reach the file at close, so the close is checked too.
  if (std::fclose(file) != 0) fuzz_fail("fuzz", "cannot close the input file");
  return input_path;
}
