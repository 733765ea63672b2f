#!/usr/bin/env bash
# Cross-builds libgit2 for 64-bit Windows from Debian's sources, static and for local repositories
# only (no HTTPS, no SSH), with the libraries Debian repacks out of its source (zlib, http-parser,
# PCRE2) built the same way from their own sources:
#   scripts/build-libgit2-windows.sh [PREFIX]      (default: $CACHE/libgit2-<versions>)
# Prints the prefix, which holds include/, lib/ and licenses/ (the four libraries' licences, which
# the Windows packages ship). $CACHE is $MIRREL_DEPS_CACHE, else ${XDG_CACHE_HOME:-~/.cache}/mirrel:
# outside the clone, so that a fresh clone on the same machine (or a CI cache of that folder) finds
# it. A prefix already built is kept: the source versions name it. Needs deb-src entries (added when
# the machine has none) and the mingw-w64 toolchain. About 5 minutes on two cores.
# scripts/package-windows.sh (and so scripts/test.sh) runs it and hands the prefix to the Windows
# build as MIRREL_LIBGIT2_PREFIX, which links it into mirrel-count.exe.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
host=x86_64-w64-mingw32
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
for p in zlib http-parser pcre2 libgit2; do version[$p]=$(fetch "$p"); done
prefix=${1:-$cache/libgit2-${version[libgit2]}-zlib-${version[zlib]}-pcre2-${version[pcre2]}-http-parser-${version[http-parser]}}
prefix=${prefix//:/_}
if [[ -f $prefix/lib/libgit2.a && -d $prefix/licenses ]]; then
  echo "$prefix"
  exit 0
fi
rm -rf unpacked && mkdir -p unpacked
for dsc in *.dsc; do dpkg-source -x --skip-debianization "$dsc" "unpacked/${dsc%%_*}" >/dev/null 2>&1 ||
  dpkg-source -x "$dsc" "unpacked/${dsc%%_*}" >/dev/null; done

# The licences a program built with the libraries is shipped with.
licences() {
  mkdir -p "$prefix/licenses"
  cp unpacked/libgit2/COPYING "$prefix/licenses/libgit2.txt"
  cp unpacked/pcre2/LICENCE "$prefix/licenses/pcre2.txt"
  cp unpacked/zlib/LICENSE "$prefix/licenses/zlib.txt"
  cp unpacked/http-parser/LICENSE-MIT "$prefix/licenses/http-parser.txt"
}
if [[ -f $prefix/lib/libgit2.a ]]; then  # built before the licences were kept beside it
  licences
  echo "$prefix"
  exit 0
fi
rm -rf "$prefix" && mkdir -p "$prefix/lib" "$prefix/include"

toolchain=$root/cmake/mingw-w64-x86_64.cmake
common=(-G Ninja --toolchain "$toolchain" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix"
        -DCMAKE_CROSSCOMPILING_EMULATOR=)

# zlib: its library's files (Debian's source has no Windows makefile).
for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate \
         inftrees trees uncompr zutil; do
  $host-gcc-posix -O2 -c "unpacked/zlib/$f.c" -o "unpacked/zlib-$f.o"
done
$host-ar rcs "$prefix/lib/libz.a" unpacked/zlib-*.o
cp unpacked/zlib/zlib.h unpacked/zlib/zconf.h "$prefix/include/"

# http-parser: one file.
$host-gcc-posix -O2 -c unpacked/http-parser/http_parser.c -o unpacked/http_parser.o
$host-ar rcs "$prefix/lib/libhttp_parser.a" unpacked/http_parser.o
cp unpacked/http-parser/http_parser.h "$prefix/include/"

# PCRE2, the 8-bit library alone.
cmake -S unpacked/pcre2 -B unpacked/pcre2-build "${common[@]}" -DPCRE2_BUILD_PCRE2GREP=OFF \
  -DPCRE2_BUILD_TESTS=OFF -DPCRE2_SUPPORT_JIT=OFF >/dev/null
cmake --build unpacked/pcre2-build -j "$jobs" --target install >/dev/null

# libgit2: local repositories only.
cmake -S unpacked/libgit2 -B unpacked/libgit2-build "${common[@]}" -DBUILD_TESTS=OFF -DBUILD_CLI=OFF \
  -DBUILD_EXAMPLES=OFF -DUSE_HTTPS=OFF -DUSE_WINHTTP=OFF -DUSE_SSH=OFF -DUSE_GSSAPI=OFF -DUSE_NTLMCLIENT=OFF \
  -DUSE_HTTP_PARSER=system -DREGEX_BACKEND=pcre2 -DUSE_BUNDLED_ZLIB=OFF -DUSE_SHA1=CollisionDetection \
  -DHTTP_PARSER_INCLUDE_DIR="$prefix/include" -DHTTP_PARSER_LIBRARY="$prefix/lib/libhttp_parser.a" \
  -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a" \
  -DPCRE2_INCLUDE_DIR="$prefix/include" -DPCRE2_LIBRARY="$prefix/lib/libpcre2-8.a" -DCMAKE_C_FLAGS=-DPCRE2_STATIC >/dev/null
cmake --build unpacked/libgit2-build -j "$jobs" --target install >/dev/null
licences
echo "$prefix"
