#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the benchmarks in Release, makes (or reuses) the benchmark databases and runs
# every measurement; the figures are medians of RUNS runs.
#
#   bench/run.sh                       build in ./build-bench, databases in ./build-bench/cache
#   BUILD=/path CACHE=/path RUNS=9 bench/run.sh
#   bench/run.sh thread                the database thread's three measurements alone
#                                      (THREAD_RUNS, default 21, for the stops and the report)
#
# The databases are kept between runs under a name that carries a checksum of the schema
# and the generator, so a change to either makes them again. The 10-million-record file
# takes about a minute to make and 2.5 GB of disk.
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD:-$here/build-bench}
CACHE=${CACHE:-$BUILD/cache}
RUNS=${RUNS:-7}
THREAD_RUNS=${THREAD_RUNS:-21}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}

cmake -S "$here" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target ats-report ats-demo-db ats-bench ats-bench-startup \
    ats-bench-bare-window ats-bench-bare-window-linked ats-bench-floor ats-bench-thread >/dev/null
mkdir -p "$CACHE"

key=$(cat "$here/data/schema_sqlite.sql" "$here/data/demo/DemoGenerator.cpp" | sha256sum | cut -c1-12)

# make_db NAME GENERATOR-OPTIONS...: the file NAME (made when missing) and NAME.ini beside it.
make_db() {
    name=$1
    shift
    file="$CACHE/$name-$key.db"
    if [ ! -f "$file" ]; then
        "$BUILD/data/demo/ats-demo-db" --output "$file" --today 31.12.2023 --force "$@" >&2
    fi
    printf '[database]\ndriver=QSQLITE\ndatabase=%s\n' "$file" >"$CACHE/$name.ini"
    echo "$file"
}
# 3,340 calls a working day up to 31.12.2023, so that a month or a year holds the same calls
# in both files and only the length of the history differs.
db1=$(make_db calls-1m --seed 1 --calls-per-day 3340 --days 365)     # 2023 and December 2001: 1.0 million calls
db10=$(make_db calls-10m --seed 1 --calls-per-day 3340 --days 3920)  # 10.8 years: 10.0 million calls
# The demo database as run.sh makes it (the generator's defaults), for the start-up and the
# print of 46,000 days.
demo=$(make_db demo)

bench="$BUILD/bench/ats-bench"

# pair LABEL INI DB REPORT-OPTIONS...: the headless report and the floor process
# (ats-bench-floor, the same statement) each started RUNS times in turn after one warm-up of
# each (ats-bench pair); prints the medians of wall milliseconds and of the ratio pair by pair.
pair() {
    label=$1 ini=$2 db=$3
    shift 3
    stmt="$CACHE/pair-statement.sql"
    "$BUILD/ats-report" report --config "$ini" "$@" --sql >"$stmt"
    "$bench" pair "$label" "$RUNS" -- "$BUILD/ats-report" report --config "$ini" "$@" \
        -- "$BUILD/bench/ats-bench-floor" "$db" "$stmt"
}

# The database thread on 10M, the day-by-day report of ten years: the window's event loop
# during it, inline (as before the thread) and on the thread; stopping it and a counting
# statement, THREAD_RUNS times; the report on the thread against inline, in turn, THREAD_RUNS
# rounds (its time moves by a second from run to run on a shared machine).
thread_bench() {
    thread="$BUILD/bench/ats-bench-thread"
    "$thread" window "$db10" inline "$RUNS"
    "$thread" window "$db10" thread "$RUNS"
    "$thread" stop "$db10" blocking "$THREAD_RUNS"
    "$thread" stop "$db10" events "$THREAD_RUNS"
    "$thread" report "$db10" "$THREAD_RUNS"
}

out="$BUILD/bench-results.txt"
if [ "${1:-}" = thread ]; then
    out="$BUILD/bench-thread-results.txt"
    {
        echo "== machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
        echo "== the database thread (10M, day by day, 01.01.2014-31.12.2023)"
        thread_bench
    } 2>&1 | grep -v -e 'XDG_RUNTIME_DIR' -e 'propagateSizeHints' | tee "$out"
    echo "(saved in $out)"
    exit 0
