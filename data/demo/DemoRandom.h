// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <random>

// A seeded source of numbers that gives the same sequence with every standard library:
// the standard fixes the engine's sequence, and the distributions are our own arithmetic.
class DemoRandom
{
public:
    explicit DemoRandom(std::uint64_t seed) : m_engine(seed) {}

    std::uint64_t next() { return m_engine(); }

    // 0 .. n-1 (n > 0), by multiply-shift.
    std::uint64_t below(std::uint64_t n)
    {
        return std::uint64_t((unsigned __int128)next() * n >> 64);
    }

    // [0, 1) with 53 random bits.
    double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }

    bool chance(double p) { return unit() < p; }

private:
    std::mt19937_64 m_engine;
};
