// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/DayNumber.h"
#include "report/StatementBuilder.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

// Supplies the starting point that each data row below changes. The week runs from Saturday
// 01.12.2001 to Friday 07.12.2001. Kind, callCount, endOfDay, the exclusions and the filters keep
// their defaults, so a changed default in ReportChoices shows up in rows that do not set these
// fields.
ReportChoices baseChoices()
{
    ReportChoices c;
    c.firstDay = DayNumber::fromDate(QDate(2001, 12, 1));
    c.lastDay = DayNumber::fromDate(QDate(2001, 12, 7));
    c.companyKey = qlonglong(1);
    // Kept as text, this 5 becomes the divisor in the hour report's durations (see kHourDuration);
    // the day report's expected text never divides by it.
    c.dayCount = QStringLiteral("5");
    // Hour, minute and second are all below ten, so the expected 09:05:07 also proves that leading
    // zeros are kept.
    c.timeOfDay = QTime(9, 5, 7);
    return c;
}

// "name=type:value", or "name=null", in bind order.
QStringList describe(const QList<BoundValue> &binds)
{
    // The type name is part of the text, so a trunk bound as the number 123 (qlonglong:123) cannot
    // pass for one bound as the string 0123 (QString:0123). A null is written without a type.
    QStringList out;
    for (const BoundValue &b : binds) {
        out << (b.value.isNull() ? b.name + QStringLiteral("=null")
                                 : QStringLiteral("%1=%2:%3").arg(b.name,
                                                                  QLatin1String(b.value.typeName()),
                                                                  b.value.toString()));
    }
    return out;
}

// The time condition is cut in two: this half opens a parenthesis and stops after AND, and one of
// the upper-limit halves below closes it. Join them with nothing between, because the pair forms a
// single entry of Statement::lines.
const QString kMainAt = QStringLiteral(
    "WHERE (id_company=:company and start_time BETWEEN to_date('01.12.2001','DD.MM.YYYY') AND ");
// The lower limit for v_days has no company condition, so this part of the union binds nothing of
// its own.
const QString kZeroAt = QStringLiteral("WHERE (day BETWEEN to_date('01.12.2001','DD.MM.YYYY') AND ");
// Differs from kMainAt only in the capital S of Start_time. The comparison is case-sensitive, so
// the two constants cannot be merged.
const QString kSubAt = QStringLiteral(
    "WHERE (id_company=:company and Start_time BETWEEN to_date('01.12.2001','DD.MM.YYYY') AND ");
// Used when endOfDay is set: the last day counts up to its final second and timeOfDay has no
// effect on the text.
const QString kEndOfDay = QStringLiteral("to_date('07.12.2001 23:59:59','DD.MM.YYYY HH24:MI:SS'))");
const QString kAt0905 = QStringLiteral("to_date('07.12.200109:05:07','DD.MM.YYYY HH24:MI:SS'))");
const QString kAt1405 = QStringLiteral("to_date('07.12.200114:05:07','DD.MM.YYYY HH24:MI:SS'))");

