// The benchmarks' main(): headless Allegro with the data file, the generated inputs, then
// Google Benchmark with its own command-line options.

#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench_support.h"
#include "model/model.h"

void bench_register_frames();  // bench_frame.cpp

int main(int argc, char** argv) {
  if (bench_start_allegro() != 0) return 1;
  // The files are written before anything is timed, and checked: a reader benchmark on a
  // file that was not written would time nothing.
  if (bench_plain_read(bench_loaded_model_file().c_str()) <= 0 ||
      bench_plain_read(bench_large_3ds_file().c_str()) != BENCH_LARGE_FILE_LINES ||
      bench_plain_read(bench_parsed_3ds_file().c_str()) != BENCH_LARGE_FILE_LINES) {
    std::fprintf(stderr, "cannot write the generated input files\n");
    return 1;
  }
  // The loaded model must be the largest the reader gives, or its frame figures mean little.
  bench_frame_setup(0, 0);
  const Model* loaded = model_get(1);
  const int points = loaded->point_count, polygons = loaded->polygon_count;
  bench_restore_model_1();
  if (points != BENCH_LOADED_POINTS + 1 || polygons != BENCH_LOADED_POLYGONS) {
    std::fprintf(stderr, "the generated model reads as %d points and %d polygons\n", points,
                 polygons);
    return 1;
  }
  bench_register_frames();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  bench_stop_allegro();
  return 0;
}
