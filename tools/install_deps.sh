#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing.
#   tools/install_deps.sh            what building the viewer and its Debian package needs
#   tools/install_deps.sh --test     and what the tests need (Xvfb, xdotool, xwd, GoogleTest,
#                                    the desktop entry's and MIME database's tools, man)
#   tools/install_deps.sh --bench    and Google Benchmark
set -euo pipefail

packages=(g++ cmake make pkg-config liballegro4-dev libloadpng4-dev libpng-dev zlib1g-dev
          libassimp-dev libmeshoptimizer-dev libstb-dev libgif-dev scdoc dpkg-dev file
          ca-certificates)  # the build fetches Allegro's source for korvane_model over HTTPS
for arg in "$@"; do
  case "$arg" in
    --test) packages+=(libgtest-dev xvfb xdotool x11-utils x11-apps python3 strace valgrind clang libclang-rt-dev locales clang-format
                    desktop-file-utils shared-mime-info libglib2.0-bin man-db) ;;
    --bench) packages+=(libbenchmark-dev valgrind time) ;;
    *) echo "install_deps.sh: unknown option $arg" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
