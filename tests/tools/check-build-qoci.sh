#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# tools/build-qoci.sh: each input it checks before building, as a table of cases (exit
# status and message), then its configure and build failures.
#   check-build-qoci.sh
# The build case needs a real qtbase source tree of the installed Qt version: the one in
# ATS_QT_SOURCE, else one that build-qoci.sh fetched into its default work folder. Without
# one that case is skipped (CI has no deb-src lines and the source is some 50 MB); the
# other cases need only Qt's qtpaths6 and qt-cmake (qt6-base-dev-tools).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
script="$here/../../tools/build-qoci.sh"
bash="$(command -v bash)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
failures=0
passed=0
skipped=0

# check NAME STATUS TEXT COMMAND...: the command exits with STATUS and its standard error
# holds TEXT.
check() {
  local name="$1" want="$2" text="$3"
  shift 3
  local rc=0
  "$@" >"$tmp/out" 2>"$tmp/err" </dev/null || rc=$?
  if [ "$rc" -ne "$want" ] || { [ -n "$text" ] && ! grep -qF -- "$text" "$tmp/err"; }; then
    echo "FAIL: $name: status $rc (want $want), stderr:" >&2
    sed 's/^/    /' "$tmp/err" >&2
    echo "    (wanted the text: $text)" >&2
    failures=$((failures + 1))
  else
    echo "ok: $name"
    passed=$((passed + 1))
  fi
}
skip() {
  echo "skipped: $1"
  skipped=$((skipped + 1))
}

# Instant Client folders: empty, SDK only, SDK and a text file named libclntsh.so, and a
# fake one with an ELF library that is not Oracle's (for the later steps).
mkdir -p "$tmp/ic-empty" "$tmp/ic-sdk/sdk/include" "$tmp/ic-text/sdk/include" "$tmp/ic-fake/sdk/include"
echo '/* not Oracle */' >"$tmp/ic-sdk/sdk/include/oci.h"
cp "$tmp/ic-sdk/sdk/include/oci.h" "$tmp/ic-text/sdk/include/oci.h"
cp "$tmp/ic-sdk/sdk/include/oci.h" "$tmp/ic-fake/sdk/include/oci.h"
echo 'not a library' >"$tmp/ic-text/libclntsh.so"
ln -s libclntsh.so.21.1 "$tmp/ic-sdk/libclntsh.so" # a broken link counts as missing
echo 'int ats_not_oracle;' >"$tmp/fake.c"
cc -shared -fPIC -o "$tmp/ic-fake/libclntsh.so" "$tmp/fake.c"

# Stand-ins for qtpaths6 that answer like the real one but for one query.
real_qtpaths="$(command -v qtpaths6 || true)"
fake_qtpaths() { # DIR QUERY ANSWER [NEXT]: DIR/qtpaths6 answers QUERY with ANSWER, the rest as NEXT
  mkdir -p "$1"
  cat >"$1/qtpaths6" <<EOS
#!/bin/sh
if [ "\$1" = --query ] && [ "\$2" = "$2" ]; then echo "$3"; exit 0; fi
exec "${4:-$real_qtpaths}" "\$@"
EOS
  chmod +x "$1/qtpaths6"
}
qt_version=""
if [ -n "$real_qtpaths" ]; then qt_version="$("$real_qtpaths" --query QT_VERSION || true)"; fi
fake_qtpaths "$tmp/no-version" QT_VERSION ""
fake_qtpaths "$tmp/no-private" QT_INSTALL_HEADERS "$tmp/headers-none"
# Private headers present (touched), whether or not qt6-base-private-dev is installed:
mkdir -p "$tmp/headers/QtSql/$qt_version/QtSql/private" "$tmp/headers/QtCore/$qt_version/QtCore/private"
touch "$tmp/headers/QtSql/$qt_version/QtSql/private/qsqlresult_p.h" \
      "$tmp/headers/QtCore/$qt_version/QtCore/private/qobject_p.h"
fake_qtpaths "$tmp/with-private" QT_INSTALL_HEADERS "$tmp/headers"
# No qt-cmake, past the private headers' check.
fake_qtpaths "$tmp/no-tools" QT_HOST_BINS "$tmp/bins-none" "$tmp/with-private/qtpaths6"

# apt without any source lines, on its own cache, so that no deb-src is known.
mkdir -p "$tmp/apt/cache" "$tmp/apt/parts"
cat >"$tmp/apt.conf" <<EOS
Dir::Etc::sourcelist "/dev/null";
Dir::Etc::sourceparts "$tmp/apt/parts";
Dir::Cache "$tmp/apt/cache";
Dir::Cache::pkgcache "";
Dir::Cache::srcpkgcache "";
EOS

# Source trees: not qtbase; another version; one whose configure fails (a stand-in
# project run by the real qt-cmake, not Qt's own configure).
mkdir -p "$tmp/not-qt" "$tmp/qt-old/src/plugins/sqldrivers" "$tmp/qt-broken/src/plugins/sqldrivers"
echo 'set(QT_REPO_MODULE_VERSION "6.0.0")' >"$tmp/qt-old/.cmake.conf"
touch "$tmp/qt-old/src/plugins/sqldrivers/CMakeLists.txt"
echo "set(QT_REPO_MODULE_VERSION \"$qt_version\")" >"$tmp/qt-broken/.cmake.conf"
cat >"$tmp/qt-broken/src/plugins/sqldrivers/CMakeLists.txt" <<'EOS'
cmake_minimum_required(VERSION 3.16)
project(BrokenSqlDrivers LANGUAGES NONE)
message(FATAL_ERROR "this stand-in configure always fails")
EOS

