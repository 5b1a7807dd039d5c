// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/traffic/LossTarget.h"

#include <QLocale>
#include <QRegularExpression>

namespace LossTarget {

std::optional<double> parse(const QString &text, Bare bare)
{
    QString t = text.trimmed();
    const bool percent = t.endsWith(QLatin1Char('%')) || bare == Bare::Percent;
    if (t.endsWith(QLatin1Char('%')))
        t = t.chopped(1).trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    // ASCII digits only: \d would take other scripts' digits. A sign only in the exponent.
    static const QRegularExpression number(
        QStringLiteral(R"(^([0-9]+\.?[0-9]*|\.[0-9]+)([eE][-+]?[0-9]+)?$)"));
    if (!number.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double p = QLocale::c().toDouble(t, &ok) / (percent ? 100 : 1);
    if (!ok || !(p > 0 && p < 1))
        return std::nullopt;
    return p;
}

} // namespace LossTarget
