// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

// `ats-report report ...`: the on-screen report without a window, through the same
// statement builder, execution and totals.
class ReportCommand
{
public:
    // args: the arguments after "report". Writes to standard output and standard error.
    // Returns the exit status: 0 done, 1 the settings, the database or an output failed,
    // 2 bad usage.
    static int run(const QStringList &args);
    static QString usage();
};
