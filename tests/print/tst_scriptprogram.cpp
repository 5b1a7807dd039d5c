// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/MemoryDataSet.h"
#include "print/ScriptEnvironment.h"
#include "print/ScriptProgram.h"
#include "print/VariableDictionary.h"

#include <QDate>
#include <QTest>

// Checks the report script language by parsing short scripts and running them against a small
// fixed environment. The tables feed two slots: runs() looks up one variable in the script store
// after the run and compares its null state, type and value, while errors() expects a fault from
// either parsing or running and compares its position and a piece of its message. Two further
// tests cover writing to chart lines and variables that carry over from one program to the next. A
// new Fixture is built for each table row, so no row sees what another has stored.
class tst_ScriptProgram : public QObject
{
    Q_OBJECT

private:
    // env points at the other members, so a copied or moved Fixture would still refer to the old
    // one; the tests build it in place and pass f.env on.
    struct Fixture
    {
        VariableDictionary reportVars;
        VariableDictionary scriptVars;
        // One row: N is null, for the null rules, and CDATE is 4 March 2024, for the date
        // comparison.
        MemoryDataSet rows{{QStringLiteral("N"), QStringLiteral("CDATE")},
                           {{QVariant(), QDate(2024, 3, 4)}}};
        QStringList chartLines{QStringLiteral("old")};
        ScriptEnvironment env;

        Fixture()
        {
            reportVars.setValue(QStringLiteral("atDateAt"), QDate(2024, 2, 27));
            // The same name with different case stands in both stores with different values, so a
            // script reading it shows which store is asked first.
            reportVars.setValue(QStringLiteral("atNUMBER"), QStringLiteral("report"));
            scriptVars.setValue(QStringLiteral("atnumber"), QStringLiteral("script"));
            QString ignored;
            // The data set is opened before currentRow points into it; the error text is of no
            // interest here.
            rows.open(&ignored);
            env.reportVariables = &reportVars;
            env.scriptVariables = &scriptVars;
            env.queryName = QStringLiteral("OCIQuery2");
            env.dataSet = &rows;
            env.currentRow = 0;
            env.charts.insert(QStringLiteral("chart1"), &chartLines);
        }
    };

private slots:
    void runs_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QVariant>("expected");

