#!/usr/bin/env bash
# Installs what is missing, builds twice (plain, and with AddressSanitizer and UBSan), runs
# every test in both builds, then runs each fuzz target for a minute: ./test.sh
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/tools/install_deps.sh" --test
jobs="$(nproc)"

status=0
echo "=== format"
"$here/tools/format.sh" --check || status=1
for variant in plain asan; do
  dir="$here/build"
  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
  if [ "$variant" = asan ]; then
    dir="$here/build-asan"
    flags+=(-DKORVANE_SANITIZE=ON)
  fi
  echo "=== $variant build ($dir)"
  cmake -S "$here" -B "$dir" "${flags[@]}" > /dev/null
  cmake --build "$dir" -j"$jobs"
  echo "=== $variant tests"
  # Allegro keeps a few blocks until exit by design; leaks of our own are checked under valgrind.
  ASAN_OPTIONS="detect_leaks=0:abort_on_error=1" UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
    ctest --test-dir "$dir" --output-on-failure -j"$jobs" || status=1
done

# The fuzz targets, built with clang in build-fuzz/, each for a bounded time.
echo "=== fuzz (each target for 60 s)"
"$here/tools/fuzz.sh" 60 || status=1
exit $status
