// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/ReportError.h"

#include <QStringList>

// Joins the known places, from template down to column, into a head before the message; unset
// fields are skipped, and with none set the bare message is returned.
QString ReportError::text() const
{
    QStringList where;
    if (!templateName.isEmpty())
        where << QStringLiteral("шаблон «%1»").arg(templateName);
    if (!band.isEmpty())
        where << QStringLiteral("бэнд «%1»").arg(band);
    if (!object.isEmpty())
        where << QStringLiteral("объект «%1»").arg(object);
    if (line > 0)
        where << QStringLiteral("строка %1").arg(line);
    if (column > 0)
        where << QStringLiteral("столбец %1").arg(column);
    if (where.isEmpty())
        return message;
    QString head = where.join(QStringLiteral(", "));
    // The list is not empty here, so there is a first letter; whichever part leads gets the
    // capital.
    head[0] = head[0].toUpper();
    return head + QStringLiteral(": ") + message;
}
