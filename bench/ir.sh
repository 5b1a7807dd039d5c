#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Instructions per report (callgrind), which repeat from run to run where times on a shared
# machine do not: the floor (the statement on the sqlite3 C API) and the path (the window's
# Button2Click) of one report case. Each figure is the count of 3 runs less the count of 1
# run, halved, so that the warm-up run and the start-up drop out. Needs valgrind.
#
#   bench/ir.sh DB "hour minutes month"      (BUILD as for bench/run.sh)
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD:-$here/build-bench}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
db=$1
case_=$2
bench="$BUILD/bench/ats-bench"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# count WHAT RUNS: instructions inside the functions WHAT over RUNS runs (and the warm-up)
count() {
    if [ "$1" = floor ]; then
        valgrind --tool=callgrind --toggle-collect='*RawDb::run*' --callgrind-out-file="$out/cg" \
            "$bench" floor "$db" "$2" "$case_" >/dev/null 2>&1
    else
        valgrind --tool=callgrind --toggle-collect='TForm1::Button2Click()' --callgrind-out-file="$out/cg" \
            "$bench" report "$db" x "$2" "$case_" >/dev/null 2>&1
    fi
    sed -n 's/^summary: *//p' "$out/cg"
}

f1=$(count floor 1); f3=$(count floor 3)
p1=$(count path 1); p3=$(count path 3)
awk -v f1="$f1" -v f3="$f3" -v p1="$p1" -v p3="$p3" -v c="$case_" 'BEGIN {
    f = (f3 - f1) / 2; p = (p3 - p1) / 2
    printf "%s: floor %.2f M, path %.2f M instructions a report, path/floor %.3f\n", c, f / 1e6, p / 1e6, p / f
}'
