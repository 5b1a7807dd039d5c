// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/SqliteFunctions.h"

#include <QTest>

#include <sqlite3.h>

namespace {

// What one SELECT of a single expression gave: its value, or the error SQLite reported.
struct Outcome
{
    // Set once a row has come; an error in preparing or in stepping leaves it false and fills
    // `error`.
    bool ok = false;
    // The storage class of the result, which tells a NULL from an empty text where `text` alone
    // could not.
    int type = SQLITE_NULL;
    QByteArray text;
    QString error;
};

} // namespace

// Runs the SQL functions to_date, to_char and floor inside a real SQLite connection and compares
// what they return. initTestCase() opens one in-memory database and registers the functions on it,
// and the tests share it through m_db until cleanupTestCase() closes it. Most tests take an
// expression or its parts from a _data slot, pass it through eval() and check the Outcome: value
// and storage class on success, the message on a refusal. Tests that create tables must drop them
// again, since the next row meets the same database.
class tst_SqliteFunctions : public QObject
{
    Q_OBJECT

private:
    // `bind` becomes ?1 as text. A null QByteArray binds nothing, while an empty one,
    // QByteArray(""), binds an empty text; `bindNull` goes before both.
    Outcome eval(const QByteArray &expression,
                 const QByteArray &bind = QByteArray(), bool bindNull = false);
    sqlite3 *m_db = nullptr;

private slots:
    void initTestCase();
    void cleanupTestCase();

    void toDate_data();
    void toDate();
    void toDateRejects_data();
    void toDateRejects();
    void toDateBetweenStoredTexts_data();
    void toDateBetweenStoredTexts();

    void toChar_data();
    void toChar();
    void numberRejects_data();
    void numberRejects();
    void reportTimeTexts_data();
    void reportTimeTexts();

    void floorKeepsType_data();
    void floorKeepsType();

    void nullsGiveNull_data();
    void nullsGiveNull();
    void usableInIndexExpressions();
    void registerOnNoConnection();
};

Outcome tst_SqliteFunctions::eval(const QByteArray &expression, const QByteArray &bind,
                                  bool bindNull)
{
    Outcome out;
    const QByteArray sql = "SELECT " + expression;
    sqlite3_stmt *stmt = nullptr;
    // SQLite leaves stmt null when preparing fails, so this return has nothing to finalize.
    if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        out.error = QString::fromUtf8(sqlite3_errmsg(m_db));
        return out;
    }
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the statement does not depend on the
    // caller's buffer.
    if (bindNull)
        sqlite3_bind_null(stmt, 1);
    else if (!bind.isNull())
        sqlite3_bind_text(stmt, 1, bind.constData(), int(bind.size()), SQLITE_TRANSIENT);
    // Errors raised by the functions themselves arrive here, when the statement runs, and not when
    // it is prepared.
    if (sqlite3_step(stmt) == SQLITE_ROW) {
        out.ok = true;
        // The type must be read before the text: sqlite3_column_text() may convert the value in
        // place, after which the type is undefined.
        out.type = sqlite3_column_type(stmt, 0);
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
        // The byte count is asked for after the text, so that it is the length of the UTF-8 form
        // just fetched.
        out.text = text ? QByteArray(text, sqlite3_column_bytes(stmt, 0)) : QByteArray();
    } else {
        out.error = QString::fromUtf8(sqlite3_errmsg(m_db));
    }
    // An unfinalized statement would keep sqlite3_close() from closing the database and could
    // block the DROP TABLE in reportTimeTexts().
    sqlite3_finalize(stmt);
    return out;
}

void tst_SqliteFunctions::initTestCase()
{
    QCOMPARE(sqlite3_open(":memory:", &m_db), SQLITE_OK);
    QString error;
    // SQLite keeps functions per connection, so this has to succeed on m_db before any expression
    // can use them.
    QVERIFY2(SqliteFunctions::registerAll(m_db, &error), qPrintable(error));
    QVERIFY(error.isEmpty());
}

void tst_SqliteFunctions::cleanupTestCase()
{
    sqlite3_close(m_db);
    m_db = nullptr;
}

