#!/usr/bin/env bash
# Runs every headless unit-test binary under valgrind's memcheck, in a plain build of its own
# (build-rel/): any memory error, and any block lost at exit, fails the run.
#   tools/memcheck.sh [test binary name ...]     default: every tests/test_* binary
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/tools/install_deps.sh" --test
build="$here/build-rel"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$build" -j"$(nproc)" > /dev/null

binaries=("$@")
if [ ${#binaries[@]} -eq 0 ]; then
  for b in "$build"/tests/test_*; do
    [ -x "$b" ] && [ -f "$b" ] && binaries+=("$(basename "$b")")
  done
fi

status=0
mkdir -p "$build/memcheck"
printf '%-16s %6s %8s %10s %8s\n' binary errors at_exit allocs seconds
for name in "${binaries[@]}"; do
  log="$build/memcheck/$name.log"
  start=$(date +%s)
  # Tests run from the tests directory, as ctest runs them.
  if (cd "$build/tests" && valgrind --tool=memcheck --leak-check=full \
        --show-leak-kinds=definite,indirect,possible --errors-for-leak-kinds=definite,indirect,possible \
        --track-origins=yes --error-exitcode=9 --num-callers=30 "./$name" > "$log" 2>&1); then
    :
  else
    status=1
  fi
  seconds=$(( $(date +%s) - start ))
  errors="$(sed -nE 's/.*ERROR SUMMARY: ([0-9]+) errors.*/\1/p' "$log" | tail -n 1)"
  lost="$(sed -nE 's/.*in use at exit: ([0-9,]+) bytes.*/\1/p' "$log" | tail -n 1)"
  allocs="$(sed -nE 's/.*total heap usage: ([0-9,]+) allocs.*/\1/p' "$log" | tail -n 1)"
  printf '%-16s %6s %8s %10s %8s\n' "$name" "${errors:-?}" "${lost:-?}" "${allocs:-?}" "$seconds"
  if grep -q "FAILED" "$log"; then
    echo "  $name: tests failed under valgrind, see $log" >&2
    status=1
  fi
done
[ $status -eq 0 ] && echo "memcheck: no errors, no leaks" || echo "memcheck: see $build/memcheck/*.log" >&2
exit $status
