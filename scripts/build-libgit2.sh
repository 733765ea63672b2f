#!/usr/bin/env bash
# Builds libgit2 from Debian's sources, static and for local repositories only (no HTTPS, no SSH,
# so nothing to load and no certificates to read when it starts), for this machine or cross-built
# for 64-bit Windows:
#   scripts/build-libgit2.sh linux [PREFIX]      (default: $CACHE/libgit2-linux-<versions>)
#   scripts/build-libgit2.sh windows [PREFIX]    (default: $CACHE/libgit2-<versions>)
# The libraries that Debian repacks out of libgit2's source are built the same way from their own
# sources: http-parser, and for Windows zlib and PCRE2 too (on Linux libgit2 takes the system's
# shared zlib, which every Debian system has, and the C library's regular expressions).
# Prints the prefix, which holds include/, lib/ and licenses/ (the libraries' licences, which the
# packages ship). $CACHE is $MIRREL_DEPS_CACHE, else ${XDG_CACHE_HOME:-~/.cache}/mirrel: outside
# the clone, so that a fresh clone on the same machine (or a CI cache of that folder) finds it. A
# prefix already built is kept: the source versions name it. Needs deb-src entries (added when the
# machine has none), dpkg-dev, and for Windows the mingw-w64 toolchain. About 5 minutes on two
# cores. scripts/test.sh and scripts/run.sh (linux) and scripts/package-windows.sh (windows) run it
# and hand the prefix to CMake as MIRREL_LIBGIT2_PREFIX.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
target=${1:-}
case $target in
  linux | windows) shift ;;
  *) echo "usage: scripts/build-libgit2.sh linux|windows [PREFIX]" >&2; exit 2 ;;
esac
jobs=$(nproc)

sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"
if ! apt-cache showsrc libgit2 2>/dev/null | grep -q '^Version'; then
  sed -e 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
    $sudo tee /etc/apt/sources.list.d/debian-src.sources >/dev/null
  $sudo apt-get update -qq
fi

# The newest source version that downloads: an update of the binary alone leaves its source out.
fetch() {
  local package=$1 version
  for version in $(apt-cache showsrc "$package" | sed -n 's/^Version: //p' | sort -rV | uniq); do
    if apt-get source -qq --download-only "$package=$version" >/dev/null 2>&1; then
      echo "$version"
      return 0
    fi
  done
  echo "no source of $package downloads" >&2
  return 1
}

cache=${MIRREL_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/mirrel}
work=$cache/src
mkdir -p "$work"
cd "$work"
declare -A version
if [[ $target == windows ]]; then
  packages=(zlib http-parser pcre2 libgit2)
  for p in "${packages[@]}"; do version[$p]=$(fetch "$p"); done
  prefix=${1:-$cache/libgit2-${version[libgit2]}-zlib-${version[zlib]}-pcre2-${version[pcre2]}-http-parser-${version[http-parser]}}
else
  packages=(http-parser libgit2)
  for p in "${packages[@]}"; do version[$p]=$(fetch "$p"); done
  prefix=${1:-$cache/libgit2-linux-${version[libgit2]}-http-parser-${version[http-parser]}}
