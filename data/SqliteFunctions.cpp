// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/SqliteFunctions.h"

#include "data/SqliteFunctionsCore.h"

#include <string>

namespace {

// Carries SqliteFunctionsCore over to Qt types: arguments go in as views of the caller's bytes,
// and results and error texts come back as Qt copies. The conversions and the registration itself
// happen in the core, and each wrapper touches *result only on success. All of them pass g_quote,
// so an error text shows the same quoted value however the function was reached.
QString quoted(const QByteArray &text)
{
    const int shown = 80;
    QString s = QString::fromUtf8(text);
    if (s.size() > shown)
        s = s.left(shown) + QStringLiteral("…");
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

// The error texts quote values as QString shows them (the cut counted in UTF-16 code units).
std::string quotedUtf8(std::string_view text)
{
    return quoted(QByteArray(text.data(), qsizetype(text.size()))).toUtf8().toStdString();
}

// Must keep a fixed address for the whole run: registerAll hands the core a reference, and SQLite
// keeps it as a pointer.
const SqliteFunctionsCore::Quote g_quote = quotedUtf8;

// The view borrows the bytes, so the array must outlive it.
std::string_view viewOf(const QByteArray &bytes)
{
    return std::string_view(bytes.constData(), std::size_t(bytes.size()));
}

} // namespace

namespace SqliteFunctions {

bool toDate(const QByteArray &text, const QByteArray &format, QByteArray *result,
            QString *error)
{
    std::string out;
    std::string why;
    if (!SqliteFunctionsCore::toDate(viewOf(text), viewOf(format), &out, &why, g_quote)) {
        if (error)
            *error = QString::fromStdString(why);
        return false;
    }
    *result = QByteArray::fromStdString(out);
    return true;
}

bool toChar(const QByteArray &number, const QByteArray &format, QByteArray *result,
            QString *error)
{
    std::string out;
    std::string why;
    if (!SqliteFunctionsCore::toChar(viewOf(number), viewOf(format), &out, &why, g_quote)) {
        if (error)
            *error = QString::fromStdString(why);
        return false;
    }
    *result = QByteArray::fromStdString(out);
    return true;
}

bool registerAll(sqlite3 *db, QString *error)
{
    std::string why;
    if (!SqliteFunctionsCore::registerAll(db, g_quote, &why)) {
        if (error)
            *error = QString::fromStdString(why);
        return false;
    }
    return true;
}

} // namespace SqliteFunctions
