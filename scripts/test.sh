#!/usr/bin/env bash
# Installs what is missing, builds Mirrel and runs every test: the normal build, then the engine and
# command-line tool again under AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer, the
# engine's tests under ThreadSanitizer, then the Windows build (cross-compiled, its tests run under
# Wine).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
jobs=$(nproc)

echo "== build and test"
# The tests and benchmarks are off by default (building the program needs neither): on here,
# explicitly, also in a build/ that scripts/run.sh configured first.
# libgit2 linked in statically, as scripts/run.sh builds it.
source scripts/lib/libgit2.sh
cmake -S . -B build -G Ninja -DMIRREL_TESTS=ON -DMIRREL_BENCH=ON \
  -DMIRREL_LIBGIT2_PREFIX="$(libgit2_prefix linux)" >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" | tee build/ctest.log

echo "== engine and mirrel-count under AddressSanitizer, UndefinedBehaviorSanitizer, LeakSanitizer"
source scripts/lib/sanitize.sh
sanitize_configure build-sanitize -DMIRREL_TESTS=ON
cmake --build build-sanitize -j "$jobs"
ctest --test-dir build-sanitize --output-on-failure -j "$jobs" | tee build-sanitize/ctest.log

# The engine reads files on worker threads: its tests run once more under ThreadSanitizer (engine
# and system-call tests only, which is where the threads are).
echo "== engine tests under ThreadSanitizer"
CC=clang CXX=clang++ cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMIRREL_SANITIZE=thread -DMIRREL_GUI=OFF -DMIRREL_TESTS=ON -DMIRREL_BENCH=OFF >/dev/null
cmake --build build-tsan -j "$jobs" --target engine_tests platform_tests
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
for t in engine/engine_tests platform/platform_tests; do
  "build-tsan/tests/$t" --gtest_brief=1 || exit 1
done | tee build-tsan/tests.log

echo "== the Windows build, its tests under Wine"
scripts/package-windows.sh -DMIRREL_TESTS=ON -DMIRREL_LINUX_COUNT="$PWD/build/cli/mirrel-count"
# One Wine prefix for the run's tests, made once before they start in parallel.
scripts/wine-prefix.sh "$PWD/build-win/wineprefix"
ctest --test-dir build-win --output-on-failure -j "$jobs" | tee build-win/ctest.log

echo "== fuzzing, briefly"
scripts/fuzz.sh 20 build-sanitize

# One closing line for every test run (the fuzzers stop the script on any finding).
count() { sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' "$1"; }
tsan=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\..*/\1/p' build-tsan/tests.log | awk '{ s += $1 } END { print s + 0 }')
echo "tests: $(($(count build/ctest.log) + $(count build-sanitize/ctest.log) + tsan + $(count build-win/ctest.log))) passed, 0 failed"
