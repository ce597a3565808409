#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build-fuzz/) and runs each for a bounded time,
# starting from the seed corpus in tests/fuzz/corpus and the corpus earlier runs grew in
# tests/fuzz/corpus-run (not kept in git). Stops at the first target that finds a fault; the
# input that led to it is left in build-fuzz/artifacts/.
#   tools/fuzz.sh [seconds per target] [target ...]    default: 60 seconds, all three targets
#   tools/fuzz.sh coverage     line coverage of the sources each target aims at, over both
#                              corpora (needs llvm-cov and llvm-profdata, Debian's llvm)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
if [ "${1:-}" = coverage ]; then
  mode=coverage
  shift
else
  mode=fuzz
  seconds="${1:-60}"
  shift || true
fi
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(fuzz_model_reader fuzz_model_view fuzz_import)

seeds_of() {
  case "$1" in
    fuzz_import) echo "$here/tests/fuzz/corpus/import" ;;
    *) echo "$here/tests/fuzz/corpus/model" ;;
  esac
}

# The sources a target is there to exercise.
sources_of() {
  case "$1" in
    fuzz_model_reader) echo "$here/src/model/model_reader.cpp" ;;
    fuzz_model_view) echo "$here/src/model/model_reader.cpp $here/src/model/model_writer.cpp" \
                          "$here/src/scene/model_draw.cpp $here/src/draw/render.cpp" \
                          "$here/src/draw/smooth_line.cpp" ;;
    fuzz_import) echo "$here"/tools/korvane_model/import_*.cpp ;;
  esac
}

if [ "$mode" = coverage ]; then
  cov="$here/build-fuzz/coverage"
  llvm_cov="$(command -v llvm-cov-14 || command -v llvm-cov)"
  llvm_profdata="$(command -v llvm-profdata-14 || command -v llvm-profdata)"
  CC=clang CXX=clang++ cmake -S "$here" -B "$cov" -DKORVANE_FUZZ=ON -DBUILD_TESTING=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS="-fprofile-instr-generate -fcoverage-mapping" \
    -DCMAKE_EXE_LINKER_FLAGS="-fprofile-instr-generate" > /dev/null
  cmake --build "$cov" -j"$(nproc)" --target "${targets[@]}" > /dev/null
  for target in "${targets[@]}"; do
    mkdir -p "$here/tests/fuzz/corpus-run/$target"
    (cd "$cov" && LLVM_PROFILE_FILE="$cov/$target.profraw" ASAN_OPTIONS="detect_leaks=0" \
      "$cov/tests/fuzz/$target" -runs=0 "$here/tests/fuzz/corpus-run/$target" "$(seeds_of "$target")" \
      > "$cov/$target.log" 2>&1)
    "$llvm_profdata" merge -sparse "$cov/$target.profraw" -o "$cov/$target.profdata"
    echo "=== $target"
    # shellcheck disable=SC2046
    "$llvm_cov" report "$cov/tests/fuzz/$target" -instr-profile="$cov/$target.profdata" \
      $(sources_of "$target") | sed "s|$here/||"
  done
  exit 0
fi

build="$here/build-fuzz"
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -DKORVANE_FUZZ=ON -DBUILD_TESTING=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}" > /dev/null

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
