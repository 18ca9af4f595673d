#!/usr/bin/env bash
# The music core includes nothing but the standard library and its own headers. Its include root
# already stops "platform/..." and friends; this catches what a root cannot: a system header such as
# <SDL2/SDL.h> found on the compiler's default path. Arguments: the files to check.
set -euo pipefail
status=0
for file in "$@"; do
  while IFS= read -r line; do
    header="${line#*<}"
    header="${header%%>*}"
    # Standard headers have no folder and no extension; the SIMD intrinsics come with the compiler.
    if [[ "$header" == */* || ( "$header" == *.* && "$header" != "immintrin.h" ) ]]; then
      echo "$file: includes <$header>: the music core may use only the standard library" >&2
      status=1
    fi
  done < <(grep -E '^\s*#\s*include\s*<' "$file" || true)
done
exit $status
