// The import's fitting, stage by stage, on generated spheres of 10,000 and 200,000 triangles
// (two colours, so that the colours are carried over): the weld, the first simplification to
// a few thousand triangles, one step of the search, the colours with the baked light, the
// join, and the whole fit after the weld.

#include <benchmark/benchmark.h>

#include "import.h"
#include "mesh_fixtures.h"

// slices x stacks of a sphere: 2 * slices * (stacks - 1) triangles.
static const int SIZES[][2] = {{100, 51}, {500, 201}};

static ImportMesh bench_sphere(int size) {
  ImportMesh mesh = mesh_sphere(SIZES[size][0], SIZES[size][1], 100, {1, 1, 1});
  for (ImportTriangle& t : mesh.triangles)
    if (mesh.points[t.corner[0]].y > 30) t.colour = {1, 0, 0};
  return mesh;
}

static ImportMesh bench_welded(int size) {
  ImportMesh mesh = bench_sphere(size);
  import_weld(&mesh);
  return mesh;
}

static void weld(benchmark::State& state) {
  const ImportMesh source = bench_sphere((int)state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    ImportMesh mesh = source;
    state.ResumeTiming();
    import_weld(&mesh);
    benchmark::DoNotOptimize(mesh.points.data());
  }
  state.SetItemsProcessed(state.iterations() * source.triangles.size());
}

static void simplify_first(benchmark::State& state) {
  const ImportMesh source = bench_welded((int)state.range(0));
  for (auto _ : state) {
    ImportMesh base{};
    import_simplify(&source, 2400, 1.0, &base);
    benchmark::DoNotOptimize(base.triangles.data());
  }
  state.SetItemsProcessed(state.iterations() * source.triangles.size());
}

static void simplify_step(benchmark::State& state) {
  const ImportMesh source = bench_welded((int)state.range(0));
  ImportMesh base{};
  import_simplify(&source, 2400, 1.0, &base);
  for (auto _ : state) {
    ImportMesh candidate{};
    import_simplify(&base, 4, 0.01, &candidate);
    benchmark::DoNotOptimize(candidate.triangles.data());
  }
}

// A candidate of the search, as colour and join see it.
static ImportMesh bench_candidate(int size) {
  const ImportMesh source = bench_welded(size);
  ImportMesh base{}, candidate{};
  import_simplify(&source, 2400, 1.0, &base);
  import_simplify(&base, 4, 0.01, &candidate);
  return candidate;
}

static void colour(benchmark::State& state) {
  const ImportMesh candidate = bench_candidate((int)state.range(0));
  const ImportOptions options = {IMPORT_UP_FORMAT, 0, 0};
  std::vector<int> entries;
  for (auto _ : state) {
    import_colour(&candidate, &options, &entries);
    benchmark::DoNotOptimize(entries.data());
  }
  state.SetItemsProcessed(state.iterations() * candidate.triangles.size());
}

static void join(benchmark::State& state) {
  ImportMesh candidate = bench_candidate((int)state.range(0));
  const ImportOptions options = {IMPORT_UP_FORMAT, 0, 0};
  std::vector<int> entries;
  import_colour(&candidate, &options, &entries);
  for (auto _ : state) {
    import_join(&candidate, entries);
    benchmark::DoNotOptimize(candidate.polygons.data());
  }
  state.SetItemsProcessed(state.iterations() * candidate.triangles.size());
}

static void fit(benchmark::State& state) {
  const ImportMesh source = bench_welded((int)state.range(0));
  const ImportOptions options = {IMPORT_UP_FORMAT, 0, 0};
  char why[IMPORT_WHY_SIZE];
  for (auto _ : state) {
    state.PauseTiming();
    ImportMesh mesh = source;
    state.ResumeTiming();
    if (import_fit(&mesh, &options, why) != 0) state.SkipWithError(why);
    benchmark::DoNotOptimize(mesh.polygons.data());
  }
  state.SetItemsProcessed(state.iterations() * source.triangles.size());
}

// Argument 0: 10,000 triangles; 1: 200,000.
BENCHMARK(weld)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(simplify_first)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(simplify_step)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(colour)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(join)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(fit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
