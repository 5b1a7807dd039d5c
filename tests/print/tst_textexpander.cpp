// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/MemoryDataSet.h"
#include "print/ScriptEnvironment.h"
#include "print/TextExpander.h"
#include "print/VariableDictionary.h"

#include <QDate>
#include <QTest>

// Checks how bracketed expressions inside a line of text are worked out and printed. The expands
// table covers number formats, hidden zeros, date patterns and nulls against one fixed set of
// variables and one data row. The errors table checks position and message of a fault twice over:
// through the one-step expand, and through a line compiled once and expanded repeatedly, which
// must fail in the same way. The last test shows that a compiled line holds no values of its own.
class tst_TextExpander : public QObject
{
    Q_OBJECT

private slots:
    void expands_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("datePattern");
        QTest::addColumn<bool>("hideZeros");
        QTest::addColumn<QString>("expected");

        // Whether a zero is hidden is decided on the value and not on the printed text: 0.2 + 0.2
        // is not zero, so its rounded "0" stays.
        QTest::newRow("0.4 rounds to 0, not hidden") << "[(a+b) #6.0]" << "" << true << "0";
        // 2.5 gives 3 and -2.5 gives -3; rounding half to even would give 2 and -2.
        QTest::newRow("half rounds away from zero") << "[half #6.0]" << "" << false << "3";
        QTest::newRow("negative half") << "[minushalf #6.0]" << "" << false << "-3";
        // 1234.5 rounds to 1235. The result has four characters although the format says 6, and
        // the angle brackets around it would show any padding.
        QTest::newRow("no leading blanks or zeros") << "<[big #6.0]>" << "" << false << "<1235>";
        QTest::newRow("trailing blanks in format") << "[big #6.0 ]" << "" << false << "1235";
        // 1.25 can be held exactly in binary, so this is a true half and goes up to 1,3.
        QTest::newRow("decimals after the point") << "[q #8.1]" << "" << false << "1,3";
        // -0.2 rounds to zero, and the sign must go with the digits: "0" and not "-0".
        QTest::newRow("small negative shows no minus") << "[smallneg #6.0]" << "" << false << "0";
        QTest::newRow("zero hidden") << "x[zero]y" << "" << true << "xy";
        QTest::newRow("formatted zero hidden") << "[zero #6.0]" << "" << true << "";
        // 0 / 5 is a real zero while [zero] is an integer one; both are hidden.
        QTest::newRow("real zero hidden") << "[(zero / 5) #6.0]" << "" << true << "";
        QTest::newRow("zero shown without hide-zeros") << "[zero #6.0]" << "" << false << "0";
        // The value is the text "0" and not a number, so hideZeros leaves it alone.
        QTest::newRow("zero text never hidden") << "[zerotext]" << "" << true << "0";
        // 30.12.1899 is day number 0 in OLE and Delphi date counting. It must be printed as a date
        // even with hideZeros on.
        QTest::newRow("day 0 never hidden") << "[dayzero]" << "DD.MM.YYYY" << true << "30.12.1899";
        QTest::newRow("date display format") << "[d]" << "DD.MM.YYYY" << false << "05.03.2024";
        QTest::newRow("other date pattern") << "[d]" << "DD/MM/YY" << false << "05/03/24";
        QTest::newRow("pattern ignores numbers") << "[half]" << "DD.MM.YYYY" << false << "2,5";
        QTest::newRow("report variable ignores case") << "[ATNUMBER]" << "" << false << "123";
        QTest::newRow("column ignores case") << "[OCIQuery2.\"cdate\"]" << "DD.MM.YYYY" << false << "05.03.2024";
        QTest::newRow("null prints nothing") << "a[n]b[OCIQuery2.\"N\"]c" << "" << false << "abc";
        QTest::newRow("plain number") << "[half]" << "" << false << "2,5";
        // n + 0 is null and prints nothing. The blanks on both sides of the bracket stay, hence
        // the two spaces before "мин.".
        QTest::newRow("null sum prints nothing")
            << "Всего: [(n+zero) #6.0] мин." << "" << true << "Всего:  мин.";
        QTest::newRow("several brackets") << "[atNUMBER], [t]" << "" << false << "123, текст";
        // A # within a quoted text belongs to the text and starts no format.
        QTest::newRow("hash inside quotes") << "['#' + t]" << "" << false << "#текст";
        // The inner bracket pair is part of the expression, so the first ] must not close the
        // outer one: 90 / 60 is 1.5, printed with one decimal.
        QTest::newRow("nested brackets") << "[([OCIQuery2.\"I\"] / 60) #6.1]" << "" << false << "1,5";
    }

    void expands()
    {
        QFETCH(QString, text);
        QFETCH(QString, datePattern);
        QFETCH(bool, hideZeros);
        QFETCH(QString, expected);

        VariableDictionary reportVars;
        reportVars.setValue("atNUMBER", "123");
        reportVars.setValue("d", QDate(2024, 3, 5));
        reportVars.setValue("dayzero", QDate(1899, 12, 30));
        VariableDictionary scriptVars;
        scriptVars.setValue("a", 0.2);
        scriptVars.setValue("b", 0.2);
        scriptVars.setValue("half", 2.5);
        scriptVars.setValue("smallneg", -0.2);
        scriptVars.setValue("big", 1234.5);
        scriptVars.setValue("q", 1.25);
        scriptVars.setValue("zero", qlonglong(0));
        scriptVars.setValue("zerotext", "0");
        scriptVars.setValue("t", "текст");
        // Set to null rather than left out: an unknown name is an error, a null prints nothing.
        scriptVars.setValue("n", QVariant());
        scriptVars.setValue("minushalf", -2.5);
        MemoryDataSet rows({"N", "CDATE", "I"}, {{QVariant(), QDate(2024, 3, 5), qlonglong(90)}});
        QString ignored;
        rows.open(&ignored);
        ScriptEnvironment env;
        env.reportVariables = &reportVars;
        env.scriptVariables = &scriptVars;
        env.queryName = "OCIQuery2";
        env.dataSet = &rows;
        env.currentRow = 0;

        TextFormat format;
        format.datePattern = datePattern;
        format.hideZeros = hideZeros;
        QString result;
        ScriptError error;
        // The 1 is the line number that would be reported with an error; errors() passes 3 to see
        // it come back.
        QVERIFY2(TextExpander::expand(text, 1, format, env, &result, &error), qPrintable(error.message));
        QCOMPARE(result, expected);
    }

    void errors_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("message");
        // An unclosed bracket is reported at the bracket itself, column 4, while an unknown name
        // is reported at its first letter, column 5 in the next row.
        QTest::newRow("unclosed bracket") << "ab [x" << 4 << "«]»";
        QTest::newRow("unknown name") << "ab [nope]" << 5 << "nope";
        QTest::newRow("unknown format") << "[x #abc]" << 5 << "формат";
        // With nothing but blanks behind the #, the fault is placed right after the sign: # is at
        // 4, so 5.
        QTest::newRow("empty format") << "[x # ]" << 5 << "формат";
        // The plus is at 4, and the missing operand is noticed at the closing bracket, 6.
        QTest::newRow("bad expression") << "[x + ]" << 6 << "выражение";
        // The line's values are worked out from left to right: the first fault counts.
        QTest::newRow("unknown name before a bad expression") << "[nope] [x + ]" << 2 << "nope";
        // The bracket that never closes stands further right, so the unknown name at column 2 is
        // still the fault that is reported.
        QTest::newRow("unknown name before an unclosed bracket") << "[nope] [x" << 2 << "nope";
        QTest::newRow("bad expression after a good one") << "[x] [x + ]" << 10 << "выражение";
        QTest::newRow("empty format before a bad expression") << "[x #] [x + ]" << 5 << "формат";
    }

    void errors()
    {
        QFETCH(QString, text);
        QFETCH(int, column);
        QFETCH(QString, message);
        VariableDictionary reportVars;
        VariableDictionary scriptVars;
        scriptVars.setValue("x", 1);
        ScriptEnvironment env;
        env.reportVariables = &reportVars;
        env.scriptVariables = &scriptVars;
        QString result;
        ScriptError error;
        QVERIFY(!TextExpander::expand(text, 3, TextFormat(), env, &result, &error));
        QCOMPARE(error.line, 3);
        QCOMPARE(error.column, column);
        QVERIFY2(error.message.contains(message), qPrintable(error.message));

        // A line cut once fails the same way every time it is expanded.
        const TextLine line = TextExpander::compile(text, 3);
        // Twice, so that a fault found when the line was cut is not used up or changed by the
        // first expansion.
        for (int i = 0; i < 2; ++i) {
            ScriptError again;
            QVERIFY(!TextExpander::expand(line, TextFormat(), env, &result, &again));
            QCOMPARE(again.line, 3);
            QCOMPARE(again.column, column);
            QCOMPARE(again.message, error.message);
        }
    }

    // A line cut once reads its values anew at each expansion, as the rows of a band do.
    void compiledLineReadsValuesEachTime()
    {
        VariableDictionary reportVars;
        VariableDictionary scriptVars;
        ScriptEnvironment env;
        env.reportVariables = &reportVars;
        env.scriptVariables = &scriptVars;
        // Cut while the store is still empty: compiling must not look up x or t.
        const TextLine line = TextExpander::compile("n=[x], [x #6.1] [t]!", 1);
        // x is printed plain and with one decimal: 1 gives "1" and "1,0", 2.25 gives "2,25" and,
        // rounded half up, "2,3", and null gives nothing in both places.
        const QList<QPair<QVariant, QString>> cases = {
            {qlonglong(1), "n=1, 1,0 a!"}, {2.25, "n=2,25, 2,3 b!"}, {QVariant(), "n=,  c!"}};
        QString t = "a";
        for (const auto &c : cases) {
            scriptVars.setValue("x", c.first);
            scriptVars.setValue("t", t);
            QString result;
            ScriptError error;
            QVERIFY2(TextExpander::expand(line, TextFormat(), env, &result, &error), qPrintable(error.message));
            QCOMPARE(result, c.second);
            // Steps t from a to b to c, so that it changes along with x in each round.
            t[0] = QChar(t.at(0).unicode() + 1);
        }
    }
};

QTEST_APPLESS_MAIN(tst_TextExpander)
#include "tst_textexpander.moc"
