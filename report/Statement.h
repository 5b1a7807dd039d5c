// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/DbError.h"

#include <QList>
#include <QString>
#include <QStringList>

// A statement as the report builder writes it: the buffer's lines and the values to bind.
struct Statement
{
    QStringList lines;
    QList<BoundValue> binds;
    // Set when a value could not be converted for binding (e.g. trunk "12a"):
    // the statement must not run and this text is shown to the operator.
    QString bindError;

    QString text() const { return lines.join(QLatin1Char('\n')); }
};
