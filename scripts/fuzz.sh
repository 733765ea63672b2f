#!/usr/bin/env bash
# Runs each libFuzzer target for a bounded time, starting from the seed corpus in fuzz/corpus/.
#   scripts/fuzz.sh [SECONDS] [BUILD_DIR]     default: 60 seconds each, build-fuzz
# New inputs go to a scratch corpus under the build directory; the seeds in the repository are only
# read. A failing input is saved as BUILD_DIR/fuzz-artifacts/<target>-crash-... and the script fails.
# MIRREL_FUZZ_MERGE=1 minimises what the run found back into fuzz/corpus/ (review before committing).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${2:-build-fuzz}

source scripts/lib/sanitize.sh
# The fuzzers keep less freed memory in quarantine than the tests: they run for long.
export ASAN_OPTIONS=$ASAN_OPTIONS:quarantine_size_mb=16
[[ -f "$build/CMakeCache.txt" ]] || sanitize_configure "$build" -DMIRREL_TESTS=OFF
targets=(line_rule line_kinds file_names language_detection)
cmake --build "$build" -j "${MIRREL_JOBS:-2}" --target "${targets[@]/#/fuzz_}"

mkdir -p "$build/fuzz-artifacts"
for target in "${targets[@]}"; do
  scratch="$build/fuzz-corpus/$target"
  mkdir -p "$scratch"
  echo "== fuzz_$target for ${seconds}s"
  # Long enough inputs that lines cross read blocks and the vector scan's 255-vector folds.
  "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len=20000 -timeout=10 \
    -rss_limit_mb=1024 -print_final_stats=1 \
    -artifact_prefix="$build/fuzz-artifacts/$target-" "$scratch" "fuzz/corpus/$target" 2>&1 |
    grep -v -E '^(#|INFO:|"|MS:)' || { echo "fuzz_$target failed"; exit 1; }
  if [[ "${MIRREL_FUZZ_MERGE:-0}" == 1 ]]; then
    "$build/fuzz/fuzz_$target" -merge=1 "fuzz/corpus/$target" "$scratch" 2>/dev/null
  fi
done
