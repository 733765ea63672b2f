# The static libgit2 of scripts/build-libgit2.sh for the build scripts (source it).

# libgit2_prefix linux|windows: prints the prefix to hand CMake as MIRREL_LIBGIT2_PREFIX, built
# once into the cache outside the clone. When it cannot be had (no source packages to fetch), says
# so on standard error and prints nothing: the build then takes the system's shared libgit2 (Linux)
# or leaves the git options out (Windows).
libgit2_prefix() {
  local prefix
  if ! prefix=$("$(dirname "${BASH_SOURCE[0]}")/../build-libgit2.sh" "$1" | tail -n 1) || [[ -z $prefix ]]; then
    echo "${0##*/}: no static libgit2 for $1 could be built" >&2
    return 0
  fi
  echo "$prefix"
}
