// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>
#include <QVector>

// The series a chart object draws, read from its data lines: the first line holds the
// titles, each ended by ";", and line k + 1 the values of title k, each ended by ";".
struct ChartData
{
    // Nothing but the object's background is drawn.
    bool backgroundOnly = true;
    QStringList titles;
    // series[k][x]: the value of title k at horizontal position x.
    QVector<QVector<double>> series;

    static ChartData fromLines(const QStringList &lines);
    // Keeps what stands from the first digit to the last (and a minus sign right before
    // the first digit), drops thousands separators, reads it with the decimal comma;
    // 0 where nothing can be read.
    static double readNumber(const QString &piece);
    // The pieces before each ";" of a line, a missing final ";" supplied.
    static QStringList pieces(const QString &line);
};