// Each sum is divided by the 5 days before it is split into hours, minutes and seconds. A sum of
// 18300 gives 3660 seconds a day: floor(3660/3600) is 1 hour, floor((3660-3600)/60) is 1 minute,
// and 3660-61*60 leaves 0 seconds, so 01:01:00, with 61 minutes in column I.
const QStringList kHourDuration = {
    QStringLiteral(", Round((sum(inp)/60/5),2) I, to_char(floor(round(sum(inp)/5)/3600),'FM999999999900') || ':' ||"),
    QStringLiteral("to_char(floor((round(sum(inp)/5) - floor(round(sum(inp)/5)/3600)*3600)/60),'FM00') || ':' ||"),
    QStringLiteral("to_char(round(sum(inp)/5) - floor(round(sum(inp)/5)/60)*60,'FM00') \"TM I\", Round((sum(outp)/60/5),2) O,"),
    QStringLiteral("to_char(floor(round(sum(outp)/5)/3600),'FM999999999900') || ':' ||"),
    QStringLiteral("to_char(floor((round(sum(outp)/5) - floor(round(sum(outp)/5)/3600)*3600)/60),'FM00') || ':' ||"),
    QStringLiteral("to_char(round(sum(outp)/5) - floor(round(sum(outp)/5)/60)*60,'FM00') \"TM O\""),
};
// The same split without the division, since a row here is a single day. A sum of 3661 becomes
// 01:01:01 and 61.02 minutes. The parentheses differ slightly between the inp and outp parts and
// must be kept as they are, because the lines are compared as text.
const QStringList kDayDuration = {
    QStringLiteral(", Round((sum(inp)/60),2) I, to_char(floor(round(sum(inp))/3600),'FM999999999900') || ':' ||"),
    QStringLiteral("to_char(floor((round(sum(inp)) - floor(round(sum(inp))/3600)*3600)/60),'FM00') || ':' ||"),
    QStringLiteral("to_char(round(sum(inp)) - floor(round(sum(inp))/60)*60,'FM00') \"TM I\", Round(sum(outp)/60,2) O,"),
    QStringLiteral("to_char(floor(round(sum(outp))/3600),'FM999999999900') || ':' ||"),
    QStringLiteral("to_char(floor((round(sum(outp)) - floor(round(sum(outp))/3600)*3600)/60),'FM00') || ':' ||"),
    QStringLiteral("to_char(round(sum(outp)) - floor(round(sum(outp))/60)*60,'FM00') \"TM O\""),
};

} // namespace

// Checks the SQL text and bound values that StatementBuilder makes from a ReportChoices, without a
// database. QTest runs a slot ending in _data first and then calls the slot of the same name once
// for each row it added. The full statements in lines() fix the exact wording; the other tests
// rely on it and look at what filter texts do to the bindings, the error message and the number
// parsing.
class tst_StatementBuilder : public QObject
{
    Q_OBJECT
private slots:
    void lines_data();
    void lines();
    void hostileFilterTexts_data();
    void hostileFilterTexts();
    void parseNumber_data();
    void parseNumber();
    void notANumber_data();
    void notANumber();
};

