// One whole frame of the viewer (viewer_frame into back_buffer: stars, motion, drawing, the
// render list's flush, the texts) for every built-in model and the largest loaded one.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench_support.h"
#include "model/model.h"
#include "shell/viewer.h"

// model_number 0 is the loaded sphere of 299 points and 300 polygons.
static void frame(benchmark::State& state, int model_number, int wireframe_drawing) {
  bench_frame_setup(model_number, wireframe_drawing);
  for (auto _ : state) {
    viewer_frame();
    benchmark::ClobberMemory();
  }
  const Model* m = model_get(model_number == 0 ? 1 : model_number);
  char label[96];
  std::snprintf(label, sizeof label, "%s (%d points, %d polygons)",
                bench_model_name(model_number == 0 ? 1 : model_number).c_str(), m->point_count,
                m->polygon_count);
  state.SetLabel(label);
  if (model_number == 0) bench_restore_model_1();
}

// Registered at run time: one benchmark per model and drawing, named frame/<drawing>/<model>.
void bench_register_frames() {
  for (int wire = 0; wire <= 1; wire++) {
    const char* drawing = wire ? "wireframe" : "solid";
    for (int n = 1; n <= MODEL_BUILTIN_COUNT; n++) {
      char name[64];
      std::snprintf(name, sizeof name, "frame/%s/model:%02d", drawing, n);
      benchmark::RegisterBenchmark(name, frame, n, wire)->Unit(benchmark::kMicrosecond);
    }
    char name[64];
    std::snprintf(name, sizeof name, "frame/%s/loaded_299_300", drawing);
    benchmark::RegisterBenchmark(name, frame, 0, wire)->Unit(benchmark::kMicrosecond);
  }
}
