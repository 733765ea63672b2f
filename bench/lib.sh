# Shared by bench/engine and bench/compare: build, timing, medians. Sourced, not run.

bench_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${MIRREL_BUILD:-$bench_root/build-bench}
work_dir=${MIRREL_BENCH_DIR:-/tmp/mirrel-bench}

# A Release build of the command-line tool and the data generator, apart from the normal build.
bench_build() {
  cmake -S "$bench_root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DMIRREL_GUI=OFF -DMIRREL_TESTS=OFF -DMIRREL_BENCH=ON >/dev/null
  cmake --build "$build_dir" -j 2 --target mirrel-count mirrel-bench-gen mirrel-bench-floor >/dev/null
  mirrel="$build_dir/cli/mirrel-count"
  gen="$build_dir/bench/mirrel-bench-gen"
  floor="$build_dir/bench/mirrel-bench-floor"
}

# Outputs of the timed runs go to memory (tmpfs): rewriting a file on disk makes the file system
# flush it on close, which would time the disk instead of the tool.
out_dir=$(mktemp -d "$([[ -d /dev/shm && -w /dev/shm ]] && echo /dev/shm || echo "${TMPDIR:-/tmp}")/mirrel-bench.XXXXXX")
trap 'rm -rf "$out_dir"' EXIT  # scripts that set their own trap remove it too

# Runs a command line (a string, run by bash) with its output to $out_dir/$1; prints its wall time
# in seconds.
time_run() {
  local out=$out_dir/$1 cmd=$2 start end
  start=$EPOCHREALTIME
  bash -c "$cmd" >"$out" 2>/dev/null || true
  end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", b - a }'
}

# The median of the numbers given as arguments.
median() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
    if (NR % 2) printf "%.4f\n", v[(NR + 1) / 2]; else printf "%.4f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Sum of the per-file counts of wc -l (xargs may split the list over several wc calls, and a call
# with one file prints no "total" line).
wc_total() { awk '!(NF == 2 && $2 == "total") { s += $1 } END { print s + 0 }' "$1"; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f\n", (b > 0 ? a / b : 0) }'; }

# Peak resident memory of a command in KiB (GNU time).
peak_rss_kib() {
  /usr/bin/time -f '%M' -o "$out_dir/rss" "$@" >/dev/null 2>&1 || true
  tail -1 "$out_dir/rss"
}

require_tools() {
  local missing=()
  for tool in "$@"; do command -v "$tool" >/dev/null || missing+=("$tool"); done
  if ((${#missing[@]})); then
    echo "missing: ${missing[*]} (run scripts/install-deps.sh bench)" >&2
    exit 1
  fi
}

# paired_runs RUNS TOOL...: runs each tool's command line (command_of[TOOL]) RUNS times,
# alternating between the tools and flipping their order every round, so that neither always
# runs right after the other and load from other programs falls on all of them alike. Leaves the
# median wall time in median_of[TOOL] and the last output in $out_dir/TOOL.
declare -A command_of median_of
paired_runs() {
  local runs=$1 round tool
  shift
  local -A times=()
  local order=()
  for ((round = 0; round < runs; round++)); do
    order=("$@")
    ((round % 2)) && mapfile -t order < <(printf '%s\n' "$@" | tac)
    for tool in "${order[@]}"; do
      times[$tool]+=" $(time_run "$tool" "${command_of[$tool]}")"
    done
  done
  for tool in "$@"; do
    # shellcheck disable=SC2086
    median_of[$tool]=$(median ${times[$tool]})
  done
}

# Drops the page, dentry and inode caches when the machine allows it; false otherwise.
drop_caches() {
  sync
  { echo 3 >/proc/sys/vm/drop_caches; } 2>/dev/null
}
