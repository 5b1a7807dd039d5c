// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "print/PreparedDocument.h"

#include <QStringList>

#include <variant>

// Lines of one text object, in print order, of every page or of page `page`; an empty line
// draws nothing.
inline QStringList textOf(const PreparedDocument &doc, const QString &object, int page = -1)
{
    QStringList lines;
    for (int p = 0; p < doc.pages.size(); ++p) {
        if (page >= 0 && p != page)
            continue;
        for (const PreparedItem &i : doc.pages.at(p).items)
            if (const auto *t = std::get_if<PreparedText>(&i); t && t->object == object)
                lines << t->text;
    }
    return lines;
}

// The first chart of the document, or null.
inline const PreparedChart *chartOf(const PreparedDocument &doc)
{
    for (const PreparedPage &p : doc.pages)
        for (const PreparedItem &i : p.items)
            if (const auto *c = std::get_if<PreparedChart>(&i))
                return c;
    return nullptr;
}
