#pragma once

#include <cstdio>
#include <ctime>

// The start-up benchmark's second clock: a program it starts writes "painted NS" on its
// standard output as its first paint is done, NS being CLOCK_MONOTONIC in nanoseconds (the
// clock QElapsedTimer reads), so that the time to the paint is read without the process's
// end. Header-only: the bare windows and the window's measured entry print it alike.
inline void printPaintedClock()
{
    timespec now = {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("painted %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    std::fflush(stdout);
}
