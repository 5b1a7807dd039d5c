// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/DayCounter.h"

#include "report/DayNumber.h"

namespace {

const char16_t *const kAbbreviations[7] = {u"Пн.", u"Вт.", u"Ср.", u"Чт.", u"Пт.", u"Сб.", u"Вс."};

} // namespace

DayCounter::Result DayCounter::compute(qint64 firstDay, qint64 lastDay,
                                   const std::array<bool, 7> &excluded)
{
    const qint64 span = lastDay - firstDay + 1;
    qint64 excludedDays = 0;
    QString working;
    std::array<bool, 7> listed{};
    for (qint64 day = firstDay; day < firstDay + span; ++day) {
        const int w = DayNumber::weekday(day) - 1;
        if (!excluded[w])
            continue;
        ++excludedDays;
        if (!listed[w]) {
            listed[w] = true;
            working += QString::fromUtf16(kAbbreviations[w]);
        }
    }

    Result r;
    r.days = span - excludedDays;
    r.text = QString::number(r.days);
    r.caption = QStringLiteral("Среднее за ") + r.text + QStringLiteral(" дн.");
    const QString list = OrderDayList(working);
    if (!list.isEmpty())
        r.caption += QStringLiteral(" Кроме ") + list;
    return r;
}

QString DayCounter::OrderDayList(const QString &list)
{
    QString result;
    if (list.contains(QString::fromUtf16(kAbbreviations[0])))
        result = QString::fromUtf16(kAbbreviations[0]);
    for (int w = 1; w < 7; ++w) {
        const QString abbreviation = QString::fromUtf16(kAbbreviations[w]);
        if (list.contains(abbreviation))
            result += QLatin1Char(' ') + abbreviation;
    }
    return result;
}

QString DayCounter::shownCaption(const QString &caption, bool callCount)
{
    static const QString average = QStringLiteral("Среднее за");
    if (!callCount || !caption.startsWith(average))
        return caption;
    return QStringLiteral("Всего за") + caption.mid(average.size());
}
