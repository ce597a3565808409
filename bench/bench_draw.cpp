// The anti-aliased line against Allegro's line on the same segments, and the render list at
// its worst: 300 insertions that each walk the whole chain, and the flush of 300 polygons.

#include <allegro.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>  // Required for: std::cos, std::sin

#include "bench_support.h"
#include "draw/draw.h"
#include "draw/render.h"
#include "shell/startup.h"

// ----------------------------------------------------------------------------------------
// Lines
// ----------------------------------------------------------------------------------------
static void draw_smooth_segments(const int* s) {
  for (int i = 0; i < BENCH_SEGMENT_COUNT; i++, s += 4)
    draw_smooth_line(itofix(s[0]), itofix(s[1]), itofix(s[2]), itofix(s[3]));
}

static void draw_allegro_segments(const int* s) {
  for (int i = 0; i < BENCH_SEGMENT_COUNT; i++, s += 4)
    line(back_buffer, s[0], s[1], s[2], s[3], COLOUR_WHITE);
}

// Items are pixels along the lines' major axes (one per step, both ends included): the
// pixels Allegro's line writes; the anti-aliased line writes two per step.
static void smooth_line(benchmark::State& state) {
  const int* s = bench_segments();
  for (auto _ : state) {
    draw_smooth_segments(s);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * bench_segment_pixels());
}
BENCHMARK(smooth_line)->Name("line/smooth")->Unit(benchmark::kMicrosecond);

static void allegro_line(benchmark::State& state) {
  const int* s = bench_segments();
  for (auto _ : state) {
    draw_allegro_segments(s);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * bench_segment_pixels());
}
BENCHMARK(allegro_line)->Name("line/allegro")->Unit(benchmark::kMicrosecond);

// Both lines in turn within each iteration, so that the ratio sees the same load on a shared
// machine: the counters give each one's cost per pixel and their ratio.
static void smooth_against_allegro(benchmark::State& state) {
  using clock = std::chrono::steady_clock;
  const int* s = bench_segments();
  double smooth_seconds = 0, allegro_seconds = 0;
  for (auto _ : state) {
    const auto t0 = clock::now();
    draw_smooth_segments(s);
    benchmark::ClobberMemory();
    const auto t1 = clock::now();
    draw_allegro_segments(s);
    benchmark::ClobberMemory();
    const auto t2 = clock::now();
    smooth_seconds += std::chrono::duration<double>(t1 - t0).count();
    allegro_seconds += std::chrono::duration<double>(t2 - t1).count();
  }
  const double pixels = static_cast<double>(state.iterations()) * bench_segment_pixels();
  state.counters["smooth_ns_per_px"] = 1e9 * smooth_seconds / pixels;
  state.counters["allegro_ns_per_px"] = 1e9 * allegro_seconds / pixels;
  state.counters["ratio"] = smooth_seconds / allegro_seconds;
}
BENCHMARK(smooth_against_allegro)->Name("line/smooth_vs_allegro")->Unit(benchmark::kMicrosecond);

// ----------------------------------------------------------------------------------------
// The render list
// ----------------------------------------------------------------------------------------
// depth_step 0: every entry at one depth, each goes behind all before it (a whole walk);
// -1: falling depths, each goes to the end (a whole walk); +1: rising, each goes to the head.
static void render_add(benchmark::State& state, int depth_step) {
  int points[2 * RENDER_MAX_POINTS] = {100, 100, 200, 100, 200, 200, 100, 200};
  for (auto _ : state) {
    render_begin();
    for (int i = 0; i < RENDER_CAPACITY; i++)
      render_add_polygon(4, points, 16 + i % 200, 1000 + depth_step * i);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * RENDER_CAPACITY);
}
BENCHMARK_CAPTURE(render_add, equal_depths, 0)
    ->Name("render/add_300/equal")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(render_add, falling_depths, -1)
    ->Name("render/add_300/falling")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(render_add, rising_depths, 1)
    ->Name("render/add_300/rising")
    ->Unit(benchmark::kMicrosecond);

// 300 quadrilaterals of 20 to 80 pixels across spread over the view, as a model's faces are.
static void fill_render_list() {
  uint32_t state = 2024;
  auto next = [&state](int range) {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 8) % static_cast<uint32_t>(range));
  };
  render_begin();
  for (int i = 0; i < RENDER_CAPACITY; i++) {
    const int cx = 40 + next(432), cy = 40 + next(400), r = 10 + next(31);
    const double turn = next(628) / 100.0;
    int points[2 * RENDER_MAX_POINTS] = {};
    for (int k = 0; k < 4; k++) {
      points[2 * k] = cx + static_cast<int>(r * std::cos(turn + k * M_PI / 2));
      points[2 * k + 1] = cy + static_cast<int>(r * std::sin(turn + k * M_PI / 2));
    }
    render_add_polygon(4, points, 16 + i % 200, next(3000));
  }
}

static void render_flush_300(benchmark::State& state) {
  fill_render_list();
  for (auto _ : state) {
    render_flush();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * RENDER_CAPACITY);
}
BENCHMARK(render_flush_300)->Name("render/flush_300")->Unit(benchmark::kMicrosecond);
