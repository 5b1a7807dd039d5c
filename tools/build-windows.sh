#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Windows program on Debian: installs the MinGW-w64 cross compilers, Wine and NSIS
# from Debian, cross-builds SQLite, libxlsxwriter and qtbase from Debian's own sources of the
# installed versions (once; they are kept in a cache keyed by those versions), builds the
# program with them, and writes OUTDIR/ats-report-VERSION-win64.zip and
# OUTDIR/ats-report-VERSION-setup.exe. At the end it runs tests/windows/check.sh OUTDIR.
#   tools/build-windows.sh [--deps-only] [--no-check] [--jobs N] OUTDIR
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

usage() {
  cat <<'EOF'
Usage: tools/build-windows.sh [options] OUTDIR
Cross-builds the program for 64-bit Windows and writes into OUTDIR:
  ats-report-VERSION-win64.zip   the program with its DLLs and Qt plugins
  ats-report-VERSION-setup.exe   an installer (NSIS) with a Start-menu entry and uninstaller
then runs tests/windows/check.sh OUTDIR under Wine.

Options:
  --deps-only   build only the cross-built dependencies (SQLite, libxlsxwriter, qtbase)
  --no-check    do not run tests/windows/check.sh at the end
  --if-cached   stop with status 10, building nothing, unless the dependencies of the
                installed versions are already in the cache (for CI)
  --jobs N      parallel jobs (default: the number of cores)
  -h, --help    this text

The dependencies are built once into ${XDG_CACHE_HOME:-~/.cache}/ats-report/windows/,
one folder per source version; ATS_WINDOWS_CACHE names another folder.
Packages come from Debian through apt (sudo when not root); the sources through
apt-get source (deb-src entries for Debian's main archive are added when missing).

Exit status: 0 built (and checked); 2 bad usage; 3 packages could not be installed;
4 a source could not be fetched; 5 a dependency failed to build; 6 the program failed to
build; 7 packaging failed; 8 the Wine check failed; 10 (--if-cached) the dependencies are not
in the cache.
EOF
}

die() { # STATUS MESSAGE
  printf 'build-windows: %s\n' "$2" >&2
  exit "$1"
}

deps_only=0
if_cached=0
run_check=1
jobs="$(nproc)"
outdir=""
while [ $# -gt 0 ]; do
  case "$1" in
    -h | --help) usage; exit 0 ;;
    --deps-only) deps_only=1; shift ;;
    --no-check) run_check=0; shift ;;
    --if-cached) if_cached=1; shift ;;
    --jobs)
      [ $# -ge 2 ] && [[ "$2" =~ ^[1-9][0-9]*$ ]] || { usage >&2; die 2 "--jobs needs a positive number"; }
      jobs="$2"; shift 2 ;;
    -*) usage >&2; die 2 "unknown option: $1" ;;
    *)
      [ -z "$outdir" ] || { usage >&2; die 2 "only one OUTDIR"; }
      outdir="$1"; shift ;;
  esac
done
if [ -z "$outdir" ] && [ "$deps_only" -eq 0 ]; then
  usage >&2
  die 2 "OUTDIR is missing"
fi

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
cache="${ATS_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/ats-report/windows}"
triplet=x86_64-w64-mingw32
toolchain="$here/cmake/mingw-w64-x86_64.cmake"
export LC_ALL=C.UTF-8

# --- Timing -----------------------------------------------------------------------------
step_name=""
step_start=0
total_start=$SECONDS
step() { # NAME
  step_done
  step_name="$1"
  step_start=$SECONDS
  echo "== $step_name"
}
# A failing command ends the script with the step's exit status and where its logs are.
fail_status=1
fail_hint=""
trap 'status=$?; printf "build-windows: step \"%s\" failed (exit %s)%s\n" "$step_name" "$status" "${fail_hint:+; $fail_hint}" >&2; exit $fail_status' ERR
step_done() {
  if [ -n "$step_name" ]; then
    echo "== $step_name: $((SECONDS - step_start)) s"
  fi
  step_name=""
}

# Without any cross-built Qt in the cache there is nothing to reuse: stop before installing.
if [ "$if_cached" -eq 1 ] && ! compgen -G "$cache/qtbase-*/.done" >/dev/null; then
  echo "build-windows: no cross-built dependencies in $cache; nothing built"
  exit 10
fi

