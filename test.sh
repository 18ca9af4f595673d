#!/usr/bin/env bash
# Installs what is missing, then builds and tests in stages, each in its own build folder:
#   release  build/       Release build, every test (the fuzz corpus replays included)
#   asan     build-asan/  AddressSanitizer and UndefinedBehaviorSanitizer, every test
#   tsan     build-tsan/  ThreadSanitizer, the tests that run threads (audio output, music player,
#                         sound device, the module player), each test program stopped if still running
#                         after 2 minutes
# A test that hangs counts as failed after 2 minutes under CTest (tests/CMakeLists.txt).
# Every line a stage prints starts with its name in brackets. All stages run; the exit status is
# non-zero when any failed, and the last line names them. VORLANE_STAGES="asan tsan" runs only some.
set -euo pipefail
cd "$(dirname "$0")"
VORLANE_TEST_DEPS=1 scripts/install-deps.sh

# A sanitizer report ends the test that caused it; options given from outside come last and win.
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1${TSAN_OPTIONS:+:$TSAN_OPTIONS}"

jobs="$(nproc)"
threading_tests=(tests/audio/output_test tests/audio/mixing_thread_test tests/audio/music_player_test
  tests/music/engine_test tests/platform/audio_test tests/play/playback_test tests/play/play_run_test
  tests/play/terminal_play_test)
tsan_limit=120  # seconds for each of the threading test programs, all of its tests together
# The sanitizer builds keep line tables only (-g1): all that a report's stack trace needs, for
# about two thirds of the compile time of full debug information.
sanitizer_build=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
                 -DVORLANE_BENCH=OFF)

release() {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
  cmake --build build
  ctest --test-dir build --output-on-failure -j "$jobs"
}

asan() {
  cmake -S . -B build-asan -G Ninja "${sanitizer_build[@]}" -DVORLANE_SANITIZE=ON
  cmake --build build-asan
  ctest --test-dir build-asan --output-on-failure -j "$jobs"
}

tsan() {
  cmake -S . -B build-tsan -G Ninja "${sanitizer_build[@]}" -DVORLANE_TSAN=ON
  cmake --build build-tsan --target "${threading_tests[@]##*/}"
  for test in "${threading_tests[@]}"; do
    echo "running $test"
    status=0
    (cd "build-tsan/$(dirname "$test")" && timeout -k 10 "$tsan_limit" "./$(basename "$test")" --gtest_brief=1) ||
      status=$?
    if [ "$status" -eq 124 ]; then
      echo "$test still ran after $tsan_limit s: stopped as hung"
    fi
    [ "$status" -eq 0 ]
  done
}

failed=()
for stage in ${VORLANE_STAGES:-release asan tsan}; do
  start=$SECONDS
  set +e
  (set -e; "$stage") 2>&1 | sed -u "s/^/[$stage] /"
  status=${PIPESTATUS[0]}
  set -e
  if [ "$status" -eq 0 ]; then
    echo "[$stage] passed in $((SECONDS - start)) s"
  else
    echo "[$stage] FAILED after $((SECONDS - start)) s"
    failed+=("$stage")
  fi
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "test.sh: failed stages: ${failed[*]}"
  exit 1
fi
echo "test.sh: all stages passed"
