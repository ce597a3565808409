#!/usr/bin/env bash
# The long run of random keys: tests/e2e/test_random_keys.py with several thousand keys, on a
# plain build (build-rel/) and on a sanitizer build (build-rel-asan/), one after the other.
#   tools/random_keys.sh [keys] [seed]       default: 5000 keys, seed 8
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
keys="${1:-5000}"
seed="${2:-8}"
"$here/tools/install_deps.sh" --test

status=0
for variant in plain asan; do
  build="$here/build-rel"
  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
  if [ "$variant" = asan ]; then
    build="$here/build-rel-asan"
    flags+=(-DKORVANE_SANITIZE=ON)
  fi
  cmake -S "$here" -B "$build" "${flags[@]}" > /dev/null
  cmake --build "$build" -j"$(nproc)" --target korvane_show > /dev/null
  echo "=== $variant build: $keys keys, seed $seed"
  ASAN_OPTIONS="detect_leaks=0:abort_on_error=1" UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
    python3 "$here/tests/e2e/test_random_keys.py" --viewer "$build/korvane_show" --dat "$build/korvane.dat" \
    --keys "$keys" --seed "$seed" || status=1
done
exit $status