void tst_SqliteFunctions::toDate_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray day = "DD.MM.YYYY";
    const QByteArray moment = "DD.MM.YYYY HH24:MI:SS";
    QTest::newRow("day") << QByteArray("01.12.2001") << day << QByteArray("2001-12-01");
    QTest::newRow("moment") << QByteArray("01.12.2001 23:59:59") << moment
                            << QByteArray("2001-12-01 23:59:59");
    // The year takes exactly four digits, so "200114:05:07" splits into 2001 and 14:05:07 with no
    // blank between them.
    QTest::newRow("time glued to the year") << QByteArray("07.12.200114:05:07") << moment
                                            << QByteArray("2001-12-07 14:05:07");
    QTest::newRow("date without its time") << QByteArray("07.12.2001") << moment
                                           << QByteArray("2001-12-07");
    // Midnight gives the day without a time, the same text as a stored day, which the BETWEEN
    // tests further down depend on.
    QTest::newRow("midnight is the day alone") << QByteArray("07.12.2001 00:00:00") << moment
                                               << QByteArray("2001-12-07");
    QTest::newRow("one second past midnight") << QByteArray("07.12.2001 00:00:01") << moment
                                              << QByteArray("2001-12-07 00:00:01");
    QTest::newRow("format in lower case") << QByteArray("07.12.2001 08:09:10")
                                          << QByteArray("dd.mm.yyyy hh24:mi:ss")
                                          << QByteArray("2001-12-07 08:09:10");
    // Short fields are padded to two digits in the result; without that, comparing the results as
    // texts would not follow the calendar.
    QTest::newRow("one-digit day, month and hour") << QByteArray("7.2.2001 8:09:10") << moment
                                                   << QByteArray("2001-02-07 08:09:10");
    QTest::newRow("leap day") << QByteArray("29.02.2000") << day << QByteArray("2000-02-29");
    QTest::newRow("day 0") << QByteArray("30.12.1899") << day << QByteArray("1899-12-30");
    // The first and last years accepted: year 0 is refused in toDateRejects_data(), and four
    // digits end at 9999.
    QTest::newRow("first year") << QByteArray("01.01.0001") << day << QByteArray("0001-01-01");
    QTest::newRow("last moment") << QByteArray("31.12.9999 23:59:59") << moment
                                 << QByteArray("9999-12-31 23:59:59");
}

void tst_SqliteFunctions::toDate()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, format);
    QFETCH(QByteArray, expected);

    // The format is pasted into the SQL between single quotes, so a row's format must not contain
    // one; the text is bound and may hold anything.
    const Outcome out = eval("to_date(?1, '" + format + "')", text);
    QVERIFY2(out.ok, qPrintable(out.error));
    QCOMPARE(out.type, SQLITE_TEXT);
    QCOMPARE(out.text, expected);
}

void tst_SqliteFunctions::toDateRejects_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QString>("mentioned");

    const QByteArray day = "DD.MM.YYYY";
    const QByteArray moment = "DD.MM.YYYY HH24:MI:SS";
    // The rejected text is also what the error message has to quote.
    const auto row = [](const char *name, const char *text, const QByteArray &format) {
        QTest::newRow(name) << QByteArray(text) << format << QString::fromUtf8(text);
    };
    row("31 February", "31.02.2001", day);
    row("29 February of a common year", "29.02.2001", day);
    // 1900 divides by 100 but not by 400, so it has no 29 February; 2000 divides by 400 and is
    // accepted in toDate_data().
    row("1900 was no leap year", "29.02.1900", day);
    row("zeros", "00.00.0000", day);
    row("nines", "99.99.9999", day);
    row("month 13", "01.13.2001", day);
    row("year 0", "01.12.0000", day);
    row("letters", "abc", day);
    row("partial date", "01.12", day);
    row("two-digit year", "01.12.01", day);
    row("trailing junk", "01.12.2001x", day);
    row("time where the format has none", "01.12.2001 10:00:00", day);
    row("hour 24", "01.12.2001 24:00:00", moment);
    row("minute 60", "01.12.2001 23:60:00", moment);
    row("second 60", "01.12.2001 23:59:60", moment);
    row("partial time", "01.12.2001 10", moment);
    row("time junk", "01.12.2001 10:00:00 x", moment);
    row("other separators", "01/12/2001", day);
    // Full-width digits are digits in Unicode, yet they must be refused like letters.
    row("non-ASCII digits", "０１.12.2001", day);
    // Every message contains an empty string, so this row looks for the quotes around it instead.
    // QByteArray("") is not null, so eval() binds an empty text and not a NULL.
    QTest::newRow("empty") << QByteArray("") << day << QString::fromLatin1("''");
    QTest::newRow("unsupported format") << QByteArray("2001-12-01") << QByteArray("YYYY-MM-DD")
                                        << QString::fromLatin1("YYYY-MM-DD");
}