void tst_StatementBuilder::lines_data()
{
    QTest::addColumn<ReportChoices>("choices");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("binds");

    // This one variable serves every row. It is reset from baseChoices() before each new case, as
    // otherwise a filter or exclusion from the row before would leak into the next.
    ReportChoices c = baseChoices();
    c.kind = ReportChoices::HourOfDay;
    c.callCount = true;
    c.endOfDay = true;
    QTest::newRow("hour, calls, no filters")
        << c
        << QStringList{"SELECT HON+1 HON", ",Sum(InpCalls) I, Sum(OutpCalls) O", "FROM v_ats_2",
                       kMainAt + kEndOfDay, "GROUP BY hon", "ORDER BY 1"}
        << QStringList{"company=qlonglong:1"};

    c = baseChoices();
    c.callCount = true;
    c.endOfDay = true;
    // Day number 0 is 30.12.1899, so zero is a real date in the text and not a sign for a missing
    // one.
    c.firstDay = 0;
    c.lastDay = 0;
    // An invalid key does not drop the company condition: the placeholder stays in the text and is
    // bound to null.
    c.companyKey = QVariant();
    QTest::newRow("hour, calls, day 0, no holding")
        << c
        << QStringList{"SELECT HON+1 HON", ",Sum(InpCalls) I, Sum(OutpCalls) O", "FROM v_ats_2",
                       "WHERE (id_company=:company and start_time BETWEEN "
                       "to_date('30.12.1899','DD.MM.YYYY') AND "
                       "to_date('30.12.1899 23:59:59','DD.MM.YYYY HH24:MI:SS'))",
                       "GROUP BY hon", "ORDER BY 1"}
        << QStringList{"company=null"};

    c = baseChoices();
    // Index 0 is Monday, and the SQL number is the index plus one: the flags at 5 and 6 give
    // dayofweek <> 6 and dayofweek <> 7.
    c.excluded = {false, false, false, false, false, true, true};
    // Trunk is bound as a number, so the leading zero disappears and 0123 arrives as 123.
    c.trunk = QStringLiteral("0123");
    QTest::newRow("hour, durations, 09:05:07, Sat+Sun, trunk")
        << c
        << QStringList{"SELECT HON+1 HON"} + kHourDuration
            + QStringList{"FROM v_ats_2", kMainAt + kAt0905, "AND dayofweek <> 6",
                          "AND dayofweek <> 7", "AND trunk_number = :trunk", "GROUP BY hon",
                          "ORDER BY 1"}
        << QStringList{"company=qlonglong:1", "trunk=qlonglong:123"};

    c = baseChoices();
    c.kind = ReportChoices::DayByDay;
    c.callCount = true;
    // An afternoon hour shows that the time is written on the 24-hour clock, as 14 and not 02.
    c.timeOfDay = QTime(14, 5, 7);
    // In the day report an exclusion appears twice, in the main query and in the part that adds
    // zero rows from v_days. Without the second, an excluded Sunday would come back as a row of
    // zeros. The inner query of "not in" carries no such condition.
    c.excluded = {false, false, false, false, false, false, true};
    QTest::newRow("day, calls, 14:05:07, Sunday")
        << c
        << QStringList{"SELECT cdate", ",Sum(InpCalls)I,Sum(OutpCalls)O", "FROM v_ats_2",
                       kMainAt + kAt1405, "AND dayofweek <> 7", "GROUP BY cdate", "union",
                       "select day,0,0 from v_days", kZeroAt + kAt1405, "and day not in",
                       "   (SELECT cdate", "    FROM v_ats_2", kSubAt + kAt1405, ")",
                       "and dayofweek <> 7", "ORDER BY 1"}
        << QStringList{"company=qlonglong:1"};

    c = baseChoices();
    c.kind = ReportChoices::DayByDay;
    // With durations the zero rows need five columns (day, 0, '', 0, '') to match the main query,
    // as both sides of a union must have the same number of columns. With call counts three are
    // enough.
    c.endOfDay = true;
    c.trunk = QStringLiteral("7");
    // Called is bound as a string and keeps its leading zero, unlike trunk. Its condition stands
    // after trunk's in the main query but before it in the inner one; the binds follow the main
    // query's order.
    c.called = QStringLiteral("0123");
    QTest::newRow("day, durations, end of day, trunk + called")
        << c
        << QStringList{"SELECT cdate"} + kDayDuration
            + QStringList{"FROM v_ats_2", kMainAt + kEndOfDay, "AND trunk_number = :trunk",
                          "AND called_number = :called", "GROUP BY cdate", "union",
                          "select day,0,'',0,'' from v_days", kZeroAt + kEndOfDay,
                          "and day not in", "   (SELECT cdate", "    FROM v_ats_2",
                          kSubAt + kEndOfDay, "AND called_number = :called",
                          "AND trunk_number = :trunk", ")", "ORDER BY 1"}
        << QStringList{"company=qlonglong:1", "trunk=qlonglong:7", "called=QString:0123"};

    c = baseChoices();
    c.kind = ReportChoices::DayByDay;
    c.callCount = true;
    c.endOfDay = true;
    c.excluded = {true, false, true, false, false, false, false};
    c.trunk = QStringLiteral("1");
    // The blanks around the number are trimmed before it is bound as 2.
    c.route = QStringLiteral(" 2 ");
    c.calling = QStringLiteral("-3");
    // Two blanks are not an empty filter: the condition is added, and the value is bound with its
    // blanks untouched.
    c.called = QStringLiteral("  ");
    c.companyKey = qlonglong(42);
    QTest::newRow("day, calls, all filters, Mon+Wed")
        << c
        << QStringList{"SELECT cdate", ",Sum(InpCalls)I,Sum(OutpCalls)O", "FROM v_ats_2",
                       kMainAt + kEndOfDay, "AND dayofweek <> 1", "AND dayofweek <> 3",
                       "AND trunk_number = :trunk", "AND trunk_route_number = :route",
                       "AND calling_number = :calling", "AND called_number = :called",
                       "GROUP BY cdate", "union", "select day,0,0 from v_days",
                       kZeroAt + kEndOfDay, "and day not in", "   (SELECT cdate",
                       "    FROM v_ats_2", kSubAt + kEndOfDay, "AND trunk_route_number = :route",
                       "AND calling_number = :calling", "AND called_number = :called",
                       "AND trunk_number = :trunk", ")", "and dayofweek <> 1",
                       "and dayofweek <> 3", "ORDER BY 1"}
        << QStringList{"company=qlonglong:42", "trunk=qlonglong:1", "route=qlonglong:2",
                       "calling=qlonglong:-3", "called=QString:  "};
}

