// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class ReportDataSet;
class VariableDictionary;

// What a running script or expression can see. Nothing here is owned.
struct ScriptEnvironment
{
    // Looked up first, by name, read-only.
    const VariableDictionary *reportVariables = nullptr;
    // Looked up second; assignments go here.
    VariableDictionary *scriptVariables = nullptr;
    // [Query."COL"] reads column COL of dataSet at currentRow (-1: no row, reads null).
    QString queryName;
    const ReportDataSet *dataSet = nullptr;
    int currentRow = -1;
    // Data lines of the chart objects, by case-folded object name.
    QHash<QString, QStringList *> charts;
};
