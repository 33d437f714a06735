#!/usr/bin/env bash
# Builds and runs the tests under a sanitizer preset of CMakePresets.json, in that preset's build folder:
#   asan-ubsan  every test of the suite (AddressSanitizer, LeakSanitizer, UndefinedBehaviorSanitizer);
#   tsan        the test programs that start threads, each run whole, twice and shuffled (ThreadSanitizer).
# The presets' test options stop a program at its first report, so any report fails the run. Only what the
# run needs is built.
#
# Usage: tools/sanitizers/run.sh asan-ubsan|tsan [extra ctest arguments...]
# Environment: SANITIZER_JOBS, build and test jobs (default tools/build-jobs.sh).
set -euo pipefail
cd "$(dirname "$0")/../.."

preset="${1:?usage: tools/sanitizers/run.sh asan-ubsan|tsan [ctest arguments...]}"
shift
jobs="${SANITIZER_JOBS:-$(tools/build-jobs.sh)}"

# The programs whose cases start threads: the work-item pool, HTTP and WebSocket, the network layer,
# downloads and the update, the resources, start-up, the script host's main-thread queue, the servers.
threaded=(engine_thread engine_net engine_lua foundation core network resources startup)

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake --preset "$preset" "${launcher[@]}" >/dev/null

case "$preset" in
  asan-ubsan)
    cmake --build --preset "$preset" -j "$jobs"
    ctest --preset "$preset" -j "$jobs" "$@"
    ;;
  tsan)
    targets=()
    for name in "${threaded[@]}"; do targets+=("zr5_${name}_tests"); done
    cmake --build --preset "$preset" -j "$jobs" --target "${targets[@]}" zr5_serve_tests
    pattern="^zr5_($(IFS='|'; echo "${threaded[*]}"))_tests\.whole\$"
    ctest --preset "$preset" -j "$jobs" -R "$pattern" "$@"
    # The sample servers' program has no whole-program test of its own; it runs whole here, as the others.
    TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:die_after_fork=0}" \
      build-tsan/tools/serve/zr5_serve_tests --gtest_repeat=2 --gtest_shuffle --gtest_brief=1
    ;;
  *)
    echo "run.sh: unknown sanitizer preset $preset (asan-ubsan or tsan)" >&2
    exit 2
    ;;
esac
