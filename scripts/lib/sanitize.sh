# The sanitizer build, configured in one place for scripts/test.sh and scripts/fuzz.sh (source it).
# clang with AddressSanitizer and UndefinedBehaviorSanitizer (LeakSanitizer comes with ASan);
# -fno-sanitize-recover makes any report end the process with an error, so ctest and the fuzzers
# fail on it. _GLIBCXX_ASSERTIONS adds the bounds checks that ASan cannot see (inside a string's
# capacity). No window: the engine, mirrel-count, their tests and the fuzz targets.

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# sanitize_configure BUILD_DIR [CMAKE_ARGS...]
sanitize_configure() {
  local build=$1
  shift
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS=-D_GLIBCXX_ASSERTIONS -DMIRREL_SANITIZE=address,undefined \
    -DMIRREL_GUI=OFF -DMIRREL_BENCH=OFF -DMIRREL_FUZZ=ON "$@" >/dev/null
}
