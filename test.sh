#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets everything up and runs the whole test suite: once in a normal build with warnings
# as errors, once under AddressSanitizer and UndefinedBehaviorSanitizer.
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

# Fuzzing, briefly, where clang is installed: libFuzzer targets under ASan and UBSan.
if command -v clang++ >/dev/null 2>&1; then
  CC=clang CXX=clang++ cmake -S "$here" -B "$here/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DATS_FUZZ=ON >/dev/null
  cmake --build "$here/build-fuzz" --target fuzz_all --parallel "$jobs"
  "$here/tests/fuzz/run.sh" "$here/build-fuzz" 20
fi
