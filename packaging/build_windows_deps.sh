#!/usr/bin/env bash
# Builds what zonpel.exe reads compressed and archived images with, as static libraries for
# x86_64-w64-mingw32: libarchive with liblzma, bzip2 and zstd from Debian's source packages at
# Debian's versions, and zlib from Debian's ready-made libz-mingw-w64-dev; and libintl, which
# zonpel.exe finds its own text in other languages with, from Debian's gettext. The prefix is
# printed on the last line of standard output; CMake takes it as ZONPEL_WINDOWS_DEPS.
#
#   packaging/build_windows_deps.sh [CACHE_DIR]
#
# CACHE_DIR (default $ZONPEL_DEPS_CACHE, else ~/.cache/zonpel-windows-deps) holds one prefix
# per set of versions; a prefix that is there already is used as it is, so the sources are
# fetched and built once per version (libintl is added to a prefix of the same archive
# libraries once per version of gettext). The licence texts of what is linked in land in
# <prefix>/licenses. Needs root only to add a deb-src entry and install build tools. Runs of
# the script at the same time wait for each other.
set -euo pipefail

cache=${1:-${ZONPEL_DEPS_CACHE:-$HOME/.cache/zonpel-windows-deps}}
host=x86_64-w64-mingw32
jobs=$(nproc)
sources=(libarchive xz-utils bzip2 libzstd gettext)
log() { echo "build_windows_deps: $*" >&2; }

# The tools: the cross-compiler, Debian's zlib for it, and what unpacks and builds the sources
# (libarchive's build files are made anew, as Debian's own build does).
tools=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev dpkg-dev make autoconf automake libtool
  pkgconf)
missing=()
for p in "${tools[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}" >&2
fi

# A deb-src entry for each deb entry of the Debian sources, when apt knows no source package.
if ! apt-get source --print-uris libarchive >/dev/null 2>&1; then
  list=/etc/apt/sources.list.d/zonpel-deb-src.sources
  log "adding deb-src entries ($list)"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ "$f" = "$list" ] && continue
    grep -q 'deb.debian.org\|debian' "$f" || continue
    sed -n 's/^Types: *deb$/Types: deb-src/;/^Types:\|^URIs:\|^Suites:\|^Components:\|^Signed-By:\|^$/p' "$f"
    echo
  done >"$list"
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*debian.*\)$/deb-src \1/p' /etc/apt/sources.list >/etc/apt/sources.list.d/zonpel-deb-src.list
  fi
  apt-get update -qq
fi

