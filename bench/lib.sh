# Shared by the bench/ scripts: build, timing, medians, the main thread's share of the CPU and
# futex counts. Sourced, not run.

bench_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${MIRREL_BUILD:-$bench_root/build-bench}
work_dir=${MIRREL_BENCH_DIR:-/tmp/mirrel-bench}
trees="$work_dir/trees"  # the unpacked trees of prepare_tree

# A Release build of the command-line tool and the data generator, apart from the normal build.
bench_build() {
  cmake -S "$bench_root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DMIRREL_GUI=OFF -DMIRREL_TESTS=OFF -DMIRREL_BENCH=ON >/dev/null
  cmake --build "$build_dir" -j 2 --target mirrel-count mirrel-bench-gen mirrel-bench-floor \
    mirrel-bench-list-floor >/dev/null
  mirrel="$build_dir/cli/mirrel-count"
  gen="$build_dir/bench/mirrel-bench-gen"
  floor="$build_dir/bench/mirrel-bench-floor"
  list_floor="$build_dir/bench/mirrel-bench-list-floor"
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

# Amdahl's bound on the speed-up on N cores of a program whose serial share of the work is S:
# 1 / (S + (1 - S) / N).
amdahl() { awk -v s="$1" -v n="$2" 'BEGIN { printf "%.2f\n", 1 / (s + (1 - s) / n) }'; }

# main_thread_share COMMAND [ARG]...: runs the command once under perf record, sampling the CPU
# clock at 4000 Hz in all its threads (and those of the processes it starts), and prints the share
# of the samples that fall in a main thread, the one whose thread id is its process id (0 to 1,
# four places), then a space and the number of samples. The command's output is dropped.
main_thread_share() {
  local data=$out_dir/perf.data
  rm -f "$data"
  perf record -q -e cpu-clock -F 4000 -o "$data" -- "$@" >/dev/null 2>"$out_dir/perf.err" || true
  # perf script prints "PID/TID" per sample.
  if ! perf script -i "$data" -F pid,tid 2>/dev/null | awk '{ split($1, id, "/"); n++; if (id[1] == id[2]) m++ }
      END { if (!n) exit 1; printf "%.4f %d\n", m / n, n }'; then
    echo "perf record took no samples of: $*" >&2
    cat "$out_dir/perf.err" >&2
    return 1
  fi
  rm -f "$data"
}

# How futex_calls counts: "perf" (perf stat on the syscalls:sys_enter_futex tracepoint, which needs
# root or a low kernel.perf_event_paranoid, and tracefs) when it works here, else "strace"
# (strace -f -c, which slows every system call down and so makes threads wait on each other far
# more often: its counts are higher). Fails when neither is there.
futex_counter() {
  if command -v perf >/dev/null &&
    perf stat -e syscalls:sys_enter_futex -x, -o "$out_dir/futex" -- true >/dev/null 2>&1 &&
    awk -F, '$3 == "syscalls:sys_enter_futex" && $1 ~ /^[0-9]+$/ { found = 1 } END { exit !found }' "$out_dir/futex"; then
    echo perf
  elif command -v strace >/dev/null; then
    echo strace
  else
    echo "no way to count futex calls: perf cannot read syscalls:sys_enter_futex and strace is missing" >&2
    return 1
  fi
}

# futex_calls perf|strace COMMAND [ARG]...: the futex system calls of one run of the command, of all
# its threads and child processes. The command's output is dropped.
futex_calls() {
  local how=$1 out=$out_dir/futex
  shift
  rm -f "$out"
  case $how in
    perf)
      perf stat -e syscalls:sys_enter_futex -x, -o "$out" -- "$@" >/dev/null 2>&1 || true
      awk -F, '$3 == "syscalls:sys_enter_futex" && $1 ~ /^[0-9]+$/ { print $1; found = 1 } END { exit !found }' "$out" ;;
    strace)
      strace -f -c -e trace=futex -o "$out" -- "$@" >/dev/null 2>&1 || true
      # The calls column is the fourth whether or not there were errors; no line (or an empty
      # summary), no calls.
      [[ -e $out ]] && awk '$NF == "futex" { n = $4 } END { print n + 0 }' "$out" ;;
    *) false ;;
  esac || { echo "could not count the futex calls of: $*" >&2; return 1; }
}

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

