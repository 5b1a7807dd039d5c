#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Qt's Oracle SQL plugin (QOCI, libqsqloci.so) for the Qt 6 that Debian installed,
# from the qt6-base source of exactly that version, against Oracle's Instant Client, and
# installs it into Qt's plugins/sqldrivers. Only src/plugins/sqldrivers is built.
#   tools/build-qoci.sh [--qt-source DIR] [--work-dir DIR] [--dest DIR] [--oci-include DIR]
#                       INSTANT_CLIENT_DIR
# Every input is checked before anything is built; each failure has its own exit status
# (see usage below).
set -euo pipefail

usage() {
  cat <<'EOF'
Usage: tools/build-qoci.sh [options] INSTANT_CLIENT_DIR
Builds Qt's Oracle SQL plugin (libqsqloci.so) for the installed Qt 6 and installs it.
INSTANT_CLIENT_DIR is the unpacked Instant Client (Basic and SDK packages), e.g.
/opt/oracle/instantclient_21_13: it holds libclntsh.so and sdk/include/oci.h.

Options:
  --qt-source DIR  a qtbase source tree of the installed Qt version (default: fetched
                   with 'apt-get source qt6-base=VERSION' into the work folder)
  --work-dir DIR   where the source, the build and its logs go
                   (default: ${XDG_CACHE_HOME:-~/.cache}/ats-report/qoci)
  --dest DIR       where libqsqloci.so is installed (default: Qt's plugins/sqldrivers;
                   sudo is used when that is not writable and you are not root)
  --oci-include DIR  the folder of oci.h (default: INSTANT_CLIENT_DIR/sdk/include; the
                   SDK from Oracle's RPM puts it in /usr/include/oracle/NN/client64)
  -h, --help       this text

Needs: qt6-base-dev, qt6-base-dev-tools (qt-cmake), qt6-base-private-dev, cmake,
ninja-build, a C++ compiler, and dpkg-dev when the source is fetched.

Exit status: 0 installed and loadable; 2 bad usage; 3 no such Instant Client folder;
4 no sdk/include/oci.h; 5 no libclntsh.so; 6 libclntsh.so is no shared library;
7 installed Qt version unknown; 8 Qt's private headers (qt6-base-private-dev) missing;
9 build tools missing; 10 no Qt source of that version; 11 configure failed;
12 build failed; 13 install failed; 14 the installed plugin cannot find its libraries.
EOF
}

die() { # STATUS MESSAGE...
  local status="$1"
  shift
  printf 'build-qoci: %s\n' "$@" >&2
  exit "$status"
}

bad_usage() {
  printf 'build-qoci: %s\n' "$1" >&2
  usage >&2
  exit 2
}

# --- Arguments ------------------------------------------------------------------------
qt_source=""
oci_include=""
work_dir=""
dest=""
positional=()
while [ $# -gt 0 ]; do
  case "$1" in
    -h | --help) usage; exit 0 ;;
    --qt-source | --work-dir | --dest | --oci-include)
      if [ $# -lt 2 ] || [ -z "$2" ]; then bad_usage "$1 needs a folder"; fi
      case "$1" in
        --qt-source) qt_source="$2" ;;
        --work-dir) work_dir="$2" ;;
        --dest) dest="$2" ;;
        --oci-include) oci_include="$2" ;;
      esac
      shift 2 ;;
    --qt-source=* | --work-dir=* | --dest=* | --oci-include=*)
      value="${1#*=}"
      [ -n "$value" ] || bad_usage "${1%%=*} needs a folder"
      case "$1" in
        --qt-source=*) qt_source="$value" ;;
        --work-dir=*) work_dir="$value" ;;
        --dest=*) dest="$value" ;;
        --oci-include=*) oci_include="$value" ;;
      esac
      shift ;;
    --) shift; positional+=("$@"); break ;;
    -*) bad_usage "unknown option: $1" ;;
    *) positional+=("$1"); shift ;;
  esac
