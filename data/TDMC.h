// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/CallDatabase.h"

// The main window's data module: the call database under the names the window's design
// gives its queries and their grid models.
class TDMC : public CallDatabase
{
    Q_OBJECT
public:
    explicit TDMC(QObject *parent = nullptr);

    ResultQuery *const QTRN;      // trunk list, then route list
    ResultQuery *const OCIQuery2; // the result query
    ResultQuery *const QHoldings; // the holdings behind the company lookup
    ResultGridModel *const dtsrcOCIQuery2;
    ResultGridModel *const DSHoldings;

    void DataModuleCreate() { openQueries(); }
};