run() { "$bash" "$script" "$@"; }
w="$tmp/work"
d="$tmp/dest"
check "no arguments"              2 "no Instant Client folder given"        run
check "two folders"               2 "one Instant Client folder only"        run "$tmp/ic-fake" "$tmp/ic-fake"
check "unknown option"            2 "unknown option: --frobnicate"          run --frobnicate "$tmp/ic-fake"
check "--qt-source without value" 2 "--qt-source needs a folder"            run "$tmp/ic-fake" --qt-source
check "--dest empty"              2 "--dest needs a folder"                 run --dest= "$tmp/ic-fake"
check "--help"                    0 ""                                      run --help
grep -q '^Exit status:' "$tmp/out" || { echo "FAIL: --help prints no exit statuses" >&2; failures=$((failures + 1)); }
check "missing folder"            3 "no such folder: $tmp/nothing"          run "$tmp/nothing"
check "folder without oci.h"      4 "$tmp/ic-empty/sdk/include/oci.h not found" run "$tmp/ic-empty"
check "--oci-include without oci.h" 4 "$tmp/ic-empty/oci.h not found"   run --oci-include "$tmp/ic-empty" "$tmp/ic-fake"
check "broken libclntsh.so link"  5 "$tmp/ic-sdk/libclntsh.so not found"    run "$tmp/ic-sdk"
check "libclntsh.so not ELF"      6 "is not a shared library"               run "$tmp/ic-text"
check "no qtpaths6"               7 "installed Qt version is unknown: qtpaths6 not found" \
  env PATH=/nonexistent "$bash" "$script" "$tmp/ic-fake"
if [ -z "$real_qtpaths" ] || [ -z "$qt_version" ]; then
  skip "the cases past the Qt checks: qtpaths6 (qt6-base-dev-tools) is not installed"
else
  check "Qt version unknown"      7 "installed Qt version is unknown"       env PATH="$tmp/no-version:$PATH" "$bash" "$script" "$tmp/ic-fake"
  check "no private headers"      8 "install qt6-base-private-dev"          env PATH="$tmp/no-private:$PATH" "$bash" "$script" "$tmp/ic-fake"
  check "no qt-cmake"             9 "$tmp/bins-none/qt-cmake not found"    env PATH="$tmp/no-tools:$PATH" "$bash" "$script" "$tmp/ic-fake"
  P="$tmp/with-private:$PATH"
  check "--qt-source not qtbase" 10 "is no qtbase source tree"              env PATH="$P" "$bash" "$script" --qt-source "$tmp/not-qt" "$tmp/ic-fake"
  check "--qt-source of 6.0.0"   10 "is Qt '6.0.0', but the installed Qt is $qt_version" \
    env PATH="$P" "$bash" "$script" --qt-source "$tmp/qt-old" "$tmp/ic-fake"
  if dpkg-query -S "$("$real_qtpaths" --query QT_INSTALL_LIBS)/libQt6Core.so.6" >/dev/null 2>&1; then
    check "no deb-src lines"     10 "deb-src" \
      env PATH="$P" APT_CONFIG="$tmp/apt.conf" "$bash" "$script" --work-dir "$w" --dest "$d" "$tmp/ic-fake"
  else
    skip "no deb-src lines: Qt is not Debian's here"
  fi
  check "configure fails"        11 "configuring the plugin failed; read $w/configure.log" \
    env PATH="$P" "$bash" "$script" --qt-source "$tmp/qt-broken" --work-dir "$w" --dest "$d" "$tmp/ic-fake"
  grep -qF "this stand-in configure always fails" "$w/configure.log" \
    || { echo "FAIL: configure.log does not hold cmake's error" >&2; failures=$((failures + 1)); }

  # Qt's real sqldrivers configure and build, on the fake Instant Client.
  source_dir="${ATS_QT_SOURCE:-}"
  if [ -z "$source_dir" ]; then
    for s in "${XDG_CACHE_HOME:-$HOME/.cache}/ats-report/qoci/src/"qt6-base-*/; do
      [ -f "$s/src/plugins/sqldrivers/CMakeLists.txt" ] && source_dir="${s%/}"
    done
  fi
  headers="$("$real_qtpaths" --query QT_INSTALL_HEADERS)/QtSql/$qt_version/QtSql/private"
  if [ -z "$source_dir" ]; then
    skip "Qt's own configure and build: no qtbase $qt_version source (set ATS_QT_SOURCE, or run tools/build-qoci.sh once to fetch it)"
  elif [ ! -d "$headers" ]; then
    skip "Qt's own configure and build: qt6-base-private-dev is not installed"
  else
    check "fake Instant Client: build fails" 12 "building the plugin failed; read $w/build.log" \
      "$bash" "$script" --qt-source "$source_dir" --work-dir "$w" --dest "$d" "$tmp/ic-fake"
    grep -q "OCI (Oracle) .* yes" "$w/configure.log" \
      || { echo "FAIL: Qt's configure did not take the Oracle driver" >&2; failures=$((failures + 1)); }
    grep -q "qsql_oci.cpp" "$w/build.log" \
      || { echo "FAIL: the build did not compile qsql_oci.cpp" >&2; failures=$((failures + 1)); }
    [ ! -e "$d/libqsqloci.so" ] || { echo "FAIL: a failed build installed a plugin" >&2; failures=$((failures + 1)); }
  fi
fi

echo "$passed passed, $failures failed, $skipped skipped"
[ "$failures" -eq 0 ]
