#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a temporary prefix and checks what a Debian desktop expects of
# it: the files in their places, a valid desktop entry and AppStream metainfo, man pages
# that render without warnings and document every option, and installed programs that
# find their demo database in the user's data folder and load no file of their own at run time.
#   check-install.sh BUILD_DIR
set -euo pipefail
build="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix="$tmp/usr"
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/ats-report bin/ats-demo-db \
         share/applications/org.atsreport.AtsReport.desktop \
         share/icons/hicolor/scalable/apps/ats-report.svg \
         share/metainfo/org.atsreport.AtsReport.metainfo.xml \
         share/man/man1/ats-report.1.gz share/man/man1/ats-demo-db.1.gz; do
  [ -f "$prefix/$f" ] || fail "not installed: $f"
done
[ -f "$prefix/lib/ats-report/ats_functions.so" ] || fail "not installed: lib/ats-report/ats_functions.so"
# One program: nothing of it is installed beside the SQL functions.
extra="$(find "$prefix/lib/ats-report" -mindepth 1 ! -name ats_functions.so)"
[ -z "$extra" ] || fail "installed in lib/ats-report: $extra"
examples="$prefix/share/doc/ats-report/examples"
for f in ats-report-weekly.service ats-report-weekly.timer; do
  [ -f "$examples/$f" ] || fail "not installed: share/doc/ats-report/examples/$f"
done
[ -x "$examples/weekly-report.sh" ] || fail "not installed as a program: share/doc/ats-report/examples/weekly-report.sh"

desktop-file-validate "$prefix/share/applications/org.atsreport.AtsReport.desktop"
grep -q '^Name\[ru\]=Отчёты АТС$' "$prefix/share/applications/org.atsreport.AtsReport.desktop" \
  || fail "the desktop entry has no Russian name"
appstreamcli validate --no-net "$prefix/share/metainfo/org.atsreport.AtsReport.metainfo.xml" >"$tmp/as.log" 2>&1 \
  || { cat "$tmp/as.log"; fail "AppStream metainfo is not valid"; }

export XDG_RUNTIME_DIR="$tmp/run" HOME="$tmp/home" XDG_DATA_HOME="$tmp/home/.local/share" \
       XDG_CONFIG_HOME="$tmp/home/.config" QT_QPA_PLATFORM=offscreen
mkdir -p -m 700 "$XDG_RUNTIME_DIR" "$HOME"
version="$("$prefix/bin/ats-report" --version)"
[[ "$version" =~ ^ats-report\ [0-9]+\.[0-9]+ ]] || fail "ats-report --version printed '$version'"
"$prefix/bin/ats-demo-db" --version | grep -q "^ats-demo-db ${version#ats-report }$" \
  || fail "ats-demo-db --version does not print $version"

# Man pages: no groff warnings, the version, and every option of the programs' own help.
for page in ats-report ats-demo-db; do
  zcat "$prefix/share/man/man1/$page.1.gz" >"$tmp/$page.1"
  warnings="$(groff -k -Kutf-8 -Tutf8 -man -ww -z "$tmp/$page.1" 2>&1)"
  [ -z "$warnings" ] || fail "$page.1: $warnings"
  grep -qF "${version#ats-report }" "$tmp/$page.1" || fail "$page.1 does not carry the version"
done
options() { grep -o -- '--[a-z][a-z-]*' | grep -v -x -- '--help-all' | sort -u; }
{ "$prefix/bin/ats-report" --help; "$prefix/bin/ats-report" report --help; "$prefix/bin/ats-report" traffic --help; } \
  | options >"$tmp/report.opts"
"$prefix/bin/ats-demo-db" --help | options >"$tmp/demo.opts"
[ -s "$tmp/report.opts" ] && [ -s "$tmp/demo.opts" ] || fail "no options read from --help"
# An option is written \-\-name in troff and must not match only as the start of a longer one.
documents() { grep -qE -- "${2//-/\\\\-}([^a-z\\]|\$)" "$1"; }
while read -r o; do
  documents "$tmp/ats-report.1" "$o" || fail "ats-report.1 does not document $o"
done <"$tmp/report.opts"
while read -r o; do
  documents "$tmp/ats-demo-db.1" "$o" || fail "ats-demo-db.1 does not document $o"
done <"$tmp/demo.opts"

# The installed program opens its window: the window's own argument check answers.
set +e
out="$("$prefix/bin/ats-report" --bogus 2>&1)"; rc=$?
set -e
[ "$rc" -eq 2 ] && [[ "$out" == *"unknown argument --bogus"* ]] || fail "the installed window: status $rc, '$out'"

# No file beside an installed program: the demo database is the user's own.
demo="$XDG_DATA_HOME/ats-report/ats-demo.db"
set +e
out="$("$prefix/bin/ats-report" report 2>&1)"; rc=$?
set -e
[ "$rc" -eq 1 ] && [[ "$out" == *"$demo"* ]] || fail "without a demo file: status $rc, '$out'"
mkdir -p "$(dirname "$demo")"
"$prefix/bin/ats-demo-db" --output "$demo" --days 3 --today 20.12.2026 >/dev/null 2>&1
out="$("$prefix/bin/ats-report" report --kind day --from 01.12.2001 --to 31.12.2001 --end-of-day)"
[[ "$out" == *"Всего отобрано записей: 31"* ]] || fail "report on the user's demo file: '$out'"
# The installed program writes a PDF and a workbook, also when the tree is installed under
# DESTDIR.
week=(report --kind day --from 01.12.2001 --to 31.12.2001 --end-of-day)
"$prefix/bin/ats-report" "${week[@]}" --pdf "$tmp/r.pdf" --xlsx "$tmp/r.xlsx" >/dev/null
[ "$(head -c 5 "$tmp/r.pdf")" = "%PDF-" ] || fail "the installed program wrote no PDF"
[ "$(head -c 2 "$tmp/r.xlsx")" = "PK" ] || fail "the installed program wrote no workbook"
DESTDIR="$tmp/dest" cmake --install "$build" --prefix /usr >/dev/null
"$tmp/dest/usr/bin/ats-report" "${week[@]}" --pdf "$tmp/d.pdf" >/dev/null
[ "$(head -c 5 "$tmp/d.pdf")" = "%PDF-" ] || fail "the program installed under DESTDIR wrote no PDF"