fi
{
    echo "== machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
    echo "== query plans (1M)"
    "$bench" plans "$db1"
    echo
    echo "== report: count = SELECT count(*) of the period, floor = the statement on the sqlite3 C API,"
    echo "   path = the window's Button2Click; p/f = path/floor, f/c = floor/count; medians of $RUNS runs"
    "$bench" report "$db1" 1M "$RUNS"
    "$bench" report "$db10" 10M "$RUNS" | tail -n +2
    echo
    echo "== whole processes on 10M: the headless report against the floor process (the same statement,"
    echo "   SQLite and the SQL functions alone), in turn; medians of $RUNS pairs"
    for kind in day hour; do
        for calls in "" --calls; do
            for period in "05.06.2023 11.06.2023 week" "01.01.2023 31.12.2023 year" \
                "01.01.2014 31.12.2023 10-years"; do
                set -- $period
                pair "$kind ${calls:+calls }$3" "$CACHE/calls-10m.ini" "$db10" --kind "$kind" $calls \
                    --from "$1" --to "$2"
            done
        done
    done
    echo
    echo "== the database thread (10M, day by day, 01.01.2014-31.12.2023)"
    thread_bench
    echo
    echo "== day count"
    "$bench" daycount "$db1" "$RUNS"
    echo
    echo "== a text object in a visible data band, 10,000 rows"
    "$bench" text-rows "$RUNS"
    echo
    echo "== printed day-by-day report"
    "$bench" pdf "$CACHE" "$RUNS"
    echo
    echo "== printed day-by-day report of 46,000 days (demo): the window's print against the headless one"
    "$bench" print "$demo" "$RUNS"
    echo
    echo "== start-up on the demo database (each run a new process)"
    "$bench" startup "$CACHE/demo.ini" "$RUNS"
    echo
    echo "== traffic analysis of 2023 against the day-by-day report statement of 2023"
    "$bench" traffic "$db1" "$RUNS"
    "$bench" traffic "$db10" "$RUNS"
    echo
    echo "== capacity forecast of 24 months (2022-2023) against one traffic analysis of them, 10M, in turn"
    "$bench" forecast "$db10" "$RUNS"
    echo
    echo "== peak memory of the headless traffic command: a year and the whole file, 1M and 10M"
    for name in calls-1m calls-10m; do
        for period in "01.01.2023 31.12.2023" "01.12.2001 31.12.2023"; do
            set -- $period
            /usr/bin/time -v "$BUILD/ats-report" traffic --config "$CACHE/$name.ini" --from "$1" --to "$2" \
                >/dev/null 2>"$CACHE/time-traffic.txt"
            printf '%s %s-%s: %s\n' "$name" "$1" "$2" \
                "$(grep 'Maximum resident' "$CACHE/time-traffic.txt" | sed 's/^[[:space:]]*//')"
        done
    done
    echo
    echo "== peak memory of the headless report command, 10M, whole year"
    for kind in hour day; do
        /usr/bin/time -v "$BUILD/ats-report" report --config "$CACHE/calls-10m.ini" --kind "$kind" \
            --from 01.01.2023 --to 31.12.2023 >/dev/null 2>"$CACHE/time-$kind.txt"
        printf '%s: %s\n' "$kind" "$(grep 'Maximum resident' "$CACHE/time-$kind.txt" | sed 's/^[[:space:]]*//')"
    done
    /usr/bin/time -v "$BUILD/bench/ats-bench-bare-window" 2>"$CACHE/time-bare.txt"
    printf 'a bare Qt window, for scale: %s\n' "$(grep 'Maximum resident' "$CACHE/time-bare.txt" | sed 's/^[[:space:]]*//')"
} 2>&1 | grep -v -e 'XDG_RUNTIME_DIR' -e 'propagateSizeHints' | tee "$out"
echo "(saved in $out)"
