// SPDX-License-Identifier: GPL-3.0-or-later
// to_date, to_char and floor, called directly and through SQL on a connection that has
// them registered, with arbitrary arguments of every SQLite type.
#include "data/SqliteFunctions.h"

#include <QDate>

#include <fuzzer/FuzzedDataProvider.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Aborting, unlike an assert, also works in builds with NDEBUG, and libFuzzer saves the input that
// led to the abort.
void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_sqlitefunctions: %s\n", what);
        std::abort();
    }
}

// Opened on the first call and then shared by all later inputs, so the functions are registered
// once. The handle is never closed, and callers must not close it.
sqlite3 *connection()
{
    static sqlite3 *db = [] {
        sqlite3 *h = nullptr;
        check(sqlite3_open(":memory:", &h) == SQLITE_OK, "cannot open an in-memory database");
        check(SqliteFunctions::registerAll(h), "cannot register the functions");
        return h;
    }();
    return db;
}

// The input itself picks the type of the value. Once the provider has run out of bytes it returns
// the low end of the range, 0, so remaining parameters become NULL.
void bindAny(FuzzedDataProvider &in, sqlite3_stmt *st, int index)
{
    switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
        sqlite3_bind_null(st, index);
        break;
    case 1:
        sqlite3_bind_int64(st, index, in.ConsumeIntegral<sqlite3_int64>());
        break;
    case 2: {
        double d = 0;
        // Near the end of the input fewer than 8 bytes may come back. Only those are copied, and
        // the rest of d stays zero. Raw bytes also reach infinities and NaN, which SQLite binds as
        // NULL.
        const auto bytes = in.ConsumeBytes<uint8_t>(sizeof d);
        if (!bytes.empty())
            std::memcpy(&d, bytes.data(), bytes.size());
        sqlite3_bind_double(st, index, d);
        break;
    }
    default: {
        const std::string s = in.ConsumeRandomLengthString(256);
        // The explicit length keeps embedded zero bytes. SQLITE_TRANSIENT makes SQLite copy the
        // text, since s is gone before the statement is stepped.
        sqlite3_bind_text(st, index, s.data(), int(s.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

// args must equal the number of parameters in sql, which SQLite counts from 1.
void runSql(FuzzedDataProvider &in, const char *sql, int args)
{
    sqlite3_stmt *st = nullptr;
    check(sqlite3_prepare_v2(connection(), sql, -1, &st, nullptr) == SQLITE_OK, "cannot prepare");
    for (int i = 1; i <= args; ++i)
        bindAny(in, st, i);
    const int rc = sqlite3_step(st);
    // A SELECT without FROM yields one row, or SQLITE_ERROR when the function refuses its
    // arguments. Other codes, such as SQLITE_MISUSE, abort.
    check(rc == SQLITE_ROW || rc == SQLITE_ERROR, "unexpected step result");
    if (rc == SQLITE_ROW)
        (void)sqlite3_column_text(st, 0);
    // The return code repeats a failed step's error, so it is not checked.
    sqlite3_finalize(st);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const std::string a = in.ConsumeRandomLengthString(256);
    const std::string b = in.ConsumeRandomLengthString(64);
    const QByteArray text(a.data(), qsizetype(a.size()));
    const QByteArray format(b.data(), qsizetype(b.size()));

    QByteArray result;
    QString error;
    if (SqliteFunctions::toDate(text, format, &result, &error)) {
        // The ISO form of a real day, with or without a valid time.
        check(result.size() == 10 || result.size() == 19, "to_date gave a text of odd length");
        check(QDate::fromString(QString::fromLatin1(result.left(10)), QStringLiteral("yyyy-MM-dd")).isValid(),
              "to_date gave an invalid day");
        // A day alone is 10 characters, as in 2001-12-03; with a time it is 19, as in 2001-12-03
        // 14:05:09, where the time starts at index 11.
        if (result.size() == 19)
            check(QTime::fromString(QString::fromLatin1(result.mid(11)), QStringLiteral("HH:mm:ss")).isValid(),
                  "to_date gave an invalid time");
    } else {
        check(!error.isEmpty(), "to_date failed without a message");
    }

    // Both are reused, so a message left by to_date could otherwise hide a to_char failure that
    // gives none.
    result.clear();
    error.clear();
    if (SqliteFunctions::toChar(text, format, &result, &error)) {
        check(!result.isEmpty(), "to_char gave nothing");
        // Without FM every result, overflow included, is as wide as the format plus the sign.
        const QByteArray f = format.toUpper();
        // For the format 999 the result must have 4 characters. The upper-case copy makes a
        // lower-case fm prefix count as well.
        if (!f.startsWith("FM"))
            check(result.size() == f.size() + 1, "to_char without FM gave a text of another width");
    } else {
        check(!error.isEmpty(), "to_char failed without a message");
    }

    // The SQL arguments come from what the two strings above left in the provider, so the order of
    // these calls decides which bytes each one gets.
    runSql(in, "SELECT to_date(?1, ?2)", 2);
    runSql(in, "SELECT to_char(?1, ?2)", 2);
    runSql(in, "SELECT floor(?1)", 1);
    return 0;
}
