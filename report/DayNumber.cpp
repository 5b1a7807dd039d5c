// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/DayNumber.h"

#include <QRegularExpression>

namespace DayNumber {

QDate epoch()
{
    return QDate(1899, 12, 30);
}

qint64 fromDate(const QDate &date)
{
    if (!date.isValid())
        return 0;
    return date.toJulianDay() - epoch().toJulianDay();
}

QDate toDate(qint64 day)
{
    return QDate::fromJulianDay(epoch().toJulianDay() + day);
}

int weekday(qint64 day)
{
    // Day 0 was a Saturday.
    qint64 r = (day + 5) % 7;
    if (r < 0)
        r += 7;
    return int(r) + 1;
}

QString text(qint64 day)
{
    return toDate(day).toString(QStringLiteral("dd.MM.yyyy"));
}

bool writable(const QDate &date)
{
    return date.isValid() && date >= QDate(1, 1, 1) && date <= QDate(9999, 12, 31);
}

qint64 parse(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{2})\\.(\\d{2})\\.(\\d{4})$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return 0;
    const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    return d.isValid() ? fromDate(d) : 0;
}

} // namespace DayNumber