fi
prefix=${prefix//:/_}
if [[ -f $prefix/lib/libgit2.a && -d $prefix/licenses ]]; then
  echo "$prefix"
  exit 0
fi
# Each target unpacks apart, so that the two can be built at the same time.
unpacked=unpacked-$target
rm -rf "$unpacked" && mkdir -p "$unpacked"
for p in "${packages[@]}"; do
  dsc=${p}_${version[$p]#*:}.dsc
  dpkg-source -x --skip-debianization "$dsc" "$unpacked/$p" >/dev/null 2>&1 ||
    dpkg-source -x "$dsc" "$unpacked/$p" >/dev/null
done

# The licences a program built with the libraries is shipped with.
licences() {
  mkdir -p "$prefix/licenses"
  cp "$unpacked/libgit2/COPYING" "$prefix/licenses/libgit2.txt"
  cp "$unpacked/http-parser/LICENSE-MIT" "$prefix/licenses/http-parser.txt"
  if [[ $target == windows ]]; then
    cp "$unpacked/pcre2/LICENCE" "$prefix/licenses/pcre2.txt"
    cp "$unpacked/zlib/LICENSE" "$prefix/licenses/zlib.txt"
  fi
}
if [[ -f $prefix/lib/libgit2.a ]]; then  # built before the licences were kept beside it
  licences
  echo "$prefix"
  exit 0
fi
rm -rf "$prefix" && mkdir -p "$prefix/lib" "$prefix/include"

if [[ $target == linux ]]; then
  # Position-independent, as the programs that link it are.
  gcc -O2 -fPIC -c "$unpacked/http-parser/http_parser.c" -o "$unpacked/http_parser.o"
  ar rcs "$prefix/lib/libhttp_parser.a" "$unpacked/http_parser.o"
  cp "$unpacked/http-parser/http_parser.h" "$prefix/include/"
  cmake -S "$unpacked/libgit2" -B "$unpacked/libgit2-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=ON -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DBUILD_TESTS=OFF -DBUILD_CLI=OFF -DBUILD_EXAMPLES=OFF -DUSE_HTTPS=OFF -DUSE_SSH=OFF \
    -DUSE_GSSAPI=OFF -DUSE_NTLMCLIENT=OFF -DUSE_HTTP_PARSER=system -DREGEX_BACKEND=regcomp \
    -DUSE_BUNDLED_ZLIB=OFF -DUSE_SHA1=CollisionDetection \
    -DHTTP_PARSER_INCLUDE_DIR="$prefix/include" -DHTTP_PARSER_LIBRARY="$prefix/lib/libhttp_parser.a" >/dev/null
  cmake --build "$unpacked/libgit2-build" -j "$jobs" --target install >/dev/null
  licences
  echo "$prefix"
  exit 0
fi

host=x86_64-w64-mingw32

toolchain=$root/cmake/mingw-w64-x86_64.cmake
common=(-G Ninja --toolchain "$toolchain" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix"
        -DCMAKE_CROSSCOMPILING_EMULATOR=)

# zlib: its library's files (Debian's source has no Windows makefile).
for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate \
         inftrees trees uncompr zutil; do
  $host-gcc-posix -O2 -c "$unpacked/zlib/$f.c" -o "$unpacked/zlib-$f.o"
done
$host-ar rcs "$prefix/lib/libz.a" "$unpacked"/zlib-*.o
cp "$unpacked/zlib/zlib.h" "$unpacked/zlib/zconf.h" "$prefix/include/"

# http-parser: one file.
$host-gcc-posix -O2 -c "$unpacked/http-parser/http_parser.c" -o "$unpacked/http_parser.o"
$host-ar rcs "$prefix/lib/libhttp_parser.a" "$unpacked/http_parser.o"
cp "$unpacked/http-parser/http_parser.h" "$prefix/include/"

# PCRE2, the 8-bit library alone.
cmake -S "$unpacked/pcre2" -B "$unpacked/pcre2-build" "${common[@]}" -DPCRE2_BUILD_PCRE2GREP=OFF \
  -DPCRE2_BUILD_TESTS=OFF -DPCRE2_SUPPORT_JIT=OFF >/dev/null
cmake --build "$unpacked/pcre2-build" -j "$jobs" --target install >/dev/null

# libgit2: local repositories only.
cmake -S "$unpacked/libgit2" -B "$unpacked/libgit2-build" "${common[@]}" -DBUILD_TESTS=OFF -DBUILD_CLI=OFF \
  -DBUILD_EXAMPLES=OFF -DUSE_HTTPS=OFF -DUSE_WINHTTP=OFF -DUSE_SSH=OFF -DUSE_GSSAPI=OFF -DUSE_NTLMCLIENT=OFF \
  -DUSE_HTTP_PARSER=system -DREGEX_BACKEND=pcre2 -DUSE_BUNDLED_ZLIB=OFF -DUSE_SHA1=CollisionDetection \
  -DHTTP_PARSER_INCLUDE_DIR="$prefix/include" -DHTTP_PARSER_LIBRARY="$prefix/lib/libhttp_parser.a" \
  -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a" \
  -DPCRE2_INCLUDE_DIR="$prefix/include" -DPCRE2_LIBRARY="$prefix/lib/libpcre2-8.a" -DCMAKE_C_FLAGS=-DPCRE2_STATIC >/dev/null
cmake --build "$unpacked/libgit2-build" -j "$jobs" --target install >/dev/null
licences
echo "$prefix"
