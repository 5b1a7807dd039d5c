// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/FontSubstitutes.h"

#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QStringList>

namespace {

const QStringList &substitutes()
{
    // Windows' own scalable face of MS Sans Serif comes first where it is there.
    static const QStringList s = {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Liberation Sans"),
                                  QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans")};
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
    // A bitmap face (Windows' and Wine's MS Sans Serif is one) comes in a few sizes only:
    // asked for 11 px it draws 13 px and overruns the fields laid out for it, and a PDF
    // cannot hold it; a scalable substitute draws at the size asked.
    if (!installed.contains(family, Qt::CaseInsensitive) || !QFontDatabase::isSmoothlyScalable(family)) {
        for (const QString &s : substitutes()) {
            if (installed.contains(s, Qt::CaseInsensitive) && QFontDatabase::isSmoothlyScalable(s)) {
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
