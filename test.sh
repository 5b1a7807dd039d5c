#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets everything up and runs the whole test suite: once in a normal build with warnings
# as errors, once under AddressSanitizer and UndefinedBehaviorSanitizer; the tests of the
# database thread under ThreadSanitizer.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
export QT_QPA_PLATFORM=offscreen
jobs="$(nproc)"

"$here/tools/setup.sh" "$here/build" -DATS_WERROR=ON
(cd "$here/build" && ctest --output-on-failure -j "$jobs")

"$here/tools/setup.sh" "$here/build-asan" -DATS_WERROR=ON -DATS_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1"
export LSAN_OPTIONS="suppressions=$here/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
(cd "$here/build-asan" && ctest --output-on-failure -j "$jobs")

# The tests of the database thread under ThreadSanitizer (Qt itself is not built with it:
# tests/tsan.supp names the races reported inside the libraries that have been looked at).
cmake -S "$here" -B "$here/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DATS_WERROR=ON -DATS_TSAN=ON >/dev/null
# The window's cases that run statements on the thread, and no print preview: Qt renders
# its pages in pool threads of its own whose locks the sanitizer cannot see.
cmake --build "$here/build-tsan" --target tst_databasethread tst_mainwindow --parallel "$jobs"
(cd "$here/build-tsan" && env -u ASAN_OPTIONS -u LSAN_OPTIONS -u UBSAN_OPTIONS \
  TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$here/tests/tsan.supp" \
  ctest --output-on-failure -R '^tst_databasethread$' &&
  env -u ASAN_OPTIONS -u LSAN_OPTIONS -u UBSAN_OPTIONS QT_QPA_PLATFORM=offscreen \
  TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$here/tests/tsan.supp" \
  ./tests/app/tst_mainwindow stateAfterStartUp fileReplacedOrDeletedUnderTheWindow failedAndEmptyReports \
    theWindowLivesWhileAReportRuns stoppingAReport stoppingAReportOnAServer \
    theStartUpStatementDoesNotHoldTheWindow inputDuringAReportIsDropped lostSessionLogsInAgain)

# Fuzzing, briefly, where clang is installed: libFuzzer targets under ASan and UBSan.
if command -v clang++ >/dev/null 2>&1; then
  CC=clang CXX=clang++ cmake -S "$here" -B "$here/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DATS_FUZZ=ON >/dev/null
  cmake --build "$here/build-fuzz" --target fuzz_all --parallel "$jobs"
  "$here/tests/fuzz/run.sh" "$here/build-fuzz" 20
fi