void tst_SqliteFunctions::toDateRejects()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, format);
    QFETCH(QString, mentioned);

    const Outcome out = eval("to_date(?1, '" + format + "')", text);
    QVERIFY2(!out.ok, out.text.constData());
    QVERIFY2(out.error.contains(mentioned), qPrintable(out.error));
    // The message has to name the format as well as the text, whichever of the two was at fault.
    QVERIFY2(out.error.contains(QString::fromLatin1(format)), qPrintable(out.error));
}

void tst_SqliteFunctions::toDateBetweenStoredTexts_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QByteArray>("upper");
    QTest::addColumn<bool>("inside");

    const QByteArray dayEnd = "to_date('01.12.2001 23:59:59','DD.MM.YYYY HH24:MI:SS')";
    // The stored day equals the lower bound "2001-12-01". Were that bound "2001-12-01 00:00:00",
    // the shorter stored text would sort before it and the day would be lost.
    QTest::newRow("stored day") << QByteArray("2001-12-01") << dayEnd << true;
    QTest::newRow("stored midnight") << QByteArray("2001-12-01 00:00:00") << dayEnd << true;
    QTest::newRow("last second") << QByteArray("2001-12-01 23:59:59") << dayEnd << true;
    QTest::newRow("day before") << QByteArray("2001-11-30") << dayEnd << false;
    QTest::newRow("second before") << QByteArray("2001-11-30 23:59:59") << dayEnd << false;
    QTest::newRow("next day") << QByteArray("2001-12-02") << dayEnd << false;
    // The tenth character decides: the 2 of "2001-12-02" sorts after the 1 of the upper bound
    // "2001-12-01 23:59:59".
    QTest::newRow("next midnight") << QByteArray("2001-12-02 00:00:00") << dayEnd << false;

    const QByteArray glued = "to_date('01.12.200114:05:07','DD.MM.YYYY HH24:MI:SS')";
    QTest::newRow("up to the current time") << QByteArray("2001-12-01 14:05:07") << glued << true;
    QTest::newRow("after the current time") << QByteArray("2001-12-01 14:05:08") << glued
                                            << false;
}

void tst_SqliteFunctions::toDateBetweenStoredTexts()
{
    QFETCH(QByteArray, stored);
    QFETCH(QByteArray, upper);
    QFETCH(bool, inside);

    // Both sides are texts, compared byte by byte, and BETWEEN includes both ends. The answer is
    // the integer 1 or 0, read here as text.
    const Outcome out =
        eval("?1 BETWEEN to_date('01.12.2001','DD.MM.YYYY') AND " + upper, stored);
    QVERIFY2(out.ok, qPrintable(out.error));
    QCOMPARE(out.text, inside ? QByteArray("1") : QByteArray("0"));
}

