// The model file reader on 3D Studio exports of 100,000 lines, against a plain line-by-line
// read of the same file.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench_support.h"
#include "model/model_file.h"

static void plain_read(benchmark::State& state, const std::string& (*file)()) {
  const char* path = file().c_str();
  for (auto _ : state) benchmark::DoNotOptimize(bench_plain_read(path));
  state.SetItemsProcessed(state.iterations() * BENCH_LARGE_FILE_LINES);
}

static void reader(benchmark::State& state, const std::string& (*file)()) {
  const char* path = file().c_str();
  for (auto _ : state) {
    load_model_file(path);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * BENCH_LARGE_FILE_LINES);
}

// Both reads in turn within each iteration, so that the ratio sees the same load.
static void reader_against_plain(benchmark::State& state, const std::string& (*file)()) {
  using clock = std::chrono::steady_clock;
  const char* path = file().c_str();
  double reader_seconds = 0, plain_seconds = 0;
  for (auto _ : state) {
    const auto t0 = clock::now();
    load_model_file(path);
    benchmark::ClobberMemory();
    const auto t1 = clock::now();
    benchmark::DoNotOptimize(bench_plain_read(path));
    const auto t2 = clock::now();
    reader_seconds += std::chrono::duration<double>(t1 - t0).count();
    plain_seconds += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["reader_ms"] = 1e3 * reader_seconds / state.iterations();
  state.counters["plain_ms"] = 1e3 * plain_seconds / state.iterations();
  state.counters["ratio"] = reader_seconds / plain_seconds;
}

// Neither file gives a model (the large mesh overflows the point table, the other's faces are
// all refused), so model number 1 stays as built.
BENCHMARK_CAPTURE(reader, large_mesh, bench_large_3ds_file)
    ->Name("reader/load/large_mesh")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plain_read, large_mesh, bench_large_3ds_file)
    ->Name("reader/plain/large_mesh")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(reader_against_plain, large_mesh, bench_large_3ds_file)
    ->Name("reader/load_vs_plain/large_mesh")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(reader, every_line_parsed, bench_parsed_3ds_file)
    ->Name("reader/load/every_line_parsed")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plain_read, every_line_parsed, bench_parsed_3ds_file)
    ->Name("reader/plain/every_line_parsed")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(reader_against_plain, every_line_parsed, bench_parsed_3ds_file)
    ->Name("reader/load_vs_plain/every_line_parsed")
    ->Unit(benchmark::kMillisecond);
