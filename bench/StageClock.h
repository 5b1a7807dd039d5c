// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <ctime>

// The start-up benchmark's second clock: a program it starts writes "STAGE NS" on its standard
// output as it reaches each stage of its start ("painted" as its first paint is done), NS being
// CLOCK_MONOTONIC in nanoseconds (the clock QElapsedTimer reads). The times to the stages are
// read without the process's end. Header-only: the bare windows and the window's measured
// entry print it alike.
inline long long stageClockNs()
{
    timespec now = {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

inline void printStageClock(const char *stage)
{
    std::printf("%s %lld\n", stage, stageClockNs());
    std::fflush(stdout);
}
