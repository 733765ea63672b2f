#!/usr/bin/env bash
# Installs what is missing, builds Mirrel and runs every test: the normal build, then the engine and
# command-line tool again under AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer, then
# the Windows build (cross-compiled, its tests run under Wine).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)

echo "== build and test"
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" | tee build/ctest.log

# A report from any sanitizer ends the process with an error, so ctest and the fuzzers fail on it.
# _GLIBCXX_ASSERTIONS adds the bounds checks that ASan cannot see (inside a string's capacity).
echo "== engine and mirrel-count under AddressSanitizer, UndefinedBehaviorSanitizer, LeakSanitizer"
export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
CC=clang CXX=clang++ cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS=-D_GLIBCXX_ASSERTIONS -DMIRREL_SANITIZE=address,undefined \
  -DMIRREL_GUI=OFF -DMIRREL_BENCH=OFF -DMIRREL_FUZZ=ON >/dev/null
cmake --build build-sanitize -j "$jobs"
ctest --test-dir build-sanitize --output-on-failure -j "$jobs" | tee build-sanitize/ctest.log

echo "== the Windows build, its tests under Wine"
cmake -S . -B build-win -G Ninja --toolchain cmake/mingw-w64-x86_64.cmake \
  -DMIRREL_LINUX_COUNT="$PWD/build/cli/mirrel-count" >/dev/null
cmake --build build-win -j "$jobs"
# One Wine prefix per build, started once for the whole run and kept up until the tests end.
export WINEPREFIX="$PWD/build-win/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineboot -i >/dev/null 2>&1
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
ctest --test-dir build-win --output-on-failure -j "$jobs" | tee build-win/ctest.log
wineserver -k
trap - EXIT
unset WINEPREFIX WINEDEBUG WINEDLLOVERRIDES

echo "== fuzzing, briefly"
ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=16 scripts/fuzz.sh 20 build-sanitize

# One closing line for both test runs (the fuzzers stop the script on any finding).
count() { sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' "$1"; }
echo "tests: $(($(count build/ctest.log) + $(count build-sanitize/ctest.log) + $(count build-win/ctest.log))) passed, 0 failed"
