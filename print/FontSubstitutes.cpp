// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/FontSubstitutes.h"

#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QStringList>

namespace {

const QStringList &substitutes()
{
    static const QStringList s = {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans"),
                                  QStringLiteral("Noto Sans")};
    return s;
}

} // namespace

QString resolvedFontFamily(const QString &family)
{
    static QHash<QString, QString> cache;
    const auto it = cache.constFind(family);
    if (it != cache.constEnd())
        return it.value();
    const QStringList installed = QFontDatabase::families();
    QString result = family;
    if (!installed.contains(family, Qt::CaseInsensitive)) {
        for (const QString &s : substitutes()) {
            if (installed.contains(s, Qt::CaseInsensitive)) {
                result = s;
                break;
            }
        }
    }
    cache.insert(family, result);
    return result;
}

void installFontSubstitutes()
{
    for (const char *family : {"Comic Sans MS", "Arial", "MS Sans Serif"}) {
        const QString f = QString::fromLatin1(family);
        const QString r = resolvedFontFamily(f);
        if (r != f)
            QFont::insertSubstitution(f, r);
    }
}
