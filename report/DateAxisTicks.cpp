// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/DateAxisTicks.h"

namespace {

struct Step
{
    int days;
    int months;
};

// Shortest first: the first one whose labels keep their distance is taken.
constexpr Step steps[] = {
    {1, 0}, {2, 0}, {3, 0}, {5, 0}, {7, 0}, {14, 0},
    {0, 1}, {0, 2}, {0, 3}, {0, 6},
    {0, 12}, {0, 24}, {0, 36}, {0, 60}, {0, 120}, {0, 240}, {0, 600}, {0, 1200},
};

QDate labelAt(const QDate &first, const Step &step, int i)
{
    // Months are counted from the first day each time, so 31.01 gives 28.02, then 31.03.
    return step.days ? first.addDays(qint64(step.days) * i) : first.addMonths(step.months * i);
}

} // namespace

QList<QDate> DateAxisTicks::labelDays(const QDate &first, const QDate &last, int fit)
{
    if (!first.isValid() || !last.isValid() || last < first)
        return {};
    const qint64 span = first.daysTo(last);
    if (span == 0 || fit < 2)
        return {first};
    const double minGap = 0.9 * double(span) / double(fit - 1);

    for (const Step &step : steps) {
        const QDate second = labelAt(first, step, 1);
        // This step and every longer one would label the first day alone.
        if (!second.isValid() || second > last)
            break;
        QList<QDate> labels{first};
        bool apart = true;
        for (QDate day = second; day.isValid() && day <= last && apart && labels.size() <= fit;
             day = labelAt(first, step, int(labels.size()))) {
            apart = double(labels.last().daysTo(day)) >= minGap;
            labels.append(day);
        }
        if (apart && labels.size() <= fit)
            return labels;
    }
    return {first, last};
}
