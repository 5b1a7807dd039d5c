// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <optional>

class ResultQuery;

// The incoming and outgoing totals of a whole result, as the two total labels show them.
class Totals
{
public:
    struct Labels
    {
        QString totalIn;  // caption of lblTotalIn
        QString totalOut; // caption of lblTotalOut
    };
    // (incoming, outgoing) of one row: calls, or minutes in duration mode; null counts 0.
    using Pair = QPair<QVariant, QVariant>;

    // Nothing when there are no rows: the labels keep what they show.
    static std::optional<Labels> compute(const QList<Pair> &rows, bool callCount);
    // Reads positions 1 and 2 (call counts) or 1 and 3 (minutes) of every row.
    static std::optional<Labels> compute(const ResultQuery &result, bool callCount);

    static QString rowCountText(qint64 rows); // status panel 1
};