void tst_SqliteFunctions::toChar_data()
{
    QTest::addColumn<QByteArray>("expression");
    QTest::addColumn<QByteArray>("expected");

    // The expression serves as the row's name too, so a failure shows the SQL that caused it.
    const auto row = [](const char *expression, const char *expected) {
        QTest::newRow(expression) << QByteArray(expression) << QByteArray(expected);
    };
    // A blank stands where the sign goes.
    row("to_char(5,'00')", " 05");
    row("to_char(-5,'00')", "-05");
    row("to_char(-5,'99')", " -5");
    row("to_char(0,'99')", "  0");
    // Zeros are filled in from the first '0' of the format on. For 7 in '9900' that makes a blank
    // for the sign, two for the nines, then 07; in '9099' below, the nines after the '0' print
    // zeros as well.
    row("to_char(7,'9900')", "   07");
    row("to_char(123,'9900')", "  123");
    row("to_char(5,'9099')", "  005");
    // Half away from zero.
    row("to_char(59.5,'00')", " 60");
    row("to_char(59.4,'00')", " 59");
    row("to_char(2.5,'9')", " 3");
    row("to_char(-2.5,'9')", "-3");
    row("to_char(0.5,'99')", "  1");
    // The double nearest to 1.005 lies slightly below it, so rounding its binary value would give
    // 1.00. The expected 1.01 needs rounding by the decimal digits.
    row("to_char(1.005,'9.99')", " 1.01");
    // Negative zero after rounding has no sign.
    row("to_char(-0.4,'00')", " 00");
    row("to_char(-0.5,'00')", "-01");
    row("to_char(-0.0,'00')", " 00");
    // Overflow: one '#' per format character and one for the sign.
    row("to_char(100,'00')", "###");
    row("to_char(-100,'00')", "###");
    // Rounding comes before the width check: 99.5 becomes 100, which no longer fits two places. In
    // the same way 9.999 becomes 10.00 below and overflows '9.99'.
    row("to_char(99.5,'99')", "###");
    row("to_char(1234,'999')", "####");
    row("to_char(9.999,'9.99')", "#####");
    row("to_char(1e300,'99')", "###");
    // The product exceeds the range of a double and becomes infinity, which counts as an overflow
    // and not as an error.
    row("to_char(1e308*10,'99')", "###");
    row("to_char(-1e308*10,'99')", "###");
    row("to_char(1e-300,'99')", "  0");
    // Decimals.
    row("to_char(1.5,'9.99')", " 1.50");
    // A zero whole part prints nothing under a '9' but prints 0 under a '0', as the rows for
    // '9.99' and '0.99' show.
    row("to_char(0.5,'9.99')", "  .50");
    row("to_char(0,'9.99')", "  .00");
    row("to_char(0.5,'0.99')", " 0.50");
    // The minus stands directly before the first printed character, here the point, and the blank
    // goes before it.
    row("to_char(-0.5,'9.99')", " -.50");
    row("to_char(3.14159,'99D99')", "  3.14");
    row("to_char(5,'0.00')", " 5.00");
    // FM drops the padding blanks and, in decimals, the trailing zeros of '9' elements.
    row("to_char(5,'FM00')", "05");
    row("to_char(123,'FM9900')", "123");
    row("to_char(7,'FM9900')", "07");
    row("to_char(-5,'FM999')", "-5");
    row("to_char(0,'FM99')", "0");
    // FM does not shorten the overflow mark: two places and the sign still give three '#'.
    row("to_char(100,'FM00')", "###");
    row("to_char(1.5,'FM9.99')", "1.5");
    row("to_char(1.5,'FM9.00')", "1.50");
    // Both decimals are dropped but the point stays. For 0 in the next row the whole part is
    // printed after all, which gives "0." and not a lone point.
    row("to_char(1,'FM9.99')", "1.");
    row("to_char(0,'FM9.99')", "0.");
    row("to_char(5,'fm00')", "05");
    // Integers beyond 32 and 53 bits keep every digit.
    row("to_char(74951234567,'FM99999999999')", "74951234567");
    // A double holds 53 bits and would turn this into 9223372036854775808, so integers must not
    // pass through one.
    row("to_char(9223372036854775807,'0000000000000000000')", " 9223372036854775807");
    // The smallest 64-bit integer has no positive counterpart of the same type, so its digits
    // cannot be had by simply negating it.
    row("to_char(-9223372036854775807-1,'0000000000000000000')", "-9223372036854775808");
    // Text that reads as a number is converted, as Oracle does.
    row("to_char('42','000')", " 042");
    row("to_char('-2.675','9.99')", "-2.68");
    row("to_char('1e3','9999')", " 1000");
    row("to_char('.5','0.0')", " 0.5");
}

void tst_SqliteFunctions::toChar()
{
    QFETCH(QByteArray, expression);
    QFETCH(QByteArray, expected);

    const Outcome out = eval(expression);
    QVERIFY2(out.ok, qPrintable(out.error));
    QCOMPARE(out.type, SQLITE_TEXT);
    QCOMPARE(out.text, expected);
}

