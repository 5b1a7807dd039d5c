#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs every fuzz target briefly over its seed corpus, then replays its kept crash inputs.
#   tests/fuzz/run.sh BUILD_DIR [SECONDS_PER_TARGET]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$1"
seconds="${2:-20}"
export QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS="suppressions=$here/../lsan.supp:print_suppressions=0"
for target in fuzz_template fuzz_script fuzz_sqlitefunctions fuzz_statement; do
  bin="$build/tests/fuzz/$target"
  # The template loader starts from the templates themselves, the program's and the tests'.
  if [ "$target" = fuzz_template ]; then
    seeds=("$here/../../print/templates" "$here/../print/templates")
  else
    seeds=("$here/corpus/$target")
  fi
  work="$(mktemp -d)"
  echo "== $target: ${seconds}s"
  # New inputs go to a scratch folder; the corpus in the repository stays as it is.
  # A fixed seed: the same inputs are tried on every run, so a run is repeatable.
  "$bin" -seed=1 -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=25 -print_final_stats=1 \
    -artifact_prefix="$work/" "$work" "${seeds[@]}" 2>&1 | grep -E "^(stat::number_of_executed_units|#[0-9]+ +DONE)|ERROR|SUMMARY|Test unit" || true
  if ls "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-* >/dev/null 2>&1; then
    echo "$target found a failing input; keep it in tests/fuzz/regressions/$target/:" >&2
    ls "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-* 2>/dev/null >&2
    exit 1
  fi
  rm -rf "$work"
  shopt -s nullglob
  kept=("$here/regressions/$target"/*)
  shopt -u nullglob
  if [ ${#kept[@]} -gt 0 ]; then
    "$bin" "${kept[@]}" >/dev/null 2>&1 || { echo "$target fails on a kept input" >&2; "$bin" "${kept[@]}"; exit 1; }
    echo "   ${#kept[@]} kept inputs replayed"
  fi
done