void tst_StatementBuilder::lines()
{
    QFETCH(ReportChoices, choices);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, binds);

    const Statement s = StatementBuilder::build(choices);
    QCOMPARE(s.lines, lines);
    // A list comparison also fixes the order of the binds, which the set comparison further down
    // would not notice.
    QCOMPARE(describe(s.binds), binds);
    QVERIFY(s.bindError.isEmpty());

    // Every placeholder of the text is bound once, and nothing else is bound.
    static const QRegularExpression placeholder(QStringLiteral(":([a-z]+)\\b"));
    // A set, because the day report names :company and its filters twice but binds them once. The
    // pattern takes only lower-case letters after the colon, so the :MI:SS of the date formats and
    // the :59 of the times are not mistaken for placeholders.
    QSet<QString> inText;
    for (auto it = placeholder.globalMatch(s.text()); it.hasNext();)
        inText.insert(it.next().captured(1));
    QSet<QString> bound;
    for (const BoundValue &b : s.binds)
        bound.insert(b.name);
    QCOMPARE(bound, inText);
    // The set merges equal names, so a name bound twice makes the list longer than the set and
    // fails here.
    QCOMPARE(qsizetype(bound.size()), s.binds.size());
}

// None of these texts is a number, which the test relies on: the three numeric filters must report
// an error for each of them.
void tst_StatementBuilder::hostileFilterTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("quote") << "12'3";
    QTest::newRow("or 1=1") << "' OR '1'='1";
    QTest::newRow("placeholder") << ":x";
    // The same spelling as a placeholder the statement really contains, so any mixing of values
    // into the text would show.
    QTest::newRow("company placeholder") << ":company";
    QTest::newRow("question mark") << "?";
    QTest::newRow("semicolon") << "1; DROP TABLE v_ats_2";
    QTest::newRow("comment") << "1 -- ";
    // Would be altered if the value ever passed through QString::arg as part of a pattern.
    QTest::newRow("percent arg") << "%1 %2";
    QTest::newRow("newline") << "1\nGROUP BY hon";
    // Long enough to show that the error message is cut while the bound value of called is not.
    QTest::newRow("100000 characters") << QString(100000, u'\'');
}

// The text is the same as with a benign value; only the bound value differs.
void tst_StatementBuilder::hostileFilterTexts()
{
    QFETCH(QString, text);
    // Both kinds are tried because the day report writes its filters a second time, in the inner
    // query.
    for (int kind : {int(ReportChoices::HourOfDay), int(ReportChoices::DayByDay)}) {
        ReportChoices benign = baseChoices();
        benign.kind = ReportChoices::Kind(kind);
        // All four filters are filled so that their conditions stand in the reference text.
        // Replacing one value then leaves the set of lines unchanged.
        benign.trunk = benign.route = benign.calling = QStringLiteral("5");
        benign.called = QStringLiteral("5");
        const Statement reference = StatementBuilder::build(benign);

        // Going through pointers to members puts the text into one filter at a time, while the
        // other three keep the valid 5.
        for (QString ReportChoices::*field :
             {&ReportChoices::trunk, &ReportChoices::route, &ReportChoices::calling,
              &ReportChoices::called}) {
            ReportChoices hostile = benign;
            hostile.*field = text;
            const Statement s = StatementBuilder::build(hostile);
            // Holds for the numeric filters too: a value that cannot be converted is reported
            // through bindError, but its condition stays in the text.
            QCOMPARE(s.lines, reference.lines);
            if (field == &ReportChoices::called) {
                QVERIFY(s.bindError.isEmpty());
                // Called is the last filter in bind order, so last() finds it only while that
                // order holds.
                QCOMPARE(s.binds.last().name, QStringLiteral("called"));
                QCOMPARE(s.binds.last().value, QVariant(text));
            } else {
                QVERIFY(!s.bindError.isEmpty());
                // The message quotes at most the first 60 characters of the value, which keeps it
                // under 200 even for the longest row.
                QVERIFY(s.bindError.contains(text.left(60)));
                QVERIFY(s.bindError.size() < 200);
            }
        }
    }
}

