// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>

#include <algorithm>
#include <vector>

// The times of repeated runs of one measurement, in milliseconds.
class SampleSet
{
public:
    void add(double ms) { m_ms.push_back(ms); }
    int size() const { return int(m_ms.size()); }

    double median() const
    {
        if (m_ms.empty())
            return 0;
        std::vector<double> v = m_ms;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    double min() const { return m_ms.empty() ? 0 : *std::min_element(m_ms.begin(), m_ms.end()); }
    double max() const { return m_ms.empty() ? 0 : *std::max_element(m_ms.begin(), m_ms.end()); }

    // Runs f once and records its wall time.
    template<typename F>
    void time(F &&f)
    {
        QElapsedTimer t;
        t.start();
        f();
        add(double(t.nsecsElapsed()) / 1e6);
    }

private:
    std::vector<double> m_ms;
};
