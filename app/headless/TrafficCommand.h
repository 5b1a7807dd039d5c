// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

// `ats-report traffic ...`: the traffic analysis of the report's selection without a
// window: the summary as text or JSON, the hour profile and trunk table as CSV.
class TrafficCommand
{
public:
    // args: the arguments after "traffic". Writes to standard output and standard error.
    // Returns the exit status as the report command does.
    static int run(const QStringList &args);
    static QString usage();
};
