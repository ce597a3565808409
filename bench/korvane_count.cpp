// One workload of the benchmarks, run once, for valgrind's callgrind to count its
// instructions: a figure that does not depend on the machine's load. The work is done inside
// a function named counted_<workload>, which callgrind is told to collect alone:
//   valgrind --tool=callgrind --toggle-collect='counted_*' korvane_count frame 24 solid 100

#include <allegro.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench_support.h"
#include "draw/draw.h"
#include "model/model_file.h"
#include "shell/startup.h"
#include "shell/viewer.h"

constexpr int WARM_UP_FRAMES = 5;  // the first frames touch cold tables; not counted

// ----------------------------------------------------------------------------------------
// The counted workloads (kept out of line, so that callgrind sees each as a function)
// ----------------------------------------------------------------------------------------
__attribute__((noinline)) void counted_frames(int frames) {
  for (int i = 0; i < frames; i++) viewer_frame();
}

__attribute__((noinline)) void counted_smooth_lines(const int* s) {
  for (int i = 0; i < BENCH_SEGMENT_COUNT; i++, s += 4)
    draw_smooth_line(itofix(s[0]), itofix(s[1]), itofix(s[2]), itofix(s[3]));
}

__attribute__((noinline)) void counted_allegro_lines(const int* s) {
  for (int i = 0; i < BENCH_SEGMENT_COUNT; i++, s += 4)
    line(back_buffer, s[0], s[1], s[2], s[3], COLOUR_WHITE);
}

__attribute__((noinline)) void counted_reader(const char* path) { load_model_file(path); }

__attribute__((noinline)) long counted_plain_read(const char* path) {
  return bench_plain_read(path);
}

// ----------------------------------------------------------------------------------------
// Command line
// ----------------------------------------------------------------------------------------
static const char USAGE[] =
    "usage: korvane_count frame <model 1-32 | largest | loaded> <solid | wireframe> <frames>\n"
    "       korvane_count smooth_line | allegro_line\n"
    "       korvane_count reader | plain_read <large_mesh | every_line_parsed>\n"
    "Prints the work done (frames, pixels or lines) on one line: the divisor of the count.\n";

static const char* file_of(const char* which) {
  if (std::strcmp(which, "large_mesh") == 0) return bench_large_3ds_file().c_str();
  if (std::strcmp(which, "every_line_parsed") == 0) return bench_parsed_3ds_file().c_str();
  return nullptr;
}

static int run(int argc, char** argv) {
  const char* what = argv[1];
  if (std::strcmp(what, "frame") == 0 && argc == 5) {
    int model = std::atoi(argv[2]);
    if (std::strcmp(argv[2], "largest") == 0) model = bench_largest_builtin_model();
    if (std::strcmp(argv[2], "loaded") == 0)
      model = 0;
    else if (model < 1 || model > 32)
      return 2;
    const int frames = std::atoi(argv[4]);
    if (frames < 1) return 2;
    bench_frame_setup(model, std::strcmp(argv[3], "wireframe") == 0);
    for (int i = 0; i < WARM_UP_FRAMES; i++) viewer_frame();
    counted_frames(frames);
    std::printf("frames %d model %d %s\n", frames, model == 0 ? 1 : model,
                bench_model_name(model == 0 ? 1 : model).c_str());
    return 0;
  }
  if ((std::strcmp(what, "smooth_line") == 0 || std::strcmp(what, "allegro_line") == 0) &&
      argc == 2) {
    const int* segments = bench_segments();
    if (what[0] == 's')
      counted_smooth_lines(segments);
    else
      counted_allegro_lines(segments);
    std::printf("pixels %ld\n", bench_segment_pixels());
    return 0;
  }
  if ((std::strcmp(what, "reader") == 0 || std::strcmp(what, "plain_read") == 0) && argc == 3) {
    const char* path = file_of(argv[2]);
    if (!path) return 2;
    if (bench_plain_read(path) != BENCH_LARGE_FILE_LINES) return 1;  // also fills the page cache
    if (what[0] == 'r')
      counted_reader(path);
    else
      counted_plain_read(path);
    std::printf("lines %d\n", BENCH_LARGE_FILE_LINES);
    return 0;
  }
  return 2;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs(USAGE, stderr);
    return 2;
  }
  if (bench_start_allegro() != 0) return 1;
  const int status = run(argc, argv);
  if (status == 2) std::fputs(USAGE, stderr);
  bench_stop_allegro();
  return status;
}
