// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/FilterTexts.h"

namespace FilterTexts {

QStringList of(const ReportChoices &c)
{
    QStringList texts;
    if (!c.trunk.isEmpty())
        texts << QStringLiteral("транк %1").arg(c.trunk);
    if (!c.route.isEmpty())
        texts << QStringLiteral("роутинг %1").arg(c.route);
    if (!c.calling.isEmpty())
        texts << QStringLiteral("номер звонящего %1").arg(c.calling);
    if (!c.called.isEmpty())
        texts << QStringLiteral("номер телефона %1").arg(c.called);
    return texts;
}

} // namespace FilterTexts