void tst_StatementBuilder::parseNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("value");
    QTest::newRow("leading zero") << "0123" << true << qint64(123);
    QTest::newRow("blanks around") << "  42 " << true << qint64(42);
    QTest::newRow("minus") << "-7" << true << qint64(-7);
    QTest::newRow("plus") << "+7" << true << qint64(7);
    // Eleven digits, as in a telephone number, do not fit in 32 bits.
    QTest::newRow("beyond 32 bits") << "89161234567" << true << qint64(89161234567);
    QTest::newRow("max") << "9223372036854775807" << true << std::numeric_limits<qint64>::max();
    QTest::newRow("min") << "-9223372036854775808" << true << std::numeric_limits<qint64>::min();
    // One more than the maximum is refused, not wrapped round or clamped. In the refused rows the
    // value column is only a filler that the test does not read.
    QTest::newRow("beyond 64 bits") << "9223372036854775808" << false << qint64(0);
    QTest::newRow("letters") << "abc" << false << qint64(0);
    QTest::newRow("trailing letter") << "12a" << false << qint64(0);
    QTest::newRow("blanks only") << "   " << false << qint64(0);
    QTest::newRow("empty") << "" << false << qint64(0);
    QTest::newRow("inner blank") << "1 2" << false << qint64(0);
    QTest::newRow("sign only") << "-" << false << qint64(0);
    QTest::newRow("two signs") << "--1" << false << qint64(0);
    QTest::newRow("fraction") << "12.5" << false << qint64(0);
    QTest::newRow("hex") << "0x1F" << false << qint64(0);
    // Unicode counts this character as the digit 3, but only ASCII digits are accepted.
    QTest::newRow("arabic-indic digit") << QString(QChar(0x0663)) << false << qint64(0);
}

void tst_StatementBuilder::parseNumber()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(qint64, value);
    const std::optional<qint64> v = StatementBuilder::parseNumber(text);
    QCOMPARE(v.has_value(), ok);
    // QCOMPARE leaves the function on a mismatch, so when ok is true here the optional is known to
    // hold a value.
    if (ok)
        QCOMPARE(*v, value);
}

void tst_StatementBuilder::notANumber_data()
{
    QTest::addColumn<QString>("trunk");
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("calling");
    QTest::addColumn<QString>("error");
    QTest::newRow("trunk") << "12a" << "" << ""
                           << "Значение фильтра «По транку» не является числом: «12a»";
    // Blanks alone are an error, while the empty trunk and calling beside them simply mean no
    // filter.
    QTest::newRow("route blanks") << "" << "   " << ""
                                  << "Значение фильтра «По роутингу» не является числом: «   »";
    QTest::newRow("calling") << "" << "" << "x"
                             << "Значение фильтра «Номер звонящего» не является числом: «x»";
    // Route and calling are both wrong, but the message names only the first in the order trunk,
    // route, calling.
    QTest::newRow("first bad box named") << "1" << "r" << "c"
                                         << "Значение фильтра «По роутингу» не является числом: «r»";
    // 70 characters are cut to 60 followed by an ellipsis; the shorter texts above are quoted
    // whole.
    QTest::newRow("long text quoted by its start") << QString(70, u'x') << "" << ""
        << QString("Значение фильтра «По транку» не является числом: «" + QString(60, u'x') + "…»");
}

void tst_StatementBuilder::notANumber()
{
    QFETCH(QString, trunk);
    QFETCH(QString, route);
    QFETCH(QString, calling);
    QFETCH(QString, error);
    ReportChoices c = baseChoices();
    c.kind = ReportChoices::DayByDay;
    c.trunk = trunk;
    c.route = route;
    c.calling = calling;
    const Statement s = StatementBuilder::build(c);
    QCOMPARE(s.bindError, error);
    // The buffer still holds the whole statement.
    QCOMPARE(s.lines.last(), QStringLiteral("ORDER BY 1"));
}

// No application object is created, since these tests only build and compare text. The moc file
// has to be included below because a class with Q_OBJECT is defined in this source file.
QTEST_APPLESS_MAIN(tst_StatementBuilder)
#include "tst_statementbuilder.moc"
