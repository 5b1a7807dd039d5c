#include "print/FontSubstitutes.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

void installFontSubstitutes()
{
    const QStringList installed = QFontDatabase::families();
    const QStringList wanted = {QStringLiteral("Comic Sans MS"), QStringLiteral("Arial"),
                                QStringLiteral("MS Sans Serif")};
    const QStringList substitutes = {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans"),
                                     QStringLiteral("Noto Sans")};
    for (const QString &family : wanted) {
        if (installed.contains(family, Qt::CaseInsensitive))
            continue;
        QStringList available;
        for (const QString &s : substitutes) {
            if (installed.contains(s, Qt::CaseInsensitive))
                available << s;
        }
        if (!available.isEmpty())
            QFont::insertSubstitutions(family, available);
    }
}
