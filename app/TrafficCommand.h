#pragma once

#include <QStringList>

#include <optional>

// `ats-report traffic ...`: the traffic analysis of the report's selection without a
// window: the summary as text or JSON, the hour profile and trunk table as CSV.
class TrafficCommand
{
public:
    // args: the arguments after "traffic". Writes to standard output and standard error.
    // Returns the exit status as the report command does.
    static int run(const QStringList &args);
    static QString usage();

    // --loss: a share (0.01, 0,01) or a percent ("1%", "1 %"); nothing unless 0 < p < 1.
    static std::optional<double> parseLoss(const QString &text);
};