# The trees of bench/compare, from Debian packages (scripts/install-deps.sh bench), unpacked once
# below $trees; prints the tree's directory.
prepare_tree() {
  case $1 in
    linux)
      local tarball
      tarball=$(ls /usr/src/linux-source-*.tar.xz 2>/dev/null | sort -V | tail -1)
      [[ -n $tarball ]] || { echo "no /usr/src/linux-source-*.tar.xz (package linux-source)" >&2; return 1; }
      local dir="$trees/$(basename "$tarball" .tar.xz)"
      if [[ ! -d $dir ]]; then
        rm -rf "$trees/.unpack" && mkdir -p "$trees/.unpack"
        tar -xJf "$tarball" -C "$trees/.unpack" && mv "$trees/.unpack/$(basename "$dir")" "$dir"
      fi
      echo "$dir" ;;
    openjdk)
      local zip=/usr/lib/jvm/openjdk-17/lib/src.zip dir="$trees/openjdk-17-src"
      [[ -f $zip ]] || { echo "no $zip (package openjdk-17-source)" >&2; return 1; }
      [[ -d $dir ]] || { mkdir -p "$dir.part" && unzip -q "$zip" -d "$dir.part" && mv "$dir.part" "$dir"; }
      echo "$dir" ;;
    juce)
      local src=/usr/share/juce/modules dir="$trees/juce-modules"
      [[ -d $src ]] || { echo "no $src (package juce-modules-source-data)" >&2; return 1; }
      [[ -d $dir ]] || cp -a "$src" "$dir"
      echo "$dir" ;;
    qtbase)
      # Debian's source of qtbase 5 (many small folders), its upstream tarball as it stands.
      local dir="$trees/qtbase" tarball
      if [[ ! -d $dir ]]; then
        source_tarball qtbase-opensource-src || return 1
        tarball=$(ls "$work_dir"/src/qtbase-opensource-src_*.orig.tar.xz | sort -V | tail -1)
        rm -rf "$trees/.unpack" && mkdir -p "$trees/.unpack"
        tar -xJf "$tarball" -C "$trees/.unpack" && mv "$trees/.unpack"/qtbase-* "$dir"
      fi
      echo "$dir" ;;
  esac
}

# Downloads the Debian source of PACKAGE into $work_dir/src once, with deb-src entries added
# where the machine has none (as scripts/build-libgit2-windows.sh does).
source_tarball() {
  local package=$1 sudo=""
  ls "$work_dir"/src/"$package"_*.orig.tar.* >/dev/null 2>&1 && return 0
  [[ $(id -u) -ne 0 ]] && sudo="sudo"
  if ! apt-cache showsrc "$package" 2>/dev/null | grep -q '^Version'; then
    sed -e 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      $sudo tee /etc/apt/sources.list.d/debian-src.sources >/dev/null
    $sudo apt-get update -qq
  fi
  mkdir -p "$work_dir/src"
  (cd "$work_dir/src" && apt-get source -qq --download-only "$package") >/dev/null ||
    { echo "the source of $package does not download" >&2; return 1; }
}

# find's version of the admission rule: the text after the last "." (the whole name without one).
find_names() {
  local first=1 ext
  for ext in "$@"; do
    ((first)) || printf ' -o'
    printf " -name '*.%s' -o -name '%s'" "$ext" "$ext"
    first=0
  done
}

# Sets `type` (mirrel-count's) and `exts` (its extensions) for a tree of prepare_tree.
tree_type() {
  case $1 in
    linux) type=cpp; exts=(cpp CPP h H) ;;
    openjdk) type=java; exts=(java JAVA) ;;
    juce) type=cpp; exts=(cpp CPP h H) ;;
    qtbase) type=cpp; exts=(cpp CPP h H) ;;
    *) echo "unknown tree $1" >&2; return 1 ;;
  esac
}

# sloccount takes directories only: a tree of hard links to exactly the files listed (full paths
# below TREE), made once; prints its directory.
mirror_tree() {
  local tree=$1 list=$2
  local mirror="$work_dir/mirror/$(basename "$tree")"
  if [[ ! -d $mirror ]]; then
    mkdir -p "$mirror.part"
    (cd "$tree" && sed "s|^$tree/||" "$list" | xargs -d '\n' cp -l --parents -t "$mirror.part")
    mv "$mirror.part" "$mirror"
  fi
  echo "$mirror"
}