void tst_SqliteFunctions::numberRejects_data()
{
    QTest::addColumn<QByteArray>("expression");
    QTest::addColumn<QString>("mentioned");

    const auto row = [](const char *expression, const char *mentioned) {
        QTest::newRow(expression) << QByteArray(expression) << QString::fromUtf8(mentioned);
    };
    row("to_char('abc','00')", "abc");
    row("to_char('12a','00')", "12a");
    row("to_char('','00')", "''");
    // C library number parsing accepts "nan", "inf" and "0x10", so these rows keep such spellings
    // from counting as numbers.
    row("to_char('nan','00')", "nan");
    row("to_char('inf','00')", "inf");
    row("to_char('0x10','00')", "0x10");
    // A blob is refused whatever its bytes, and the message names the function, not the value.
    row("to_char(x'3031','00')", "to_char");
    row("to_char(5,'XX')", "XX");
    row("to_char(5,'')", "''");
    // FM alone leaves no digit places to print into.
    row("to_char(5,'FM')", "FM");
    row("to_char(5,'9,999')", "9,999");
    row("to_char(5,'9.9.9')", "9.9.9");
    row("to_char(5,'S99')", "S99");
    row("to_char(5,'99FM')", "99FM");
    row("floor('abc')", "abc");
    row("floor(x'3031')", "floor");
}

void tst_SqliteFunctions::numberRejects()
{
    QFETCH(QByteArray, expression);
    QFETCH(QString, mentioned);

    const Outcome out = eval(expression);
    QVERIFY2(!out.ok, out.text.constData());
    QVERIFY2(out.error.contains(mentioned), qPrintable(out.error));
}

void tst_SqliteFunctions::reportTimeTexts_data()
{
    QTest::addColumn<QByteArray>("seconds");
    QTest::addColumn<QByteArray>("expected");

    // 3725 is 1 * 3600 + 2 * 60 + 5, hence 01:02:05.
    QTest::newRow("integer seconds") << QByteArray("3725") << QByteArray("01:02:05");
    QTest::newRow("real seconds") << QByteArray("3725.0") << QByteArray("01:02:05");
    QTest::newRow("zero") << QByteArray("0") << QByteArray("00:00:00");
    QTest::newRow("just under a day") << QByteArray("86399") << QByteArray("23:59:59");
    // One whole minute leaves 1.4 seconds, which to_char() rounds to 01.
    QTest::newRow("fraction rounds down") << QByteArray("61.4") << QByteArray("00:01:01");
}

// The hours:minutes:seconds text as the stored statements write it, from a sum of seconds.
void tst_SqliteFunctions::reportTimeTexts()
{
    QFETCH(QByteArray, seconds);
    QFETCH(QByteArray, expected);

    // The REAL column turns an integer such as 3725 into 3725.0, so the divisions in the statement
    // keep their fractions until floor() removes them.
    QCOMPARE(sqlite3_exec(m_db, "CREATE TEMP TABLE t(inp REAL)", nullptr, nullptr, nullptr),
             SQLITE_OK);
    const QByteArray insert = "INSERT INTO t VALUES(" + seconds + ")";
    QCOMPARE(sqlite3_exec(m_db, insert.constData(), nullptr, nullptr, nullptr), SQLITE_OK);

    // The first ltrim() encloses the whole text and removes the sign blank before the hours;
    // minutes and seconds need their own, or a blank would follow each colon.
    const Outcome out = eval(
        "ltrim(to_char( floor(sum(inp)/3600),'00') || ':' ||\n"
        "ltrim(to_char(( floor(((sum(inp) - (floor(sum(inp)/3600)*3600)))/60)),'00')) || ':' ||\n"
        "ltrim(to_char(( sum(inp)-(floor(sum(inp)/60)*60)),'00'))) TMI FROM t");
    // Dropped before the checks, because a failed check leaves the function at once and the next
    // row could not create its table.
    QCOMPARE(sqlite3_exec(m_db, "DROP TABLE t", nullptr, nullptr, nullptr), SQLITE_OK);
    QVERIFY2(out.ok, qPrintable(out.error));
    QCOMPARE(out.text, expected);

    // With integers on both sides SQLite divides 3725 by 3600 to 1 already, and floor() passes the
    // integer on.
    QCOMPARE(eval("ltrim(to_char(floor(3725/3600),'00'))").text, QByteArray("01"));
}

