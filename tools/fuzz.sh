#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build-fuzz/) and runs each for a bounded time,
# starting from the seed corpus in tests/fuzz/corpus and the corpus earlier runs grew in
# tests/fuzz/corpus-run (not kept in git). Stops at the first target that finds a fault; the
# input that led to it is left in build-fuzz/artifacts/.
#   tools/fuzz.sh [seconds per target] [target ...]    default: 60 seconds, all three targets
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(fuzz_model_reader fuzz_model_view fuzz_obj_reader)

build="$here/build-fuzz"
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -DKORVANE_FUZZ=ON -DBUILD_TESTING=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}" > /dev/null

seeds_of() {
  case "$1" in
    fuzz_obj_reader) echo "$here/tests/fuzz/corpus/obj" ;;
    *) echo "$here/tests/fuzz/corpus/model" ;;
  esac
}

mkdir -p "$build/artifacts"
printf '%-18s %10s %8s %6s %8s %6s\n' target executions seconds cov features corpus
for target in "${targets[@]}"; do
  grown="$here/tests/fuzz/corpus-run/$target"
  mkdir -p "$grown"
  log="$build/artifacts/$target.log"
  # Allegro keeps a few blocks until exit by design, so leaks are not looked for here.
  if ! (cd "$build/artifacts" && ASAN_OPTIONS="detect_leaks=0" "$build/tests/fuzz/$target" \
          -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
          -artifact_prefix="$build/artifacts/$target-" "$grown" "$(seeds_of "$target")" \
          > "$log" 2>&1); then
    tail -n 40 "$log"
    echo "$target found a fault: see $log and $build/artifacts/" >&2
    exit 1
  fi
  done_line="$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1)"
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
  cov="$(sed -E 's/.* cov: ([0-9]+).*/\1/' <<< "$done_line")"
  ft="$(sed -E 's/.* ft: ([0-9]+).*/\1/' <<< "$done_line")"
  corp="$(sed -E 's/.* corp: ([0-9]+).*/\1/' <<< "$done_line")"
  elapsed="$(sed -nE 's/^Done [0-9]+ runs in ([0-9]+) second.*/\1/p' "$log")"
  printf '%-18s %10s %8s %6s %8s %6s\n' "$target" "$runs" "$elapsed" "$cov" "$ft" "$corp"
done