done
[ ${#positional[@]} -ge 1 ] || bad_usage "no Instant Client folder given"
[ ${#positional[@]} -le 1 ] || bad_usage "one Instant Client folder only, not: ${positional[*]}"
ic="${positional[0]}"

# --- The Instant Client ---------------------------------------------------------------
[ -d "$ic" ] || die 3 "no such folder: $ic" \
  "Unpack Oracle's Instant Client Basic and SDK packages there (e.g. /opt/oracle/instantclient_21_13)."
ic="$(cd "$ic" && pwd)"
[ -n "$oci_include" ] || oci_include="$ic/sdk/include"
[ -f "$oci_include/oci.h" ] || die 4 "$oci_include/oci.h not found: the Instant Client SDK package is not unpacked there." \
  "Unzip instantclient-sdk-linux.x64-*.zip into the folder that holds the Basic package (or name the folder of oci.h with --oci-include)."
oci_include="$(cd "$oci_include" && pwd)"
[ -e "$ic/libclntsh.so" ] || die 5 "$ic/libclntsh.so not found (or a broken link): the Instant Client Basic package is not unpacked there." \
  "Unzip instantclient-basic-linux.x64-*.zip there; where only libclntsh.so.NN.1 is present, link it: ln -s libclntsh.so.NN.1 $ic/libclntsh.so"
magic=""
LC_ALL=C IFS= read -r -n 4 magic <"$ic/libclntsh.so" || true
[ "$magic" = $'\x7fELF' ] || die 6 "$ic/libclntsh.so is not a shared library (no ELF header): unpack the Instant Client Basic package again."

# --- The installed Qt -----------------------------------------------------------------
command -v qtpaths6 >/dev/null 2>&1 || die 7 "the installed Qt version is unknown: qtpaths6 not found." \
  "Install Debian's Qt 6 development packages: sudo apt-get install qt6-base-dev qt6-base-dev-tools"
qt_version="$(qtpaths6 --query QT_VERSION 2>/dev/null || true)"
[[ "$qt_version" =~ ^6\.[0-9]+\.[0-9]+$ ]] || die 7 "the installed Qt version is unknown: qtpaths6 --query QT_VERSION said '${qt_version}'."
qt_headers="$(qtpaths6 --query QT_INSTALL_HEADERS)"
qt_libs="$(qtpaths6 --query QT_INSTALL_LIBS)"
qt_bins="$(qtpaths6 --query QT_HOST_BINS)"
[ -n "$dest" ] || dest="$(qtpaths6 --query QT_INSTALL_PLUGINS)/sqldrivers"

# The plugin is built against Qt's private API, which only holds within one version.
for h in "QtSql/$qt_version/QtSql/private/qsqlresult_p.h" "QtCore/$qt_version/QtCore/private/qobject_p.h"; do
  [ -f "$qt_headers/$h" ] || die 8 "Qt's private headers for Qt $qt_version are missing ($qt_headers/$h)." \
    "Install them: sudo apt-get install qt6-base-private-dev"
done

# Debian's package version of that Qt, for apt-get source (empty when Qt is not Debian's).
deb_version=""
deb_source="qt6-base"
if owner="$(dpkg-query -S "$qt_libs/libQt6Core.so.6" 2>/dev/null)"; then
  pkg="${owner%%:*}"
  read -r deb_source deb_version < <(dpkg-query -W -f='${source:Package} ${source:Version}\n' "$pkg" 2>/dev/null) || true
fi

# --- Build tools ----------------------------------------------------------------------
qt_cmake="$qt_bins/qt-cmake"
[ -x "$qt_cmake" ] || die 9 "$qt_cmake not found: sudo apt-get install qt6-base-dev-tools"
for tool in cmake ninja c++; do
  command -v "$tool" >/dev/null 2>&1 || die 9 "$tool not found: sudo apt-get install cmake ninja-build g++"
done

# --- The Qt source --------------------------------------------------------------------
[ -n "$work_dir" ] || work_dir="${XDG_CACHE_HOME:-$HOME/.cache}/ats-report/qoci"
mkdir -p "$work_dir" || die 10 "cannot make the work folder $work_dir"
work_dir="$(cd "$work_dir" && pwd)"

# The upstream version a qtbase tree is of, from its .cmake.conf.
tree_version() {
  sed -n 's/^set(QT_REPO_MODULE_VERSION "\([0-9.]*\)").*/\1/p' "$1/.cmake.conf" 2>/dev/null | head -n 1
}

if [ -n "$qt_source" ]; then
  [ -f "$qt_source/src/plugins/sqldrivers/CMakeLists.txt" ] || die 10 \
    "--qt-source $qt_source is no qtbase source tree (no src/plugins/sqldrivers/CMakeLists.txt)."
  qt_source="$(cd "$qt_source" && pwd)"
  have="$(tree_version "$qt_source")"
  [ "$have" = "$qt_version" ] || die 10 "--qt-source $qt_source is Qt '${have:-unknown}', but the installed Qt is $qt_version."
else
  [ -n "$deb_version" ] || die 10 "Qt $qt_version does not come from a Debian package here, so its source cannot be fetched." \
    "Pass a qtbase $qt_version source tree with --qt-source DIR."
  upstream="${deb_version#*:}"
  upstream="${upstream%-*}"
  qt_source="$work_dir/src/$deb_source-$upstream"
  changelog_version=""
  if [ -f "$qt_source/debian/changelog" ]; then
    changelog_version="$(sed -n '1s/^[^(]*(\([^)]*\)).*/\1/p' "$qt_source/debian/changelog")"
  fi
  if [ "$changelog_version" != "$deb_version" ]; then
    if ! apt-cache showsrc --only-source "$deb_source" 2>/dev/null | grep -qx "Version: $deb_version"; then
      die 10 "apt knows no source package $deb_source=$deb_version." \
        "Add Debian's source lines and update, e.g. in /etc/apt/sources.list.d/debian.sources write 'Types: deb deb-src'," \
        "or add the line 'deb-src http://deb.debian.org/debian bookworm main' to /etc/apt/sources.list; then: sudo apt-get update" \
        "(If that version has left the archive, upgrade Qt first: sudo apt-get upgrade.) Or pass --qt-source DIR."
    fi
    command -v dpkg-source >/dev/null 2>&1 || die 10 "dpkg-source not found, which unpacks the source: sudo apt-get install dpkg-dev"
    rm -rf "$work_dir/src"
    mkdir -p "$work_dir/src"
    echo "Fetching the source of $deb_source $deb_version into $work_dir/src (about 50 MB)"
    (cd "$work_dir/src" && apt-get source -q "$deb_source=$deb_version") >"$work_dir/source.log" 2>&1 \
      || die 10 "apt-get source $deb_source=$deb_version failed; see $work_dir/source.log"
    [ -f "$qt_source/src/plugins/sqldrivers/CMakeLists.txt" ] \
      || die 10 "the fetched source has no $qt_source/src/plugins/sqldrivers; see $work_dir/source.log"
  fi
fi

# --- Configure and build --------------------------------------------------------------
build="$work_dir/build"
rm -rf "$build"
mkdir -p "$build"
configure_log="$work_dir/configure.log"
build_log="$work_dir/build.log"
echo "Configuring Qt $qt_version's SQL drivers (Oracle only) in $build"
# Only the Oracle driver; forcing it on makes a missing Oracle a configure error rather
# than a build without it.
if ! (cd "$build" && "$qt_cmake" -G Ninja "$qt_source/src/plugins/sqldrivers" \
        -DCMAKE_BUILD_TYPE=Release \
        -DOracle_INCLUDE_DIR="$oci_include" \
        -DOracle_LIBRARY="$ic/libclntsh.so" \
        -DFEATURE_sql_oci=ON \
        -DFEATURE_sql_odbc=OFF -DFEATURE_sql_sqlite=OFF -DFEATURE_sql_mysql=OFF \
        -DFEATURE_sql_psql=OFF -DFEATURE_sql_db2=OFF -DFEATURE_sql_ibase=OFF) >"$configure_log" 2>&1; then
  die 11 "configuring the plugin failed; read $configure_log"
fi
echo "Building libqsqloci.so"
if ! cmake --build "$build" --parallel >"$build_log" 2>&1; then
  die 12 "building the plugin failed; read $build_log" \
    "(an oci.h or libclntsh.so that is not Oracle's Instant Client fails here)"
fi
plugin="$(find "$build" -name libqsqloci.so -type f | head -n 1)"
[ -n "$plugin" ] || die 12 "the build made no libqsqloci.so; read $build_log"

# --- Install and check ----------------------------------------------------------------
# sudo where the destination (or the folder it is to be made in) is not ours to write.
sudo=()
existing="$dest"
while [ ! -e "$existing" ]; do existing="$(dirname "$existing")"; done
if [ "$(id -u)" -ne 0 ] && [ ! -w "$existing" ]; then
  command -v sudo >/dev/null 2>&1 || die 13 "$existing is not writable and sudo is not installed: run this as root"
  sudo=(sudo)
fi
if ! { "${sudo[@]}" mkdir -p "$dest" && "${sudo[@]}" install -m 0644 "$plugin" "$dest/libqsqloci.so"; }; then
  die 13 "cannot install $plugin into $dest"
fi
echo "Installed $dest/libqsqloci.so"

missing="$(ldd "$dest/libqsqloci.so" 2>&1 | grep 'not found' || true)"
if [ -n "$missing" ]; then
  die 14 "the plugin is installed, but the loader cannot find what it needs:" "$missing" \
    "Make the Instant Client visible to the loader:" \
    "  echo $ic | sudo tee /etc/ld.so.conf.d/oracle-instantclient.conf && sudo ldconfig" \
    "and, where libaio.so.1 is missing: sudo apt-get install libaio1"
fi
cat <<EOF
The plugin loads: ldd finds every library of $dest/libqsqloci.so.
Check the program with settings that say driver=QOCI and database=<net service name>:
  ats-report report --sql                                   # logs in, prints the statement
  ats-report report --from 01.12.2001 --to 31.12.2001       # a real report
EOF