void tst_SqliteFunctions::floorKeepsType_data()
{
    QTest::addColumn<QByteArray>("argument");
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("integer") << QByteArray("5") << SQLITE_INTEGER << QByteArray("5");
    QTest::newRow("negative integer") << QByteArray("-5") << SQLITE_INTEGER << QByteArray("-5");
    // This value would come back changed if floor() went through a double.
    QTest::newRow("large integer") << QByteArray("9223372036854775807") << SQLITE_INTEGER
                                   << QByteArray("9223372036854775807");
    QTest::newRow("real") << QByteArray("3.7") << SQLITE_FLOAT << QByteArray("3.0");
    // Rounding goes towards minus infinity, so -3.2 gives -4.0 and not -3.0.
    QTest::newRow("negative real") << QByteArray("-3.2") << SQLITE_FLOAT << QByteArray("-4.0");
    QTest::newRow("whole real") << QByteArray("2.0") << SQLITE_FLOAT << QByteArray("2.0");
    // For text the way the number is written decides: '2.5' gives a real, '7' an integer.
    QTest::newRow("numeric text") << QByteArray("'2.5'") << SQLITE_FLOAT << QByteArray("2.0");
    QTest::newRow("integer text") << QByteArray("'7'") << SQLITE_INTEGER << QByteArray("7");
}

void tst_SqliteFunctions::floorKeepsType()
{
    QFETCH(QByteArray, argument);
    QFETCH(int, type);
    QFETCH(QByteArray, expected);

    const Outcome out = eval("floor(" + argument + ")");
    QVERIFY2(out.ok, qPrintable(out.error));
    QCOMPARE(out.type, type);
    QCOMPARE(out.text, expected);
}

void tst_SqliteFunctions::nullsGiveNull_data()
{
    QTest::addColumn<QByteArray>("expression");

    QTest::newRow("to_date text") << QByteArray("to_date(?1,'DD.MM.YYYY')");
    QTest::newRow("to_date format") << QByteArray("to_date('01.12.2001',?1)");
    QTest::newRow("to_char number") << QByteArray("to_char(?1,'00')");
    QTest::newRow("to_char format") << QByteArray("to_char(5,?1)");
    QTest::newRow("floor") << QByteArray("floor(?1)");
    // sum() over no rows is NULL, and that NULL has to pass through the division, floor(),
    // to_char() and ltrim() without an error.
    QTest::newRow("report text of an empty sum")
        << QByteArray("ltrim(to_char(floor(?1/3600),'00'))");
}

void tst_SqliteFunctions::nullsGiveNull()
{
    QFETCH(QByteArray, expression);

    const Outcome out = eval(expression, QByteArray(), true);
    QVERIFY2(out.ok, qPrintable(out.error));
    // An empty text would leave the same empty Outcome::text, so the check is on the storage
    // class.
    QCOMPARE(out.type, SQLITE_NULL);
}

// Index expressions accept only deterministic functions.
void tst_SqliteFunctions::usableInIndexExpressions()
{
    char *message = nullptr;
    // SQLite refuses CREATE INDEX when an expression calls a function not registered as
    // deterministic. sqlite3_exec() stops at the first failing statement, so rc and the message
    // tell which definition was refused.
    const int rc = sqlite3_exec(
        m_db,
        "CREATE TEMP TABLE d(t TEXT, n REAL);"
        "CREATE INDEX temp.d_date ON d(to_date(t,'DD.MM.YYYY'));"
        "CREATE INDEX temp.d_text ON d(to_char(floor(n),'00'));"
        "DROP TABLE d;",
        nullptr, nullptr, &message);
    const QString error = QString::fromUtf8(message ? message : "");
    // SQLite allocated the message, so it is freed with sqlite3_free(), after the copy above; on
    // success it is null, which that call accepts.
    sqlite3_free(message);
    QVERIFY2(rc == SQLITE_OK, qPrintable(error));
}

void tst_SqliteFunctions::registerOnNoConnection()
{
    QString error;
    // Without a connection the registration must return false and say why, not crash.
    QVERIFY(!SqliteFunctions::registerAll(nullptr, &error));
    QVERIFY(!error.isEmpty());
}

QTEST_APPLESS_MAIN(tst_SqliteFunctions)
#include "tst_sqlitefunctions.moc"
