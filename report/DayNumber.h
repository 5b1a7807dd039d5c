// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>

// Dates as the program counts them: whole days from 30.12.1899 (day 0).
namespace DayNumber {

QDate epoch();                          // 30.12.1899
qint64 fromDate(const QDate &date);     // an invalid date is day 0
QDate toDate(qint64 day);
// 1 Monday ... 7 Sunday, computed from the day number alone.
int weekday(qint64 day);
// "DD.MM.YYYY"; day 0 is "30.12.1899".
QString text(qint64 day);
// Whether a statement can name the date: DD.MM.YYYY holds the years 1 to 9999.
bool writable(const QDate &date);
// Parses "DD.MM.YYYY"; anything else (partial, 31.02.2001, 00.00.0000) is day 0.
qint64 parse(const QString &text);

} // namespace DayNumber