# It loads no file of its own: modules and a documents program put where its parts once were,
# beside it and in lib/ats-report, are never run, and the window, a PDF and a workbook work.
marker="$tmp/planted-ran"
planted=(libats-report-window.so libats-report-charts.so libats-report-preview.so)
for d in "$prefix/bin" "$prefix/lib/ats-report"; do
  for m in "${planted[@]}"; do cp "$build/tests/libtst_planted_module.so" "$d/$m"; done
  printf '#!/bin/sh\n: >"%s"\n' "$marker" >"$d/ats-report-documents"
  chmod +x "$d/ats-report-documents"
done
set +e
window="$(ATS_PLANTED_MARKER="$marker" "$prefix/bin/ats-report" --bogus 2>&1)"; window_rc=$?
ATS_PLANTED_MARKER="$marker" "$prefix/bin/ats-report" "${week[@]}" --pdf "$tmp/p.pdf" --xlsx "$tmp/p.xlsx" >/dev/null 2>&1
documents_rc=$?
set -e
[ ! -e "$marker" ] || fail "the installed program ran a file planted where its parts once were"
[ "$window_rc" -eq 2 ] && [[ "$window" == *"unknown argument --bogus"* ]] \
  || fail "with planted files, the window: status $window_rc, '$window'"
[ "$documents_rc" -eq 0 ] && [ "$(head -c 5 "$tmp/p.pdf")" = "%PDF-" ] && [ "$(head -c 2 "$tmp/p.xlsx")" = "PK" ] \
  || fail "with planted files, the PDF and the workbook: status $documents_rc"
for d in "$prefix/bin" "$prefix/lib/ats-report"; do
  (cd "$d" && rm "${planted[@]}" ats-report-documents)
done

# Every source file says the project's license, as the package's copyright file does.
source="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
unlicensed="$(find "$source" \( -path "$source/build*" -o -path "$source/.git" -o -path "$source/tests/fuzz/corpus" \
                  -o -path "$source/tests/fuzz/regressions" \) -prune -o -type f \
                \( -name '*.cpp' -o -name '*.h' -o -name CMakeLists.txt -o -name '*.cmake' -o -name '*.sh' \
                   -o -name '*.sql' -o -name '*.qrc' \) -print \
              | xargs grep -L 'SPDX-License-Identifier: GPL-3.0-or-later' || true)"
[ -z "$unlicensed" ] || fail "source files without the license's SPDX line: $unlicensed"

# The Debian package, made from the same build in a folder of its own: the license and the
# changelog where Debian looks for them, the libraries' packages among its dependencies, and
# Debian's checker accepts it without an error or a warning.
grep -q '<project_license>GPL-3.0-or-later</project_license>' \
  "$prefix/share/metainfo/org.atsreport.AtsReport.metainfo.xml" || fail "the metainfo does not name GPL-3.0-or-later"
pkg="$tmp/pkg"
cpack -G DEB -B "$pkg" --config "$build/CPackConfig.cmake" >"$tmp/cpack.log" 2>&1 \
  || { cat "$tmp/cpack.log"; fail "cpack -G DEB failed"; }
debs=("$pkg"/ats-report_*.deb)
deb="${debs[0]}"
[ ${#debs[@]} -eq 1 ] && [ -f "$deb" ] || fail "cpack made no single package: ${debs[*]}"
dpkg-deb -x "$deb" "$tmp/deb"
doc="$tmp/deb/usr/share/doc/ats-report"
grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$doc/copyright" \
  && grep -qx 'License: GPL-3+' "$doc/copyright" || fail "the package's copyright file names no GPL-3+"
zcat "$doc/changelog.gz" >"$tmp/changelog" || fail "no changelog.gz in the package"
[ "$(dpkg-parsechangelog -l "$tmp/changelog" -S Version)" = "${version#ats-report }" ] \
  || fail "the changelog's latest entry is not version ${version#ats-report }"
[ "$(dpkg-deb -f "$deb" Version)" = "${version#ats-report }" ] || fail "the package's version is not ${version#ats-report }"
depends="$(dpkg-deb -f "$deb" Depends)"
for p in libc6 libqt6core6 libqt6sql6 libsqlite3-0 libqt6sql6-sqlite; do
  [[ ", $depends," =~ ,\ $p[\ ,] ]] || fail "the package does not depend on $p: $depends"
done
set +e
TMPDIR="$tmp" LC_ALL=C.UTF-8 lintian --fail-on error,warning "$deb" >"$tmp/lintian.log" 2>&1; rc=$?
set -e
if [ "$rc" -ne 0 ] || grep -q '^[EW]: ' "$tmp/lintian.log"; then
  cat "$tmp/lintian.log"
  fail "lintian: status $rc"
fi
echo "install checks passed"
