// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/NamedPeriod.h"

#include <QRegularExpression>

namespace NamedPeriod {

std::optional<std::pair<QDate, QDate>> resolve(const QString &name, const QDate &today)
{
    if (!today.isValid())
        return std::nullopt;
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    const QDate firstOfMonth(today.year(), today.month(), 1);
    if (name == QLatin1String("today"))
        return std::pair{today, today};
    if (name == QLatin1String("yesterday"))
        return std::pair{today.addDays(-1), today.addDays(-1)};
    if (name == QLatin1String("this-week"))
        return std::pair{monday, today};
    if (name == QLatin1String("last-week"))
        return std::pair{monday.addDays(-7), monday.addDays(-1)};
    if (name == QLatin1String("this-month"))
        return std::pair{firstOfMonth, today};
    if (name == QLatin1String("last-month"))
        return std::pair{firstOfMonth.addMonths(-1), firstOfMonth.addDays(-1)};
    // ASCII digits only (\d would take other scripts' digits), no sign or leading zero.
    static const QRegularExpression lastDays(QStringLiteral(R"(^last-([1-9][0-9]{0,3})-days$)"));
    const QRegularExpressionMatch m = lastDays.match(name);
    if (!m.hasMatch())
        return std::nullopt;
    const int n = m.captured(1).toInt();
    if (n > 3660)
        return std::nullopt;
    return std::pair{today.addDays(-n), today.addDays(-1)};
}

QString names()
{
    return QStringLiteral("today, yesterday, this-week, last-week, this-month, last-month or last-N-days "
                          "(N from 1 to 3660)");
}

} // namespace NamedPeriod
