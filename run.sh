#!/usr/bin/env bash
# Installs what is missing, builds, and starts the intro with any arguments given.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target vorlane
exec build/vorlane "$@"
