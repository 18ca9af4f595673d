#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, when any is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang
  libsdl2-dev libpng-dev zlib1g-dev
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  libgtest-dev libbenchmark-dev
)
if [ "${VORLANE_TEST_DEPS:-0}" = 1 ]; then
  # Real XM modules written by others, for the robustness tests; an X server without a screen,
  # for the test of the picture on a real display.
  packages+=(heroes-sound-tracks rafkill-data xvfb)
  # The players the music benchmarks measure against, as black boxes: built with the benchmarks,
  # which test.sh's release stage builds; without them bench/music/compat is left out.
  packages+=(libopenmpt-dev libxmp-dev)
fi
if [ "${VORLANE_TEST_DEPS:-0}" = 1 ]; then
  # A real terminal for the player's test of its status area and keys.
  packages+=(tmux)
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}" >&2
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