# --- Packages ---------------------------------------------------------------------------
step "packages"
packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
          mingw-w64-x86-64-dev libz-mingw-w64-dev libwine-dev wine wine64 fonts-wine nsis
          dpkg-dev cmake ninja-build pkg-config perl python3 xz-utils zip unzip
          xvfb openbox xdotool xclip poppler-utils
          qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libsqlite3-dev libxlsxwriter-dev
          fonts-liberation2 fonts-dejavu-core)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  { $sudo apt-get update -q &&
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"; } ||
    die 3 "could not install: ${missing[*]}"
fi
for tool in $triplet-gcc-posix $triplet-g++-posix $triplet-windres makensis wine; do
  command -v "$tool" >/dev/null || die 3 "$tool is missing after the install"
done

# The source versions of what the Linux build uses: the Windows build uses the same ones.
src_version() { dpkg-query -W -f='${source:Version}' "$1"; }
qt_version="$(src_version qt6-base-dev)"
sqlite_version="$(src_version libsqlite3-dev)"
xlsx_version="$(src_version libxlsxwriter-dev)"
mingw_version="$(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix)"
# Raised whenever the way a dependency is built changes, so the cache is rebuilt.
recipe=1
key="mingw-$mingw_version-r$recipe"
echo "qtbase $qt_version, sqlite3 $sqlite_version, libxlsxwriter $xlsx_version, MinGW-w64 $mingw_version"
sqlite_prefix="$cache/sqlite3-$sqlite_version-$key"
xlsx_prefix="$cache/libxlsxwriter-$xlsx_version-$key"
qt_prefix="$cache/qtbase-$qt_version-$key"

if [ "$if_cached" -eq 1 ]; then
  for prefix in "$sqlite_prefix" "$xlsx_prefix" "$qt_prefix"; do
    if [ ! -f "$prefix/.done" ]; then
      echo "build-windows: $(basename "$prefix") is not in $cache; nothing built"
      exit 10
    fi
  done
fi

# --- Sources ----------------------------------------------------------------------------
have_deb_src() {
  grep -rqsE '^[[:space:]]*(deb-src[[:space:]]|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/
}
fetch() { # SOURCE_PACKAGE VERSION DIR: unpacks Debian's source (with Debian's patches) into DIR
  local pkg="$1" version="$2" dir="$3"
  [ -d "$dir" ] && return 0
  mkdir -p "$cache/src"
  if ! ls "$cache/src/${pkg}_${version#*:}.dsc" >/dev/null 2>&1; then
    if ! have_deb_src; then
      echo "Adding deb-src entries for Debian's main archive"
      $sudo tee /etc/apt/sources.list.d/ats-report-src.sources >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
      $sudo apt-get update -q || die 4 "apt-get update failed"
    fi
    (cd "$cache/src" && apt-get source -q --download-only "$pkg=$version") ||
      die 4 "apt-get source $pkg=$version failed"
  fi
  rm -rf "$dir.tmp"
  dpkg-source -x --no-check "$cache/src/${pkg}_${version#*:}.dsc" "$dir.tmp" >/dev/null ||
    die 4 "could not unpack $pkg $version"
  mv "$dir.tmp" "$dir"
}

step "sources"
fetch sqlite3 "$sqlite_version" "$cache/src/sqlite3-$sqlite_version"
fetch libxlsxwriter "$xlsx_version" "$cache/src/libxlsxwriter-$xlsx_version"
fetch qt6-base "$qt_version" "$cache/src/qtbase-$qt_version"

# --- SQLite: one shared sqlite3.dll for the program and Qt's SQLite driver ------------------
# The options are those of Debian's libsqlite3 (debian/rules), so that both builds answer
# the same queries alike.
sqlite_cflags=(-O2 -fno-strict-aliasing
  -DSQLITE_SECURE_DELETE -DSQLITE_ENABLE_COLUMN_METADATA
  -DSQLITE_ENABLE_FTS3 -DSQLITE_ENABLE_FTS3_PARENTHESIS
  -DSQLITE_ENABLE_RTREE=1 -DSQLITE_SOUNDEX=1 -DSQLITE_ENABLE_UNLOCK_NOTIFY
  -DSQLITE_OMIT_LOOKASIDE=1 -DSQLITE_ENABLE_DBSTAT_VTAB -DSQLITE_ALLOW_ROWID_IN_VIEW
  -DSQLITE_ENABLE_UPDATE_DELETE_LIMIT=1 -DSQLITE_ENABLE_LOAD_EXTENSION -DSQLITE_ENABLE_JSON1
  -DSQLITE_LIKE_DOESNT_MATCH_BLOBS -DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_FTS3_TOKENIZER=1
  -DSQLITE_USE_URI=1 -DSQLITE_MAX_SCHEMA_RETRY=25 -DSQLITE_ENABLE_PREUPDATE_HOOK
  -DSQLITE_ENABLE_SESSION -DSQLITE_ENABLE_STMTVTAB -DSQLITE_MAX_VARIABLE_NUMBER=250000)
if [ ! -f "$sqlite_prefix/.done" ]; then
  step "sqlite3 $sqlite_version"
  fail_status=5 fail_hint="logs in $cache/build/sqlite3"
  work="$cache/build/sqlite3"
  rm -rf "$work" "$sqlite_prefix"
  mkdir -p "$work" "$sqlite_prefix"/{bin,include,lib/pkgconfig}
  # The amalgamation is made on the build machine from Debian's source tree.
  (cd "$work" && "$cache/src/sqlite3-$sqlite_version/configure" --disable-tcl >configure.log 2>&1)
  make -C "$work" sqlite3.c >"$work/make.log" 2>&1
  "$triplet-gcc-posix" "${sqlite_cflags[@]}" -shared -o "$sqlite_prefix/bin/sqlite3.dll" \
    "$work/sqlite3.c" -Wl,--out-implib,"$sqlite_prefix/lib/libsqlite3.dll.a" -s
  cp "$work/sqlite3.h" "$cache/src/sqlite3-$sqlite_version/src/sqlite3ext.h" "$sqlite_prefix/include/"
  cat >"$sqlite_prefix/lib/pkgconfig/sqlite3.pc" <<EOF
prefix=$sqlite_prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: SQLite
Description: SQL database engine
Version: ${sqlite_version%%-*}
Libs: -L\${libdir} -lsqlite3
Cflags: -I\${includedir}
EOF
  touch "$sqlite_prefix/.done"
fi

# --- libxlsxwriter ----------------------------------------------------------------------
if [ ! -f "$xlsx_prefix/.done" ]; then
  step "libxlsxwriter $xlsx_version"
  fail_status=5 fail_hint="log: $cache/build/libxlsxwriter.log"
  work="$cache/build/libxlsxwriter"
  rm -rf "$work" "$xlsx_prefix"
  cmake -S "$cache/src/libxlsxwriter-$xlsx_version" -B "$work" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$xlsx_prefix" -DBUILD_SHARED_LIBS=ON \
    -DUSE_SYSTEM_MINIZIP=OFF -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF >"$cache/build/libxlsxwriter.log" 2>&1
  cmake --build "$work" --parallel "$jobs" >>"$cache/build/libxlsxwriter.log" 2>&1
  cmake --install "$work" >>"$cache/build/libxlsxwriter.log" 2>&1
  touch "$xlsx_prefix/.done"
fi

# --- qtbase -----------------------------------------------------------------------------
if [ ! -f "$qt_prefix/.done" ]; then
  step "qtbase $qt_version"
  fail_status=5 fail_hint="logs: $cache/build/qtbase-*.log"
  qtsrc="$cache/src/qtbase-$qt_version"
  # Without Direct2D, Qt 6.4's Print Support still calls into the DirectWrite font engine that
  # is built only with it: DirectWrite goes too (Qt draws text through GDI then, as by default).
  # Debian's source leaves out the Wintab headers the tablet support includes: Wine's
  # (libwine-dev) serve, with what they lack defined here.
  mkdir -p "$qtsrc/src/3rdparty/wintab"
  {
    echo '#ifndef WINELIB_NAME_AW'
    echo '# ifdef UNICODE'
    echo '#  define WINELIB_NAME_AW(name) name##W'
    echo '# else'
    echo '#  define WINELIB_NAME_AW(name) name##A'
    echo '# endif'
    echo '#endif'
    echo '#ifndef API'
    echo '# define API WINAPI'
    echo '#endif'
    echo '#ifndef DECL_WINELIB_TYPE_AW'
    echo '# define DECL_WINELIB_TYPE_AW(type) typedef WINELIB_NAME_AW(type) type;'
    echo '#endif'
    cat /usr/include/wine/wine/windows/wintab.h
  } >"$qtsrc/src/3rdparty/wintab/wintab.h"
  {
    echo '#ifndef ATS_PKTDEF_H'
    echo '#define ATS_PKTDEF_H'
    cat /usr/include/wine/wine/windows/pktdef.h
    echo '#endif'
  } >"$qtsrc/src/3rdparty/wintab/pktdef.h"
  # A build stopped half-way goes on where it stopped; its options are configured afresh
  # (Qt keeps features of an earlier configure in the cache over the options given now).
  work="$cache/build/qtbase"
  rm -rf "$qt_prefix" "$work/CMakeCache.txt"
  mkdir -p "$work"
  (cd "$work" && ATS_WINDOWS_PREFIXES="$sqlite_prefix" "$qtsrc/configure" -prefix "$qt_prefix" -release -shared \
    -xplatform win32-g++ -device-option CROSS_COMPILE=$triplet- -qt-host-path /usr \
    -nomake examples -nomake tests -no-pch -no-feature-direct2d -no-feature-directwrite \
    -no-opengl -no-feature-vulkan -no-dbus -no-feature-network -no-feature-concurrent -no-feature-xml \
    -qt-pcre -qt-zlib -qt-libpng -qt-libjpeg -qt-harfbuzz -qt-freetype -no-fontconfig \
    -sql-sqlite -system-sqlite -sql-odbc -no-sql-psql -no-sql-mysql -no-sql-ibase -no-sql-db2 -no-sql-oci \
    -- -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DSQLite3_INCLUDE_DIR="$sqlite_prefix/include" -DSQLite3_LIBRARY="$sqlite_prefix/lib/libsqlite3.dll.a" \
    >"$cache/build/qtbase-configure.log" 2>&1)
  cmake --build "$work" --parallel "$jobs" >"$cache/build/qtbase-build.log" 2>&1
  cmake --install "$work" >"$cache/build/qtbase-install.log" 2>&1
  touch "$qt_prefix/.done"
fi
step_done
if [ "$deps_only" -eq 1 ]; then
  echo "== dependencies ready in $cache ($((SECONDS - total_start)) s)"
  exit 0
fi

# A Unix path as Wine's drive Z: names it.
winepath_w() { printf 'Z:%s' "${1//\//\\}"; }

# --- The program ------------------------------------------------------------------------
version="$(sed -n 's/^project(ats-report VERSION \([0-9.]*\) .*/\1/p' "$here/CMakeLists.txt")"
[ -n "$version" ] || die 6 "no version in CMakeLists.txt"
build="$here/build-win64"
prefixes="$qt_prefix;$sqlite_prefix;$xlsx_prefix"
step "program $version"
fail_status=6 fail_hint="build folder: $build"
mkdir -p "$build"
ATS_WINDOWS_PREFIXES="$prefixes" \
PKG_CONFIG_LIBDIR="$xlsx_prefix/lib/pkgconfig:$sqlite_prefix/lib/pkgconfig" \
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_AUTORCC_OPTIONS=--no-zstd \
    -DSQLite3_INCLUDE_DIR="$sqlite_prefix/include" -DSQLite3_LIBRARY="$sqlite_prefix/lib/libsqlite3.dll.a" \
    >"$build/configure.log" 2>&1 || { tail -30 "$build/configure.log" >&2; false; }
cmake --build "$build" --parallel "$jobs" --target ats-report ats-demo-db ats_functions

# The test programs, which tests/windows/check.sh runs under Wine.
step "test programs"
if ! cmake --build "$build" --parallel "$jobs" -- -k 0 >"$build/tests.log" 2>&1; then
  grep -E "error|^FAILED" "$build/tests.log" | head -20 >&2
  die 6 "the test programs do not build for Windows (build folder: $build, log: $build/tests.log)"
fi

# --- The zip ----------------------------------------------------------------------------
step "zip"
fail_status=7 fail_hint=""
name="ats-report-$version"
stage="$build/stage/$name"
rm -rf "$build/stage"
mkdir -p "$stage"/{platforms,sqldrivers,styles,translations,fonts}
cp "$build/ats-report.exe" "$build/data/demo/ats-demo-db.exe" "$build/data/sqlite-extension/ats_functions.dll" "$stage/"
for lib in Core Gui Widgets Sql PrintSupport; do
  cp "$qt_prefix/bin/Qt6$lib.dll" "$stage/"
done
cp "$sqlite_prefix/bin/sqlite3.dll" "$xlsx_prefix/bin/libxlsxwriter.dll" "/usr/$triplet/lib/zlib1.dll" "$stage/"
# The MinGW runtime the programs link.
gcc_dir="$(dirname "$("$triplet-g++-posix" -print-libgcc-file-name)")"
cp "$gcc_dir/libgcc_s_seh-1.dll" "$gcc_dir/libstdc++-6.dll" "/usr/$triplet/lib/libwinpthread-1.dll" "$stage/"
cp "$qt_prefix/plugins/platforms/qwindows.dll" "$qt_prefix/plugins/platforms/qoffscreen.dll" "$stage/platforms/"
cp "$qt_prefix/plugins/sqldrivers/qsqlite.dll" "$qt_prefix/plugins/sqldrivers/qsqlodbc.dll" "$stage/sqldrivers/"
cp "$qt_prefix/plugins/styles/"*.dll "$stage/styles/"
cp /usr/share/qt6/translations/qtbase_ru.qm "$stage/translations/"
# The offscreen platform (a command writing a PDF) reads its fonts from here, not from the
# system: the fonts the Linux build prints with.
cp /usr/share/fonts/truetype/liberation2/LiberationSans-*.ttf /usr/share/fonts/truetype/liberation2/LiberationSerif-*.ttf \
   /usr/share/fonts/truetype/liberation2/LiberationMono-*.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans*.ttf "$stage/fonts/"
# Qt's folders relative to the program: plugins beside it, translations and fonts below it.
printf '[Paths]\r\nPrefix = .\r\nPlugins = .\r\nLibraries = .\r\nTranslations = translations\r\n' >"$stage/qt.conf"
"$triplet-strip" "$stage"/*.exe "$stage"/*.dll "$stage"/*/*.dll
cp "$here/LICENSE" "$stage/LICENSE.txt"
mkdir -p "$outdir"
outdir="$(cd "$outdir" && pwd)"
# The demo database, made by the Windows demo generator itself.
rm -f "$stage/ats-demo.db"
WINEPREFIX="$build/wine" WINEDEBUG=-all wine "$stage/ats-demo-db.exe" --output "$(winepath_w "$stage/ats-demo.db")" >/dev/null
rm -f "$outdir/$name-win64.zip"
(cd "$build/stage" && zip -qr9 "$outdir/$name-win64.zip" "$name")

# --- The installer ----------------------------------------------------------------------
# A 64-bit installer (NSIS's amd64 stub), so that it runs wherever the program does, a
# 64-bit Wine without 32-bit support included.
step "installer"
nsi="$build/stage/ats-report.nsi"
{
  printf '\xef\xbb\xbf'
  cat <<NSI
Unicode true
Target amd64-unicode
!include x64.nsh
Name "Отчёты АТС $version"
OutFile "$outdir/$name-setup.exe"
InstallDir "\$PROGRAMFILES64\\ats-report"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
!define UNINST "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ats-report"
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
  SetRegView 64
FunctionEnd
Function un.onInit
  SetRegView 64
FunctionEnd

Section
  SetShellVarContext all
  SetOutPath "\$INSTDIR"
  File /r "$stage/*"
  WriteUninstaller "\$INSTDIR\\uninstall.exe"
  CreateShortCut "\$SMPROGRAMS\\Отчёты АТС.lnk" "\$INSTDIR\\ats-report.exe"
  WriteRegStr HKLM "\${UNINST}" "DisplayName" "Отчёты АТС"
  WriteRegStr HKLM "\${UNINST}" "DisplayVersion" "$version"
  WriteRegStr HKLM "\${UNINST}" "DisplayIcon" "\$INSTDIR\\ats-report.exe"
  WriteRegStr HKLM "\${UNINST}" "UninstallString" '"\$INSTDIR\\uninstall.exe"'
  WriteRegStr HKLM "\${UNINST}" "QuietUninstallString" '"\$INSTDIR\\uninstall.exe" /S'
  WriteRegDWORD HKLM "\${UNINST}" "NoModify" 1
  WriteRegDWORD HKLM "\${UNINST}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "\$SMPROGRAMS\\Отчёты АТС.lnk"
  RMDir /r "\$INSTDIR"
  DeleteRegKey HKLM "\${UNINST}"
SectionEnd
NSI
} >"$nsi"
makensis -V2 "$nsi"
step_done
ls -l "$outdir/$name-win64.zip" "$outdir/$name-setup.exe"

# --- The check under Wine ---------------------------------------------------------------
if [ "$run_check" -eq 1 ]; then
  step "check under Wine"
  fail_status=8 fail_hint=""
  "$here/tests/windows/check.sh" "$outdir"
  step_done
fi
echo "== done in $((SECONDS - total_start)) s"
