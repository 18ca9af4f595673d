#!/usr/bin/env bash
# Installs the build into a temporary prefix, then builds a small program outside the source tree
# with pkg-config alone and runs it on a module: the installed library is usable as it stands.
# Arguments: build folder, the program's source, a module.
set -euo pipefail
build="$1" source="$2" module="$3"
prefix="$(mktemp -d "${TMPDIR:-/tmp}/vorlane_install_$$_XXXX")"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
test -x "$prefix/bin/vorlane" && test -x "$prefix/bin/xmrender" && test -x "$prefix/bin/vorlane-play"
export PKG_CONFIG_PATH="$(dirname "$(find "$prefix" -name vorlane-music.pc)")"
cp "$source" "$prefix/program.cpp"
cd "$prefix"
# shellcheck disable=SC2046
c++ program.cpp -o program $(pkg-config --cflags --libs vorlane-music)
output="$(./program "$module")"
echo "$output"
test "$output" = "44100 frames, sound"
