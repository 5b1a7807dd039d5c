// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/ChartScale.h"

#include "report/DayNumber.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <utility>

namespace ChartScale {

namespace {

constexpr qint64 msecsPerDay = 86400000;

// Leaves *x alone when it returns false. A plain number is accepted on a date axis too and is
// taken as a day number already.
bool xOf(const QVariant &v, bool dates, double *x)
{
    if (v.isNull())
        return false;
    const int type = v.typeId();
    if (dates) {
        if (type == QMetaType::QDate) {
            *x = double(DayNumber::fromDate(v.toDate()));
            return true;
        }
        if (type == QMetaType::QDateTime) {
            // The time of day becomes the fraction: 06:00 adds 0.25 to the day number.
            const QDateTime dt = v.toDateTime();
            *x = double(DayNumber::fromDate(dt.date())) + double(dt.time().msecsSinceStartOfDay()) / msecsPerDay;
            return true;
        }
    }
    // Reached by a date only when the axis counts hours, where it has no place.
    if (type == QMetaType::QDate || type == QMetaType::QDateTime)
        return false;
    bool ok = false;
    const double n = v.toDouble(&ok);
    // A NaN would break the ordering that the sort by X relies on.
    if (!ok || !std::isfinite(n))
        return false;
    *x = n;
    return true;
}

double yOf(const QVariant &v)
{
    bool ok = false;
    const double y = v.toDouble(&ok);
    return ok && std::isfinite(y) ? y : 0.0;
}

} // namespace

double niceStep(double raw)
{
    // Written as a negation so that NaN also gives 1. For raw 23 the magnitude is 10 and f is 2.3,
    // so the step is 50.
    if (!(raw > 0.0))
        return 1.0;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double f = raw / magnitude;
    const double nice = f <= 1.0 ? 1.0 : f <= 2.0 ? 2.0 : f <= 5.0 ? 5.0 : 10.0;
    return nice * magnitude;
}

Ticks ticks(double low, double high, const Rules &rules)
{
    Ticks t;
    if (!std::isfinite(low) || !std::isfinite(high) || high < low)
        return t;
    // A flat 50 becomes 45 to 55, which keeps the step from being worked out of a zero range.
    if (high == low) {
        if (low == 0) {
            high = 1;
        } else {
            const double pad = std::fabs(low) * 0.1;
            low -= pad;
            high += pad;
        }
    }
    // For 0 to 23 in 5 divisions the raw step 4.6 becomes 5, and the ticks run from 0 to 25.
    t.step = std::max(rules.minStep, niceStep((high - low) / std::max(1, rules.divisions)));
    t.first = std::floor(low / t.step + rules.slack) * t.step;
    // With slack 0.01 and step 5, a high of 20.04 is 4.008 steps; less the slack it rounds up to
    // 4, so the last tick stays at 20.
    t.last = std::ceil(high / t.step - rules.slack) * t.step;
    if (t.last <= t.first)
        t.last = t.first + t.step;
    return t;
}

Lines lines(int rows, bool dates, const RowValue &value)
{
    struct Row
    {
        double x, in, out;
    };
    QList<Row> all;
    all.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        double x = 0;
        if (!xOf(value(r, 0), dates, &x))
            continue;
        all.append(Row{x, yOf(value(r, 1)), yOf(value(r, 2))});
    }
    const auto byX = [](const Row &a, const Row &b) { return a.x < b.x; };
    std::stable_sort(all.begin(), all.end(), byX);

    // Zeros where an hour or a day has no row: a line from one row straight to the next
    // would show traffic that was not there.
    if (!all.isEmpty()) {
        const double first = dates ? std::floor(all.first().x) : 0.0;
        const double last = std::floor(all.last().x);
        // Compared as doubles before the cast to int, so a huge span cannot overflow it. If all
        // hours are negative, last is below first and nothing is filled.
        if (last >= first && last - first < double(maxFilled)) {
            const int span = int(last - first) + 1;
            QList<bool> hasRow(span, false);
            for (const Row &row : std::as_const(all)) {
                // A row counts for the whole hour or day it falls in: X 10.75 fills 10. Negative
                // hours lie before the span and are passed over.
                const double k = std::floor(row.x) - first;
                if (k >= 0 && k < span)
                    hasRow[int(k)] = true;
            }
            const qsizetype given = all.size();
            for (int k = 0; k < span; ++k) {
                if (!hasRow.at(k))
                    all.append(Row{first + k, 0.0, 0.0});
            }
            // The zeros were appended at the end, so hours 0 and 3 stand as 0, 3, 1, 2 until this
            // second sort.
            if (all.size() > given)
                std::stable_sort(all.begin(), all.end(), byX);
        }
    }

    Lines l;
    l.in.reserve(all.size());
    l.out.reserve(all.size());
    l.total.reserve(all.size());
    for (const Row &row : std::as_const(all)) {
        l.in.append(QPointF(row.x, row.in));
        l.out.append(QPointF(row.x, row.out));
        l.total.append(QPointF(row.x, row.in + row.out));
    }
    return l;
}

bool fit(const Lines &lines, Fit *fit)
{
    // Y starts from 0 and is not reset by the first point, so zero is always in its range; X takes
    // its start from that point.
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    bool any = false;
    for (const QList<QPointF> *s : {&lines.in, &lines.out, &lines.total}) {
        for (const QPointF &p : *s) {
            if (!any) {
                xMin = xMax = p.x();
                any = true;
            }
            xMin = std::min(xMin, p.x());
            xMax = std::max(xMax, p.x());
            yMin = std::min(yMin, p.y());
            yMax = std::max(yMax, p.y());
        }
    }
    if (!any)
        return false;
    // Five steps at most, whole numbers; a value a hair above a tick gets the next one.
    fit->y = ticks(yMin, yMax, Rules{5, 1.0, 0.0});
    if (xMax <= xMin) {
        xMin -= 1;
        xMax += 1;
    }
    fit->xMin = xMin;
    fit->xMax = xMax;
    return true;
}

} // namespace ChartScale
