#!/usr/bin/env bash
# Builds the benchmarks (Release, in build-bench) and takes every performance figure: Google
# Benchmark's timings, callgrind's instruction counts and the whole program under Xvfb, then
# holds them against the targets. Not part of ./test.sh.
#   bench/run.sh            the full run (a few minutes)
#   bench/run.sh --quick    one repetition and short measurements: a check that all of it runs
# The figures go to build-bench/bench/results/ (summary.md, and the JSON they come from).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$here/build-bench"
results="$build/bench/results"

repetitions=5       # timing runs per benchmark; the medians are reported
min_time=0.2        # seconds each timing run lasts at least
startups=10         # start-ups timed under Xvfb
cpu_seconds=10      # length of each idle CPU measurement
if [ "${1:-}" = "--quick" ]; then
  repetitions=1 min_time=0.05 startups=3 cpu_seconds=3
elif [ $# -gt 0 ]; then
  echo "usage: bench/run.sh [--quick]" >&2
  exit 2
fi

# Google Benchmark and valgrind; Xvfb and xdotool (from the test list) for the whole program.
"$here/tools/install_deps.sh" --bench --test

cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKORVANE_BENCH=ON > /dev/null
cmake --build "$build" -j"$(nproc)" --target korvane_show korvane_model korvane_bench korvane_count \
  first_frame import_stages
mkdir -p "$results"

echo "=== benchmarks ($repetitions repetitions; wall time on a possibly shared machine)"
"$build/bench/korvane_bench" --benchmark_repetitions="$repetitions" \
  --benchmark_min_time="$min_time" --benchmark_report_aggregates_only=true \
  --benchmark_out="$results/benchmarks.json" --benchmark_out_format=json

echo "=== the import stage by stage (generated binary glTF meshes)"
for triangles in 10000 200000; do
  "$build/bench/import_stages" "$triangles" "$results" | tee "$results/import_$triangles.txt"
done
# A general viewer's picture of the same file, where one is installed (Debian's f3d), beside
# the companion's whole convert of it.
if command -v f3d > /dev/null && command -v xvfb-run > /dev/null; then
  glb="$results/bumpy_200000.glb"
  { /usr/bin/time -f "convert %e s %M KiB" "$build/korvane_model" convert "$glb" -o "$results/bumpy.txt"
    xvfb-run -a /usr/bin/time -f "f3d %e s %M KiB" f3d --output "$results/bumpy_f3d.png" "$glb"
  } 2>&1 | grep -E '^(convert|f3d) ' | tee "$results/import_against_f3d.txt"
fi

echo "=== instructions counted by callgrind"
python3 "$here/bench/count.py" "$build/bench/korvane_count" "$results/counts.json"

echo "=== the whole program under Xvfb"
python3 "$here/bench/whole_program.py" --viewer "$build/korvane_show" --dat "$build/korvane.dat" \
  --probe "$build/bench/first_frame" --runs "$startups" --seconds "$cpu_seconds" \
  --model "$build/bench/bench_sphere.txt" --json "$results/whole_program.json"

echo "=== summary ($results/summary.md)"
{
  echo "# Figures of $(date -u '+%Y-%m-%d %H:%M UTC'), commit $(git -C "$here" rev-parse --short HEAD 2>/dev/null || echo unknown)"
  echo
  echo "Machine: $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) CPUs, $(free -m | awk '/^Mem:/ {print $2}') MiB;" \
       "load average $(cut -d' ' -f1-3 /proc/loadavg)"
  echo
  python3 "$here/bench/summarise.py" "$results"
} > "$results/summary.md"
cat "$results/summary.md"