        // c runs from 0 to 5 and the body adds one x for each of the values 0 to 4.
        QTest::newRow("while with block")
            << "begin c := 0; s := '';\nwhile 5 > c do\nbegin\n s := s + 'x'; c := c + 1;\nend;\nend"
            << "s" << QVariant(QStringLiteral("xxxxx"));
        QTest::newRow("while with one statement") << "begin i := 0; while 3 > i do i := i + 1; end"
                                                  << "i" << QVariant(qlonglong(3));
        QTest::newRow("while never entered") << "begin i := 7; while 3 > i do i := i + 1; end"
                                             << "i" << QVariant(qlonglong(7));
        // Null spreads through sums, quotients and text joins: null + 1, null / 60 and 'a' + null
        // are all null, not 1, 0 or 'a'. The column is also written in lower case here and still
        // found.
        QTest::newRow("null column plus number") << "begin n := [OCIQuery2.\"n\"] + 1; end"
                                                 << "n" << QVariant();
        QTest::newRow("null divided") << "begin n := [OCIQuery2.\"N\"] / 60; end" << "n" << QVariant();
        QTest::newRow("null text join") << "begin s := 'a' + [OCIQuery2.\"N\"]; end" << "s" << QVariant();
        // Null > 0 counts as not true, so the loop ends at once and i keeps its 0; it is not an
        // error.
        QTest::newRow("null condition ends loop") << "begin i := 0; while [OCIQuery2.\"N\"] > i do i := i + 1; end"
                                                  << "i" << QVariant(qlonglong(0));
        // Gives a real 0 rather than an error or infinity.
        QTest::newRow("division by zero") << "begin x := 5 / 0; end" << "x" << QVariant(0.0);
        // Division gives a real even for whole operands: 3 / 2 is 1.5, and (1 + 3) / 2 below is
        // 2.0 and not the integer 2.
        QTest::newRow("real division") << "begin x := 3 / 2; end" << "x" << QVariant(1.5);
        QTest::newRow("division binds tighter") << "begin x := 1 + 3 / 2; end" << "x" << QVariant(2.5);
        QTest::newRow("parentheses") << "begin x := (1 + 3) / 2; end" << "x" << QVariant(2.0);
        // 2024 is a leap year: 27 February plus 3 passes the 28th and 29th and lands on 1 March.
        QTest::newRow("date plus days over leap day") << "begin d := atDateAt + 3; end"
                                                      << "d" << QVariant(QDate(2024, 3, 1));
        QTest::newRow("number plus date") << "begin d := 1 + atDateAt; end" << "d" << QVariant(QDate(2024, 2, 28));
        // c climbs from 27 February until it equals 4 March, which takes 6 steps; at equality the
        // condition is false.
        QTest::newRow("date compare in loop")
            << "begin c := atDateAt; n := 0; while [OCIQuery2.\"cdate\"] > c do begin c := c + 1; n := n + 1; end; end"
            << "n" << QVariant(qlonglong(6));
        QTest::newRow("Str decimal comma") << "begin s := Str(90 / 60); end" << "s" << QVariant(QStringLiteral("1,5"));
        QTest::newRow("Str whole real") << "begin s := Str(120 / 60); end" << "s" << QVariant(QStringLiteral("2"));
        QTest::newRow("Str integer") << "begin s := Str(2); end" << "s" << QVariant(QStringLiteral("2"));
        // 1 / 3 is cut to 15 significant digits, with the comma as decimal sign.
        QTest::newRow("Str 15 digits") << "begin s := Str(1 / 3); end" << "s"
                                       << QVariant(QStringLiteral("0,333333333333333"));
        // Str turns null into an empty text, which is a value: in Qt 6 a QVariant holding an empty
        // QString is not null. So the type and the text are compared for this row.
        QTest::newRow("Str null") << "begin s := Str([OCIQuery2.\"N\"] / 60); end" << "s" << QVariant(QString());
        QTest::newRow("text joins") << "begin s := 'a' + 'b' + Str(0.25) + ';'; end" << "s"
                                    << QVariant(QStringLiteral("ab0,25;"));
        // A text that grows by pieces of itself keeps the join's meaning.
        QTest::newRow("text grows by pieces") << "begin s := 'a'; i := 0; while 3 > i do begin s := s + Str(i) + ';'; i := i + 1; end; end"
                                              << "s" << QVariant(QStringLiteral("a0;1;2;"));
        // S and s are one variable. Both operands must give the old "ab", even though the result
        // goes back into the same name.
        QTest::newRow("text joined to itself") << "begin s := 'ab'; S := s + s + 'c'; end" << "s"
                                               << QVariant(QStringLiteral("ababc"));
        // Null inside the chain makes the whole result null; the 'a' that s held is lost as well.
        QTest::newRow("text grown by null") << "begin s := 'a'; s := s + [OCIQuery2.\"N\"] + ';'; end" << "s" << QVariant();
        QTest::newRow("quote in literal") << "begin s := 'TRUNK''у'; end" << "s" << QVariant(QStringLiteral("TRUNK'у"));
        QTest::newRow("report variable before script variable") << "begin x := ATNUMBER; end"
                                                                << "x" << QVariant(QStringLiteral("report"));
        // Abc, abc, ABC and the lookup's aBc name the same entry, so the second statement makes 2
        // out of 1.
        QTest::newRow("names ignore case") << "BEGIN Abc := 1; abc := ABC + 1; END;" << "aBc" << QVariant(qlonglong(2));
        QTest::newRow("greater gives truth value") << "begin b := 2 > 1.5; end" << "b" << QVariant(true);
    }

    void runs()
    {
        QFETCH(QString, script);
        QFETCH(QString, variable);
        QFETCH(QVariant, expected);
        Fixture f;
        ScriptProgram program;
        ScriptError error;
        QVERIFY2(ScriptProgram::parseScript(script, &program, &error), qPrintable(error.message));
        QVERIFY2(program.run(f.env, &error), qPrintable(error.message));
        // Rows that expect null need this: it tells a variable that was set to null from one that
        // was never set.
        QVERIFY(f.scriptVars.contains(variable));
        const QVariant actual = f.scriptVars.value(variable);
        QCOMPARE(actual.isNull(), expected.isNull());
        if (!expected.isNull()) {
            // QVariant compares numbers across types, so an integer 2 would pass for 2.0 without
            // this check.
            QCOMPARE(actual.typeId(), expected.typeId());
            QCOMPARE(actual, expected);
        }
    }

    void chartMemo()
    {
        // chartLines starts with "old", which Clear must remove. 'a;b;' stays one line, semicolons
        // included, and the number 1 + 1 arrives as the text "2".
        Fixture f;
        ScriptProgram program;
        ScriptError error;
        QVERIFY(ScriptProgram::parseScript(
            "begin Chart1.memo.Clear; chart1.MEMO.add('a;b;');\n Chart1.memo.Add(1 + 1); end", &program, &error));
        QVERIFY2(program.run(f.env, &error), qPrintable(error.message));
        QCOMPARE(f.chartLines, QStringList({"a;b;", "2"}));
    }

    void errors_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("message");

        QTest::newRow("missing semicolon") << "begin\n  x := 1\nend" << 3 << 1 << "«;»";
        QTest::newRow("unknown name") << "begin x := y; end" << 1 << 12 << "«y»";
        QTest::newRow("text plus number") << "begin\nx := 'a' + 1;\nend" << 2 << 10 << "текст";
        // Points at the second plus: x + ';' is a good join, and adding the number 1 to its result
        // is the fault.
        QTest::newRow("text grown by number") << "begin\nx := 'a';\nx := x + ';' + 1;\nend" << 3 << 14 << "текст";
        QTest::newRow("text compared") << "begin x := 'a' > 'b'; end" << 1 << 16 << "«>»";
        QTest::newRow("unknown object") << "begin Chart9.memo.Clear; end" << 1 << 7 << "Chart9";
        QTest::newRow("unknown method") << "begin Chart1.memo.Sort; end" << 1 << 19 << "метод";
        QTest::newRow("unknown function") << "begin x := Foo(1); end" << 1 << 12 << "Foo";
        // The column is that of the first character inside the bracket, both for an unknown column
        // and for an unknown query.
        QTest::newRow("unknown column") << "begin x := [OCIQuery2.\"ZZ\"]; end" << 1 << 13 << "ZZ";
        QTest::newRow("unknown query") << "begin x := [Other.\"N\"]; end" << 1 << 13 << "Other";
        QTest::newRow("unclosed quote") << "begin x := 'abc; end" << 1 << 12 << "кавычка";
        QTest::newRow("bad character") << "begin x := 1 - 2; end" << 1 << 14 << "«-»";
        QTest::newRow("condition not a comparison") << "begin while 1 do x := 1; end" << 1 << 13 << "условие";
        // i never changes, so the condition stays true. The run must give up with an error placed
        // at the "while" instead of hanging.
        QTest::newRow("runaway loop") << "begin i := 0;\n while 1 > i do i := i; end" << 2 << 2 << "цикл";
        QTest::newRow("no begin") << "x := 1;" << 1 << 1 << "begin";
        // The text has 13 characters; the fault is placed just behind them, at 14.
        QTest::newRow("no end") << "begin x := 1;" << 1 << 14 << "end";
        QTest::newRow("text after end") << "begin end x" << 1 << 11 << "end";
        // Nesting this deep has to be refused with a message rather than exhaust the call stack. A
        // column of 0 means that errors() does not compare it.
        QTest::newRow("deep nesting") << "begin x := " + QString(5000, '(') + "1" + QString(5000, ')') + "; end"
                                      << 1 << 0 << "вложенность";
    }

    void errors()
    {
        QFETCH(QString, script);
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(QString, message);
        Fixture f;
        ScriptProgram program;
        ScriptError error;
        // Parsing and running report through the same ScriptError, and run() is skipped when
        // parsing fails, so a row need not say at which of the two its fault appears.
        const bool ok = ScriptProgram::parseScript(script, &program, &error) && program.run(f.env, &error);
        QVERIFY(!ok);
        QCOMPARE(error.line, line);
        if (column > 0)
            QCOMPARE(error.column, column);
        QVERIFY2(error.message.contains(message), qPrintable(error.message));
    }

    void storeOutlivesRuns()
    {
        // Values live in the store that env points to and not in the program: the second program
        // reads the 41 left by the first and makes it 42.
        Fixture f;
        ScriptProgram first, second;
        ScriptError error;
        QVERIFY(ScriptProgram::parseScript("begin kept := 41; end", &first, &error));
        QVERIFY(ScriptProgram::parseScript("begin kept := kept + 1; end", &second, &error));
        QVERIFY(first.run(f.env, &error));
        QVERIFY(second.run(f.env, &error));
        QCOMPARE(f.scriptVars.value("KEPT"), QVariant(qlonglong(42)));
    }
};

// No application object is created, so a test added here must not need an event loop, fonts or
// widgets.
QTEST_APPLESS_MAIN(tst_ScriptProgram)
#include "tst_scriptprogram.moc"