# Debian's version of each source package: the newest that apt knows and can fetch (a
# mirror may list a version whose files it lacks). The fetched sources stay in the cache.
newest_first() {
  local sorted=() v i
  for v in "$@"; do
    i=0
    while [ $i -lt ${#sorted[@]} ] && dpkg --compare-versions "${sorted[$i]}" gt "$v"; do
      i=$((i + 1))
    done
    sorted=("${sorted[@]:0:$i}" "$v" "${sorted[@]:$i}")
  done
  echo "${sorted[@]}"
}
downloads=$cache/sources
mkdir -p "$downloads"
exec 9>"$cache/.lock"
flock 9
declare -A version
for s in "${sources[@]}"; do
  for v in $(newest_first $(apt-cache showsrc "$s" | sed -n 's/^Version: //p')); do
    if [ -f "$downloads/${s}_${v#*:}.dsc" ] ||
      (cd "$downloads" && apt-get source --download-only -qq "$s=$v" >/dev/null 2>&1); then
      version[$s]=$v
      break
    fi
    log "$s $v cannot be fetched; trying an older version"
  done
  [ -n "${version[$s]:-}" ] || { log "no source package $s can be fetched"; exit 1; }
done
zlib_version=$(dpkg-query -W -f='${Version}' libz-mingw-w64-dev)
key="libarchive-${version[libarchive]}_xz-${version[xz-utils]}_bzip2-${version[bzip2]}"
key+="_zstd-${version[libzstd]}_zlib-${zlib_version}"
key=${key//[:~+]/.}
prefix=$cache/$key
intl_done=$prefix/.intl-${version[gettext]//[:~+]/.}
if [ -f "$prefix/.complete" ] && [ -f "$intl_done" ]; then
  log "using $prefix"
  echo "$prefix"
  exit 0
fi
start=$SECONDS
work=$(mktemp -d "${TMPDIR:-/tmp}/zonpel-windows-deps.XXXXXX")
trap 'rm -rf "$work"' EXIT
export CC=$host-gcc AR=$host-ar RANLIB=$host-ranlib
cflags="-O2 -g0"

# libintl: gettext's runtime library alone, static, with no iconv: zonpel's catalogs are UTF-8
# and it asks for UTF-8, so nothing is converted.
build_intl() {
  dpkg-source --no-check -x "$downloads/gettext_${version[gettext]#*:}.dsc" "$work/gettext" >/dev/null
  (
    cd "$work/gettext/gettext-runtime"
    ./configure -q --host=$host --prefix="$prefix" --enable-static --disable-shared \
      --disable-java --disable-csharp --disable-libasprintf --disable-openmp --disable-curses \
      --without-libiconv-prefix --without-libintl-prefix am_cv_func_iconv=no \
      CFLAGS="$cflags" >&2
    make -s -j"$jobs" -C intl >&2
    cp intl/.libs/libintl.a "$prefix/lib/"
    cp intl/libintl.h "$prefix/include/"
    cp intl/COPYING.LIB "$prefix/licenses/libintl.txt"
  )
  touch "$intl_done"
}
if [ -f "$prefix/.complete" ]; then
  log "adding libintl to $prefix"
  build_intl
  log "built in $((SECONDS - start)) s"
  echo "$prefix"
  exit 0
fi

log "building into $prefix"
rm -rf "$prefix"
mkdir -p "$prefix/lib" "$prefix/include" "$prefix/licenses"

# The sources, unpacked with Debian's patches applied (gettext's by build_intl).
for s in libarchive xz-utils bzip2 libzstd; do
  dpkg-source --no-check -x "$downloads/${s}_${version[$s]#*:}.dsc" "$work/$s" >/dev/null
done

# zlib: Debian's build for mingw-w64, copied so that the prefix is whole in itself.
cp /usr/$host/lib/libz.a "$prefix/lib/"
cp /usr/$host/include/zlib.h /usr/$host/include/zconf.h "$prefix/include/"
cp /usr/share/doc/libz-mingw-w64-dev/copyright "$prefix/licenses/zlib.txt"

# bzip2: the library's seven files.
(
  cd "$work/bzip2"
  objs=()
  for f in blocksort huffman crctable randtable compress decompress bzlib; do
    $CC $cflags -D_FILE_OFFSET_BITS=64 -c $f.c -o $f.o
    objs+=($f.o)
  done
  $AR rcs "$prefix/lib/libbz2.a" "${objs[@]}"
  cp bzlib.h "$prefix/include/"
  cp LICENSE "$prefix/licenses/bzip2.txt"

) &
pids=($!)

# zstd: the static library, single-threaded (libarchive reads with one thread).
(
  cd "$work/libzstd/lib"
  make -s -j"$jobs" libzstd.a CC="$CC" AR="$AR" CFLAGS="$cflags" ZSTD_LEGACY_SUPPORT=0 >&2
  cp libzstd.a "$prefix/lib/"
  cp zstd.h zstd_errors.h zdict.h "$prefix/include/"
  cp ../LICENSE "$prefix/licenses/zstd.txt"
) &
pids+=($!)

# liblzma: the library alone, with Windows' own threads.
(
  cd "$work/xz-utils"
  ./configure -q --host=$host --prefix="$prefix" --enable-static --disable-shared \
    --enable-threads=vista --disable-xz --disable-xzdec --disable-lzmadec \
    --disable-lzmainfo --disable-lzma-links --disable-scripts --disable-doc --disable-nls \
    CFLAGS="$cflags" >&2
  make -s -j"$jobs" -C src/liblzma install >&2
  cp COPYING "$prefix/licenses/xz.txt"
) &
pids+=($!)
for pid in "${pids[@]}"; do wait "$pid"; done

# libarchive: reading and writing code alike (the write half is never called and the linker
# leaves it out), with no crypto library, XML parser or iconv: Windows' own code pages convert
# the names (CP932 included), and an encrypted member is refused, never decrypted.
(
  cd "$work/libarchive"
  # Its configure.ac needs pkgconf's macros; what autoreconf says is shown only when it fails.
  autoreconf -fi >"$work/autoreconf.log" 2>&1 || { cat "$work/autoreconf.log" >&2; exit 1; }
  ./configure -q --host=$host --prefix="$prefix" --enable-static --disable-shared \
    --disable-bsdtar --disable-bsdcpio --disable-bsdcat --disable-bsdunzip \
    --disable-acl --disable-xattr --without-openssl --without-nettle --without-mbedtls \
    --without-cng --without-xml2 --without-expat --without-lz4 --without-lzo2 \
    --without-libb2 --without-iconv --with-zlib --with-bz2lib --with-lzma --with-zstd \
    CPPFLAGS="-I$prefix/include -DLZMA_API_STATIC" LDFLAGS="-L$prefix/lib" \
    CFLAGS="$cflags" >&2
  make -s -j"$jobs" install-libLTLIBRARIES install-includeHEADERS >&2
  cp COPYING "$prefix/licenses/libarchive.txt"
)
build_intl
rm -rf "$prefix/lib/pkgconfig" "$prefix/lib"/*.la "$prefix/share" "$prefix/bin"
touch "$prefix/.complete"
log "built in $((SECONDS - start)) s"
echo "$prefix"
