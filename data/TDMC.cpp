// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/TDMC.h"

// The members only point at what CallDatabase's accessors return, which works because the base is
// constructed before them.
TDMC::TDMC(QObject *parent)
    : CallDatabase(parent)
    , QTRN(trunkRoutes())
    , OCIQuery2(result())
    , QHoldings(holdings())
    , dtsrcOCIQuery2(resultModel())
    , DSHoldings(holdingsModel())
{
    QTRN->setObjectName(QStringLiteral("QTRN"));
    OCIQuery2->setObjectName(QStringLiteral("OCIQuery2"));
    QHoldings->setObjectName(QStringLiteral("QHoldings"));
}
