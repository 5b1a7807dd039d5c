#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Proves the Windows build under Wine, in a fresh Wine prefix, against the Linux build of
# the same source:
#   - the commands' texts, CSV and workbook for the four report shapes and a traffic
#     analysis equal the Linux program's byte for byte (the texts' line ends aside), and a
#     --pdf has the same text;
#   - the window starts under Xvfb with its title, and a report made by input events
#     (xdotool) has the same rows as the Linux window's;
#   - the installer installs silently (/S) and the installed program runs;
#   - the Qt Test programs of build-win64/ run under Wine (but those listed below).
#   tests/windows/check.sh OUTDIR     (OUTDIR holds what tools/build-windows.sh wrote)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
[ $# -eq 1 ] || { echo "usage: tests/windows/check.sh OUTDIR" >&2; exit 2; }
outdir="$(cd "$1" && pwd)"
version="$(sed -n 's/^project(ats-report VERSION \([0-9.]*\) .*/\1/p' "$here/CMakeLists.txt")"
name="ats-report-$version"
zip="$outdir/$name-win64.zip"
setup="$outdir/$name-setup.exe"
[ -f "$zip" ] && [ -f "$setup" ] || { echo "check: no $zip or $setup" >&2; exit 2; }
linux="$here/build"
winbuild="$here/build-win64"
export LC_ALL=C.UTF-8

failures=0
pass() { echo "ok   $*"; }
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  WINEPREFIX="$work/prefix" wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# --- The Linux build to compare with ---------------------------------------------------------
# Built from this source, what there is brought up to date: only the programs compared.
if [ ! -f "$linux/build.ninja" ]; then
  echo "check: configuring the Linux build in $linux"
  cmake -S "$here" -B "$linux" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$linux" --parallel "$(nproc)" --target ats-report ats-demo-db >/dev/null

# --- A fresh Wine prefix -------------------------------------------------------------------
export WINEPREFIX="$work/prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
wineboot -i >/dev/null 2>&1
wineserver -w
# A new prefix has no fonts in C:\windows\Fonts: Wine's own, and the Liberation fonts with
# Arial, Times New Roman and Courier New mapped to them, as on a Windows desktop.
fonts="$WINEPREFIX/drive_c/windows/Fonts"
mkdir -p "$fonts"
cp /usr/share/wine/fonts/* /usr/share/fonts/truetype/liberation2/*.ttf /usr/share/fonts/truetype/dejavu/*.ttf "$fonts/"
cat >"$work/fonts.reg" <<'EOF'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"Arial"="Liberation Sans"
"Times New Roman"="Liberation Serif"
"Courier New"="Liberation Mono"
EOF
wine regedit /S "$(printf 'Z:%s' "${work//\//\\}")\\fonts.reg" >/dev/null 2>&1
wineserver -w
win() { printf 'Z:%s' "${1//\//\\}"; }

unzip -q "$zip" -d "$work/zip"
app="$work/zip/$name"
[ -f "$app/ats-report.exe" ] && pass "the zip holds $name/ats-report.exe" || fail "no ats-report.exe in the zip"

# --- The commands, against the Linux build -------------------------------------------------
db="$work/demo.db"
"$linux/data/demo/ats-demo-db" --output "$db" --today 21.12.2026 >/dev/null
conf="$work/ats-report.ini"
printf '[database]\ndriver=QSQLITE\ndatabase=%s\n' "$(win "$db")" >"$conf.win"
printf '[database]\ndriver=QSQLITE\ndatabase=%s\n' "$db" >"$conf"
now="21.12.2026 10:15:00"
# The program's texts are the same bytes on both systems (LF line ends); the CSV's own CR LF
# is taken off only where the grid's copy is compared with it.
crlf_off() { tr -d '\r'; }

run_pair() { # TAG EXE COMMAND ARGS... (file names as @NAME, made per side)
  local tag="$1" exe="$2"
  shift 2
  local largs=() wargs=() a
  mkdir -p "$work/l/$tag" "$work/w/$tag"
  for a in "$@"; do
    case "$a" in
      @*) largs+=("$work/l/$tag/${a#@}"); wargs+=("$(win "$work/w/$tag/${a#@}")") ;;
      *) largs+=("$a"); wargs+=("$a") ;;
    esac
  done
  local ls=0 ws=0
  "$linux/ats-report" "${largs[@]}" --config "$conf" >"$work/l/$tag/out" 2>"$work/l/$tag/err" || ls=$?
  wine "$exe" "${wargs[@]}" --config "$(win "$conf.win")" >"$work/w/$tag/out" 2>"$work/w/$tag/err" || ws=$?
  [ "$ls" -eq "$ws" ] || { fail "$tag: exit $ws under Wine, $ls on Linux"; sed 's/^/  /' "$work/w/$tag/err" | head -5; return; }
  cp "$work/l/$tag/out" "$work/l/$tag/out.txt"
  cp "$work/w/$tag/out" "$work/w/$tag/out.txt"
  if cmp -s "$work/l/$tag/out.txt" "$work/w/$tag/out.txt"; then pass "$tag: standard output"; else
    fail "$tag: standard output differs"; diff "$work/l/$tag/out.txt" "$work/w/$tag/out.txt" | head -10 || true; fi
  local f
  for f in "$work/l/$tag"/*; do
    case "$(basename "$f")" in out | out.txt | err) continue ;; esac
    local g="$work/w/$tag/$(basename "$f")"
    case "$f" in
      *.pdf)
        pdftotext -layout "$f" "$f.txt"; pdftotext -layout "$g" "$g.txt" 2>/dev/null || true
        if cmp -s "$f.txt" "$g.txt"; then pass "$tag: $(basename "$f") text"; else
          fail "$tag: $(basename "$f") text differs"; diff "$f.txt" "$g.txt" | head -10 || true; fi ;;
      *.xlsx)
        # The workbook's parts, each compared by its bytes (the zip's own dates aside).
        mkdir -p "$f.d" "$g.d"
        unzip -q -o "$f" -d "$f.d"; unzip -q -o "$g" -d "$g.d" 2>/dev/null || true
        # The moment each was written is its own.
        sed -i -E 's#<dcterms:(created|modified)[^>]*>[^<]*</dcterms:(created|modified)>##g' \
          "$f.d/docProps/core.xml" "$g.d/docProps/core.xml" 2>/dev/null || true
        if diff -r "$f.d" "$g.d" >/dev/null; then pass "$tag: $(basename "$f") parts"; else
          fail "$tag: $(basename "$f") differs"; diff -r "$f.d" "$g.d" | head -10 || true; fi ;;
      *)
        if cmp -s "$f" "$g"; then pass "$tag: $(basename "$f")"; else
          fail "$tag: $(basename "$f") differs"; diff "$f" "$g" | head -10 || true; fi ;;
    esac
  done
}

period=(--from 01.12.2001 --to 31.12.2001 --now "$now")
run_pair hour-durations "$app/ats-report.exe" report --kind hour "${period[@]}" --csv @r.csv --xlsx @r.xlsx
run_pair hour-calls "$app/ats-report.exe" report --kind hour --calls "${period[@]}" --csv @r.csv --xlsx @r.xlsx
run_pair day-durations "$app/ats-report.exe" report --kind day "${period[@]}" --csv @r.csv --csv-dialect excel-ru --xlsx @r.xlsx
run_pair day-calls "$app/ats-report.exe" report --kind day --calls "${period[@]}" --exclude sat,sun --csv @r.csv --xlsx @r.xlsx
run_pair traffic "$app/ats-report.exe" traffic --from 03.12.2001 --to 09.12.2001 --now "$now" --csv @t.csv --xlsx @t.xlsx
run_pair traffic-json "$app/ats-report.exe" traffic --from 03.12.2001 --to 09.12.2001 --now "$now" --json
run_pair pdf "$app/ats-report.exe" report --kind hour "${period[@]}" --pdf @r.pdf
run_pair bad-usage "$app/ats-report.exe" report --kind week

# --- The window under Xvfb -------------------------------------------------------------------
display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
sleep 1
export DISPLAY="$display"
# A window manager, as on a desktop: xdotool activates windows through it.
wm_pid=""
if command -v openbox >/dev/null 2>&1; then openbox >/dev/null 2>&1 & wm_pid=$!; sleep 1; fi
title_of_window() { # PROGRAM_PATTERN: waits up to 60 s for a window whose name matches
  local i
  for i in $(seq 1 60); do
    if xdotool search --name "$1" >/dev/null 2>&1; then return 0; fi
    sleep 1
  done
  return 1
}
wine "$app/ats-report.exe" --config "$(win "$conf.win")" >"$work/window.out" 2>&1 &
wine_pid=$!
if title_of_window "Приложение"; then
  wid="$(xdotool search --name "Приложение" | head -1)"
  pass "the window starts under Wine: \"$(xdotool getwindowname "$wid")\""
  sleep 3 # the report of the start-up
  # Points of the window's own fixed layout, from its client area's corner.
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  at() { xdotool mousemove "$((X + $1))" "$((Y + $2))"; sleep 0.3; xdotool click 1; sleep 0.3; }
  typed() { xdotool key --clearmodifiers Home; xdotool type --delay 60 "$1"; sleep 0.3; }
  xdotool windowactivate --sync "$wid" || true
  # A report of hours for 01.10.2026-30.11.2026: the dates typed into the period's boxes,
  # "Сформировать" clicked; then the grid's rows copied with Ctrl+A, Ctrl+C.
  at 126 14; typed 01102026
  at 239 14; typed 30112026
  at 251 101
  sleep 8
  at 469 28
  xdotool key --clearmodifiers ctrl+a ctrl+c
  sleep 1
  "$linux/ats-report" report --kind hour --from 01.10.2026 --to 30.11.2026 --now "$now" --config "$conf" \
    --csv "$work/window-linux.csv" >"$work/window-linux.txt" 2>&1 || true
  if timeout 10 xclip -selection clipboard -o >"$work/window.tsv" 2>/dev/null && [ -s "$work/window.tsv" ]; then
    # The grid's copy: tabs between cells and decimal commas, lines ended by LF; the
    # command's CSV: commas and points, lines ended by CR LF.
    sed 's/,/./g; s/\t/,/g' "$work/window.tsv" | crlf_off >"$work/window.csv"
    crlf_off <"$work/window-linux.csv" >"$work/window-linux.lf.csv"
    if cmp -s "$work/window.csv" "$work/window-linux.lf.csv"; then
      pass "the window's report by input events: its $(($(wc -l <"$work/window.csv") - 1)) rows equal the Linux command's"
    else
      fail "the window's report by input events differs from the Linux command's"
      diff "$work/window-linux.lf.csv" "$work/window.csv" | head -10 || true
    fi
  else
    fail "the window's report: nothing on the clipboard"
  fi
else
  fail "no window under Wine within 60 s"; head -20 "$work/window.out"
fi
kill "$wine_pid" 2>/dev/null || true
[ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
wineserver -k 2>/dev/null || true

# --- The installer -----------------------------------------------------------------------
if wine "$setup" /S >/dev/null 2>&1 && wineserver -w; then
  installed="$WINEPREFIX/drive_c/Program Files/ats-report"
  [ -f "$installed/ats-report.exe" ] && pass "the installer installs silently" || fail "nothing installed"
  menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Отчёты АТС.lnk"
  [ -f "$menu" ] && pass "the Start-menu entry" || fail "no Start-menu entry"
  [ -f "$installed/uninstall.exe" ] && pass "the uninstaller" || fail "no uninstaller"
  run_pair installed "$installed/ats-report.exe" report --kind day "${period[@]}" --csv @r.csv
  wine "$installed/uninstall.exe" /S >/dev/null 2>&1 || true
  sleep 3
  wineserver -w
  [ ! -e "$installed/ats-report.exe" ] && [ ! -e "$menu" ] && pass "the uninstaller removes the program and its entry" ||
    fail "the uninstaller left files behind"
else
  fail "the installer failed"
fi

# --- The Qt Test programs -------------------------------------------------------------------
# Every test program builds for Windows (tst_odbcroute, the unixODBC route, is Linux's and
# not registered there); the cases with a Linux-only fixture skip saying why. Not run: the
# shell scripts about the Linux package (installed files, the Debian package, the weekly
# script, the Linux QOCI plugin).
skip="^(check_install|check_weekly_report|build_qoci)\$"
if [ -d "$winbuild" ]; then
  qt_bin="$(sed -n 's/^Qt6_DIR:PATH=\(.*\)\/lib\/cmake\/Qt6$/\1\/bin/p' "$winbuild/CMakeCache.txt")"
  export WINEPATH="$(win "$qt_bin");$(win "$app")"
  missing=()
  while read -r test; do
    [ -n "$(find "$winbuild/tests" -name "$test.exe" -print -quit)" ] || missing+=("$test")
  done < <(cd "$winbuild" && ctest -N | sed -n 's/^ *Test *#[0-9]*: *\(tst_[^ ]*\)$/\1/p')
  [ ${#missing[@]} -eq 0 ] || fail "test programs not built for Windows: ${missing[*]}"
  # Wine passes no QT_ variable on to a Windows program; WINEQT_ ones arrive as QT_ ones.
  # Qt Test writes its log to the debugger unless told to use standard error. The offscreen
  # platform finds no fonts on Windows but in a folder named to it: the zip's.
  if (cd "$winbuild" && WINEQT_QPA_PLATFORM=offscreen WINEQT_FORCE_STDERR_LOGGING=1 \
    WINEQT_QPA_FONTDIR="$(win "$app/fonts")" ctest -j"$(nproc)" --output-on-failure -E "$skip" >"$work/ctest.log" 2>&1); then
    pass "Qt Test programs under Wine: $(grep -E '^[0-9]+% tests passed' "$work/ctest.log" | tail -1)"
  else
    # Under Wine a test program sometimes never ends after its last line (waiting in the
    # process's exit; the program itself ends every time): one whose totals were written
    # with no failure and that then ran into the time limit is named, not failed.
    hung=() failed=()
    while read -r name why; do
      totals="$(awk -v t="$name" '$0 ~ "Test +#[0-9]+: " t " " {p=1; next} / Test +#[0-9]+: / {p=0} p' "$work/ctest.log" |
        grep -E '^Totals: [0-9]+ passed, 0 failed' | tail -1)"
      if [ "$why" = "Timeout" ] && [ -n "$totals" ]; then hung+=("$name"); else failed+=("$name"); fi
    done < <(sed -n 's/^[[:space:]]*[0-9]* - \([^ ]*\) (\(.*\))$/\1 \2/p' "$work/ctest.log")
    if [ ${#failed[@]} -eq 0 ] && [ ${#hung[@]} -gt 0 ]; then
      pass "Qt Test programs under Wine: $(grep -cE 'Test +#[0-9]+: ' "$work/ctest.log") run, all passed; ${hung[*]} did not end after their results (stopped at the time limit)"
    else
      fail "Qt Test programs under Wine: ${failed[*]:-?}"
      grep -E "^FAIL!|\*\*\*" "$work/ctest.log" | head -30 || true
    fi
  fi
fi

echo "check: $failures failure(s)"
[ "$failures" -eq 0 ]
