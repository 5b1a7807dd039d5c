// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/PdfExport.h"
#include "print/PrintReports.h"
#include "print/TextLayout.h"
#include "report/DayCounter.h"
#include "report/DayNumber.h"
#include "data/ResultQuery.h"
#include "report/StatementBuilder.h"

#include "../common/DriverRoutes.h"
#include "../common/FixtureDb.h"
#include "../common/PreparedTexts.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Rows = QVector<QVector<QVariant>>;

// Every text the document prints, in print order, with the object that prints it.
QStringList allTexts(const PreparedDocument &doc)
{
    QStringList texts;
    // An item of another kind, such as a chart, gives null here and is passed over, so charts have
    // to be compared separately.
    for (const PreparedPage &p : doc.pages)
        for (const PreparedItem &i : p.items)
            if (const auto *t = std::get_if<PreparedText>(&i))
                texts << t->object + QLatin1String(": ") + t->text;
    return texts;
}

// Returns what the tool wrote to standard output. A timeout or a bad exit code is not reported, so
// a failed run shows up as text that the caller's checks do not find.
QString run(const QString &tool, const QStringList &args)
{
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// Prints the report shapes and checks the texts, the chart and the PDF. Most tests fill m_rows,
// call print() and look at the document through textOf() and chartOf(). m_rows and m_reports last
// for the whole run, so a test has to set its own rows first, with the key column that fits the
// kind: HON for 0, cdate for 1.
class tst_PrintReports : public QObject
{
    Q_OBJECT

    ResultQuery m_rows;
    // Works on m_rows through a pointer. It is declared after m_rows and so destroyed before it.
    std::unique_ptr<PrintReports> m_reports;

    // Prints the present rows of m_rows with the report of this kind: 0 is hour of day on a
    // portrait sheet, 1 is day by day on a landscape one. With calls set, the totals are counts in
    // "зв." in place of minutes. A failed prepare is logged and the document returned as it
    // stands, so callers must check for the chart or texts they expect.
    PreparedDocument print(int kind, const QDate &from, const QDate &to, bool calls = false,
                           const QString &number = QString(), const QString &trunk = QString())
    {
        Report &r = m_reports->choose(kind);
        // Must come before prepare(), which works out the title texts from these variables.
        PrintReports::setVariables(r, PageTitle{number, trunk, from, to, calls});
        PreparedDocument doc;
        ReportError e;
        if (!r.prepare(&doc, &e))
            qWarning("prepare: %s", qPrintable(e.text()));
        return doc;
    }

private slots:
    void initTestCase()
    {
        // Fixed before the reports are created, so texts that follow the default locale do not
        // change with the machine.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        m_reports = std::make_unique<PrintReports>(&m_rows);
        // A constructor returns nothing, so a failure is read from loadError, before any test
        // prints.
        QVERIFY2(m_reports->loadError.isEmpty(), qPrintable(m_reports->loadError));
    }

    void hourOfDayChartAndTotals()
    {
        // I and O of 90 and 30 give 1,5-like pieces only when divided; the figures are
        // taken as the result holds them.
        m_rows.setRows({"HON", "I", "TM I", "O", "TM O"},
                       Rows{{1LL, 1.5, "", 0.5, ""}, {2LL, 10.25, "", 2.0, ""}, {5LL, 3.0, "", 1.0, ""}});
        const PreparedDocument doc = print(0, QDate(2001, 12, 1), QDate(2001, 12, 7));
        QVERIFY(!doc.landscape);
        QCOMPARE(doc.pages.size(), 1);
        const PreparedChart *chart = chartOf(doc);
        QVERIFY(chart);
        QVERIFY(!chart->chart.backgroundOnly);
        QCOMPARE(chart->chart.titles, (QStringList{"Общее", "Входящие", "Исходящие"}));
        // The hour is the index: rows for 1, 2 and 5 leave 0 at the positions 0, 3 and 4, and the
        // series ends with the last row. The first series is I + O, as in 10.25 + 2.0 = 12.25.
        QCOMPARE(chart->chart.series.at(0), (QVector<double>{0, 2.0, 12.25, 0, 0, 4.0}));
        QCOMPARE(chart->chart.series.at(1), (QVector<double>{0, 1.5, 10.25, 0, 0, 3.0}));
        QCOMPARE(chart->chart.series.at(2), (QVector<double>{0, 0.5, 2.0, 0, 0, 1.0}));
        QCOMPARE(chart->colour, QColor(192, 192, 192));
        // 14.75 + 3.5 = 18.25 -> 18; 14.75 -> 15; 3.5 -> 4.
        QCOMPARE(textOf(doc, "Memo5"), (QStringList{"Общая занятость: 18 мин.", "из них", "   входящих: 15 мин.",
                                                    "   исходящих: 4 мин."}));
        // An empty number or trunk keeps its label in the line, with nothing after it.
        QCOMPARE(textOf(doc, "Memo1"),
                 (QStringList{"Занятость линии за период c", "по тел. номеру: , по TRUNK'у: "}));
        QCOMPARE(textOf(doc, "Memo2"), QStringList{"01.12.2001"});
        QCOMPARE(textOf(doc, "Memo4"), QStringList{"07.12.2001"});
        // After a print the rows stand on the last one.
        QCOMPARE(m_rows.currentRow(), 2);
    }

    // A null incoming or outgoing figure counts as 0 in the printed totals and the chart,
    // as on the screen, in both reports.
    void nullFiguresCountAsZero_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("hour of day") << 0;
        QTest::newRow("day by day") << 1;
    }

    void nullFiguresCountAsZero()
    {
        QFETCH(int, kind);
        // A default QVariant is null, as a NULL read from a database would be.
        const QVariant null;
        const QString x = kind == 0 ? QStringLiteral("HON") : QStringLiteral("cdate");
        // Makes the key of a row: the hour i, or day i + 1 of December. One set of figures and
        // checks then serves both reports.
        const auto at = [&](int i) { return kind == 0 ? QVariant(qlonglong(i)) : QVariant(QDate(2001, 12, i + 1)); };
        m_rows.setRows({x, "I", "TM I", "O", "TM O"},
                       Rows{{at(1), 10LL, "", null, ""}, {at(2), null, "", 4LL, ""}, {at(3), 6LL, "", 2LL, ""}});
        const PreparedDocument doc = print(kind, QDate(2001, 12, 1), QDate(2001, 12, 7));
        // Incoming is 10 + 0 + 6 = 16 and outgoing 0 + 4 + 2 = 6, together 22. A null that spread
        // through the sum would lose the other rows' figures.
        QCOMPARE(textOf(doc, "Memo5"), (QStringList{"Общая занятость: 22 мин.", "из них", "   входящих: 16 мин.",
                                                    "   исходящих: 6 мин."}));
        const PreparedChart *chart = chartOf(doc);
        QVERIFY(chart);
        // Hour 1 and 2 December both stand at position 1 (hours from 0, days from the 1st).
        QCOMPARE(chart->chart.series.at(1).mid(1, 3), (QVector<double>{10, 0, 6}));
        QCOMPARE(chart->chart.series.at(2).mid(1, 3), (QVector<double>{0, 4, 2}));
    }

    // A single row at hour 24 still gets the positions before it: 25 points, 0 up to 23 and 7 + 3
    // = 10 at index 24. The test also shows that the rows may come without the TM columns, and
    // that the number is printed as text, with its leading zero.
    void singleRowAtHour24()
    {
        m_rows.setRows({"HON", "I", "O"}, Rows{{24LL, 7LL, 3LL}});
        const PreparedDocument doc = print(0, QDate(2001, 12, 1), QDate(2001, 12, 1), true, "0123", "5");
        const PreparedChart *chart = chartOf(doc);
        QVERIFY(chart);
        QCOMPARE(chart->chart.series.at(0).size(), 25);
        QCOMPARE(chart->chart.series.at(0).last(), 10.0);
        QCOMPARE(chart->chart.series.at(0).at(23), 0.0);
        QCOMPARE(textOf(doc, "Memo5").first(), QStringLiteral("Общая занятость: 10 зв."));
        QCOMPARE(textOf(doc, "Memo1").last(), QStringLiteral("по тел. номеру: 0123, по TRUNK'у: 5"));
    }

    // A row normally stands at its distance in days from the first date. A day without a row
    // leaves a 0 when a later row follows, but adds no point after the last row: in the first case
    // nothing is drawn for the 9th.
    void dayByDayPositions_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QList<int>>("rowDays"); // days of December 2001 that have rows
        QTest::addColumn<QList<int>>("zeros");   // positions that hold 0
        QTest::addColumn<int>("points");
        // 3.12.2001 is a Monday.
        QTest::newRow("week, Sunday excluded") << QDate(2001, 12, 3) << QList<int>{3, 4, 5, 6, 7, 8} << QList<int>{}
                                               << 6;
        // The 5th has no row, so position 2 holds 0. The 9th stands at 9 - 3 = 6, which makes 7
        // points.
        QTest::newRow("week, Wednesday excluded") << QDate(2001, 12, 3) << QList<int>{3, 4, 6, 7, 8, 9}
                                                  << QList<int>{2} << 7;
        // A gap before the first row is filled too: the 4th and 5th stand at 1 and 2.
        QTest::newRow("first day excluded") << QDate(2001, 12, 3) << QList<int>{4, 5} << QList<int>{0} << 3;
        // Counted from the 1st, the 3rd and 4th stand at 2 and 3, with 0 at the two positions
        // before them.
        QTest::newRow("first date moved earlier") << QDate(2001, 12, 1) << QList<int>{3, 4} << QList<int>{0, 1} << 4;
        // A first date after the first row: each row goes to the next position.
        QTest::newRow("first date moved later") << QDate(2001, 12, 10) << QList<int>{3, 4, 14} << QList<int>{2, 3}
                                                << 5;
    }

    void dayByDayPositions()
    {
        QFETCH(QDate, from);
        QFETCH(QList<int>, rowDays);
        QFETCH(QList<int>, zeros);
        QFETCH(int, points);
        // The rows carry the same figures, 1 in and 2 out, so a position in the total series is 3
        // where a row landed and 0 in a gap.
        Rows rows;
        for (int d : rowDays)
            rows.push_back({QDate(2001, 12, d), 1.0, QString(), 2.0, QString()});
        m_rows.setRows({"cdate", "I", "TM I", "O", "TM O"}, rows);
        const PreparedDocument doc = print(1, from, QDate(2001, 12, 31));
        QVERIFY(doc.landscape);
        const PreparedChart *chart = chartOf(doc);
        QVERIFY(chart);
        QCOMPARE(chart->colour, QColor(Qt::white));
        const QVector<double> total = chart->chart.series.at(0);
        QCOMPARE(total.size(), points);
        for (int i = 0; i < total.size(); ++i)
            QCOMPARE(total.at(i), zeros.contains(i) ? 0.0 : 3.0);
    }

    // A long result is walked without moving its current row for every row: a grid that
    // follows the row would be moved and painted once a row. The walk reads every row all
    // the same, and the result ends on the row the walk ended on.
    void longResultMovesTheCurrentRowOnce()
    {
        const int n = 3000;
        Rows rows;
        QVector<double> total, in, out;
        qlonglong allIn = 0, allOut = 0;
        for (int r = 0; r < n; ++r) {
            // The figures repeat at different lengths, 7 and 5, so neighbouring rows differ and a
            // row left out or read twice would show in the series.
            const qlonglong i = r % 7, o = r % 5;
            rows.push_back({QDate(2001, 1, 1).addDays(r), i, QString(), o, QString()});
            total << double(i + o);
            in << double(i);
            out << double(o);
            allIn += i;
            allOut += o;
        }
        m_rows.setRows({"cdate", "I", "TM I", "O", "TM O"}, rows);
        QCOMPARE(m_rows.currentRow(), 0);
        // Created after setRows(), so the moves counted are those of the print alone.
        QSignalSpy moves(&m_rows, &ResultQuery::currentRowChanged);
        const PreparedDocument doc = print(1, QDate(2001, 1, 1), QDate(2001, 1, 1).addDays(n - 1));
        QCOMPARE(moves.size(), 1);
        QCOMPARE(moves.at(0).at(0).toInt(), n - 1);
        QCOMPARE(m_rows.currentRow(), n - 1);
        const PreparedChart *chart = chartOf(doc);
        QVERIFY(chart);
        QCOMPARE(chart->chart.series.at(0), total);
        QCOMPARE(chart->chart.series.at(1), in);
        QCOMPARE(chart->chart.series.at(2), out);
        QCOMPARE(textOf(doc, "Memo5"),
                 (QStringList{QStringLiteral("Общая занятость: %1 мин.").arg(allIn + allOut), "из них",
                              QStringLiteral("   входящих: %1 мин.").arg(allIn),
                              QStringLiteral("   исходящих: %1 мин.").arg(allOut)}));

        // Cancelled half way, the result stands on the last row the walk reached.
        m_rows.setCurrentRow(0);
        // Forgets the move that setting the row back to 0 has caused, so the count below belongs
        // to the cancelled walk.
        moves.clear();
        Report &r = m_reports->choose(1);
        PreparedDocument cancelled;
        ReportError e;
        // Calls prepare() directly, because print() takes no progress callback. The answer turns
        // false when done reaches 1000, which is the row with index 999, and there the result
        // stays.
        QVERIFY(!r.prepare(&cancelled, &e, [](int done, int) { return done < 1000; }));
        QVERIFY(e.cancelled);
        QCOMPARE(moves.size(), 1);
        QCOMPARE(m_rows.currentRow(), 999);
    }

    // Without rows a total has no value and prints as nothing between the colon and the unit, not
    // as 0. This differs from a null figure in an existing row, which counts as 0. The column
    // names do not matter for kind 1 here, as there is no row to place by its date.
    void emptyResult()
    {
        m_rows.setRows({"HON", "I", "O"}, Rows{});
        for (int kind : {0, 1}) {
            const PreparedDocument doc = print(kind, QDate(2001, 12, 1), QDate(2001, 12, 2));
            const PreparedChart *chart = chartOf(doc);
            QVERIFY(chart);
            QVERIFY(chart->chart.backgroundOnly);
            QCOMPARE(textOf(doc, "Memo5"), (QStringList{"Общая занятость:  мин.", "из них", "   входящих:  мин.",
                                                        "   исходящих:  мин."}));
            QCOMPARE(textOf(doc, "Memo1").first(), QStringLiteral("Занятость линии за период c"));
        }
    }

    void invalidDateAndRepeatedPrints()
    {
        m_rows.setRows({"HON", "I", "O"}, Rows{{3LL, 2LL, 1LL}});
        const PreparedDocument a = print(0, QDate(), QDate(2001, 12, 2), true);
        // An invalid first date prints as this fixed date, not as an empty text.
        QCOMPARE(textOf(a, "Memo2"), QStringList{"30.12.1899"});
        // The same print again, to show that the first one left nothing in the report or the rows
        // that changes the second.
        const PreparedDocument b = print(0, QDate(), QDate(2001, 12, 2), true);
        QVERIFY(chartOf(a));
        QVERIFY(chartOf(b));
        QCOMPARE(textOf(b, "Memo5"), textOf(a, "Memo5"));
        QCOMPARE(chartOf(b)->chart.series, chartOf(a)->chart.series);
        // The variables are read at print time: new texts, same rows.
        const PreparedDocument c = print(0, QDate(2001, 11, 30), QDate(2001, 12, 2), true, "555");
        QCOMPARE(textOf(c, "Memo2"), QStringList{"30.11.2001"});
        QCOMPARE(textOf(c, "Memo1").last(), QStringLiteral("по тел. номеру: 555, по TRUNK'у: "));
        QVERIFY(chartOf(c));
        QCOMPARE(chartOf(c)->chart.series, chartOf(a)->chart.series);
    }

    // The printed figures, texts and chart of each report shape are the same on the
    // Oracle-shaped routes as on QSQLITE, with calls whose incoming or outgoing duration is
    // NULL and an hour and a day without any incoming duration (a NULL I there).
    void sameDocumentOnEveryRoute_data()
    {
        QTest::addColumn<Route>("route");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("calls");
        QTest::addColumn<QStringList>("memo5"); // the printed totals
        QList<Route> oracle = allRoutes();
        // QSQLITE gives the document that the other routes are compared with, so it gets no test
        // row of its own.
        oracle.removeAll(Route::Sqlite);
        // The overall total is passed in, not added up from the other two, since the three are
        // rounded separately. For the hours, 15.59 in prints as 16 and 0.58 out as 1, yet their
        // sum of 16.17 prints as 16.
        const auto totals = [](int all, int in, int out, const char *unit) {
            return QStringList{QStringLiteral("Общая занятость: %1 %2").arg(all).arg(QString::fromUtf8(unit)),
                               QStringLiteral("из них"),
                               QStringLiteral("   входящих: %1 %2").arg(in).arg(QString::fromUtf8(unit)),
                               QStringLiteral("   исходящих: %1 %2").arg(out).arg(QString::fromUtf8(unit))};
        };
        // Minutes of the hours averaged over the period's 6 days: in 1.08 + 4.16 + 10.35 + NULL,
        // out 0.28 + 0 + 0.17 + 0.13; of the days: in 5 + 24.96 + 1.5 + NULL + 62.08,
        // out 1.67 + 0 + NULL + 0.75 + 1.02. Calls: 4 in, 4 out.
        const QStringList hours = totals(16, 16, 1, "мин."), days = totals(97, 94, 3, "мин."),
                          calls = totals(8, 4, 4, "зв.");
        for (Route r : oracle) {
            QTest::addRow("%s: hours, durations", routeName(r)) << r << 0 << false << hours;
            QTest::addRow("%s: hours, calls", routeName(r)) << r << 0 << true << calls;
            QTest::addRow("%s: days, durations", routeName(r)) << r << 1 << false << days;
            QTest::addRow("%s: days, calls", routeName(r)) << r << 1 << true << calls;
        }
    }

    void sameDocumentOnEveryRoute()
    {
        QFETCH(Route, route);
        QFETCH(int, kind);
        QFETCH(bool, calls);
        QFETCH(QStringList, memo5);
        // Holds the database that printOn() opens by its path, so it has to outlive both prints.
        FixtureDb fx;
        fx.addCall(QStringLiteral("2001-12-03 10:15:00"), 300, 100);
        // An outgoing duration of 0 is not counted as a call: the four outgoing calls expected are
        // those of 100, 61, 20 and 25 seconds.
        fx.addCall(QStringLiteral("2001-12-04 13:00:00"), 1497.5, 0);
        fx.addCall(QStringLiteral("2001-12-07 09:00:00"), 3725, 61);
        // Wednesday 10:30 without an outgoing duration; Thursday at 15 without incoming ones.
        const QVariant null;
        fx.addCall(QStringLiteral("2001-12-05 10:30:00"), 90, null);
        fx.addCall(QStringLiteral("2001-12-06 15:00:00"), null, 20);
        fx.addCall(QStringLiteral("2001-12-06 15:20:00"), null, 25);

        ReportChoices c;
        c.kind = ReportChoices::Kind(kind);
        c.callCount = calls;
        c.endOfDay = true;
        c.firstDay = DayNumber::fromDate(QDate(2001, 12, 3));
        c.lastDay = DayNumber::fromDate(QDate(2001, 12, 9));
        // Index 6 is Sunday. It takes 9 December out of the week and leaves the 6 days over which
        // the hours are averaged.
        c.excluded[6] = true;
        c.companyKey = qlonglong(1);
        // Worked out from the dates and the excluded days, so these must be set first.
        c.dayCount = DayCounter::compute(c.firstDay, c.lastDay, c.excluded).text;
        // Built once, so both connections run the same SQL with the same binds.
        const Statement st = StatementBuilder::build(c);

        struct Printed
        {
            PreparedDocument doc;
            // True when some row has NULL in its second column, the incoming figure.
            bool nullIn = false;
        };
        // Runs the statement on one route and prints its result. If the route or the query does
        // not open, the reason is logged and the document stays without pages, which the checks
        // after the two calls turn into a failure.
        const auto printOn = [&](Route r, const QString &connection) {
            Printed out;
            QString why;
            if (!openRoute(r, fx.path(), connection, &why)) {
                qWarning("%s", qPrintable(why));
                return out;
            }
            {
                // The inner block destroys the reports and the query before closeRoute(), as a Qt
                // database connection must not be removed while a query still uses it.
                ResultQuery q;
                q.setConnectionName(connection);
                q.setSql(st.text());
                q.setBinds(st.binds);
                DbError e;
                if (q.open(&e)) {
                    for (int i = 0; i < q.rowCount(); ++i)
                        out.nullIn = out.nullIn || q.value(i, 1).isNull();
                    // These reports read from q, where m_reports reads from m_rows, so the test
                    // leaves the shared rows alone.
                    PrintReports reports(&q);
                    Report &rep = reports.choose(kind);
                    PrintReports::setVariables(rep, PageTitle{QString(), QString(), QDate(2001, 12, 3),
                                                              QDate(2001, 12, 9), calls});
                    ReportError re;
                    if (!rep.prepare(&out.doc, &re))
                        qWarning("prepare: %s", qPrintable(re.text()));
                } else {
                    qWarning("%s", qPrintable(e.text()));
                }
            }
            closeRoute(connection);
            return out;
        };
        // The two prints use different connection names, as a Qt connection added under a name
        // already in use replaces the earlier one.
        const Printed expected = printOn(Route::Sqlite, QStringLiteral("print-sqlite"));
        const Printed actual = printOn(route, QStringLiteral("print-route"));
        QVERIFY(!expected.doc.pages.isEmpty());
        // Summed durations are NULL for the hour and the day without incoming ones, while counted
        // calls give a figure there. This makes sure that the data really holds the NULL the test
        // is about, on both routes.
        QCOMPARE(expected.nullIn, !calls);
        QCOMPARE(actual.nullIn, !calls);
        // Not the empty totals of a result without rows.
        QVERIFY2(!textOf(expected.doc, "Memo5").first().contains(QLatin1String(":  ")),
                 qPrintable(textOf(expected.doc, "Memo5").first()));
        // The reference itself is held against fixed totals, so an error shared by both routes
        // does not pass as agreement.
        QCOMPARE(textOf(expected.doc, "Memo5"), memo5);
        QCOMPARE(allTexts(actual.doc), allTexts(expected.doc));
        const PreparedChart *ce = chartOf(expected.doc), *ca = chartOf(actual.doc);
        QVERIFY(ce && ca);
        QCOMPARE(ca->chart.series, ce->chart.series);
        QCOMPARE(ca->chart.series.at(1).size(), ce->chart.series.at(1).size());
    }

    // The line under the title stays one line of the page on every template: a company name
    // too long for it is shortened with "…", the rest of the line kept whole. The name prints
    // as it is written, brackets and all.
    void identificationLine_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("company");
        QTest::addColumn<bool>("shortened");
        const QString lengthy = QStringLiteral("Межрегиональное открытое акционерное общество «Связьтелекоминвест» "
                                               "Северо-Западного федерального округа");
        QTest::newRow("hours, a short name") << 0 << "ООО «Связь» [atUNIT]" << false;
        QTest::newRow("hours, a long name") << 0 << lengthy << true;
        // The landscape page has room for more of the name, not all of it.
        QTest::newRow("days, a long name") << 1 << lengthy + QStringLiteral(" и Калининградской области") << true;
        QTest::newRow("traffic, a short name") << int(PrintReports::Traffic) << "ООО «Связь» [atUNIT]" << false;
        QTest::newRow("traffic, a long name") << int(PrintReports::Traffic) << lengthy << true;
    }
    // Takes the printed line apart from its end. The tail with the excluded days, the mode and the
    // time must be whole; what stands before it is the label and the company name, complete or cut
    // with "…".
    void identificationLine()
    {
        QFETCH(int, kind);
        QFETCH(QString, company);
        QFETCH(bool, shortened);
        ReportChoices c;
        c.firstDay = DayNumber::fromDate(QDate(2001, 12, 1));
        c.lastDay = DayNumber::fromDate(QDate(2001, 12, 7));
        // Indexes 5 and 6 are Saturday and Sunday, which the line names as "сб, вс".
        c.excluded[5] = c.excluded[6] = true;
        // The 59 seconds show that the time is cut to the minute: 10:15 is expected, not 10:16.
        const QDateTime made(QDate(2026, 12, 21), QTime(10, 15, 59));
        PreparedDocument doc;
        ReportError e;
        // The traffic report is prepared by a static function from a result of its own type, so
        // this branch uses neither m_rows nor m_reports. An empty result will do, because the line
        // checked comes from the choices, the company and the time.
        if (kind == PrintReports::Traffic) {
            TrafficResult none;
            QVERIFY2(PrintReports::prepareTraffic(c, none, nullptr, 0, company, made, &doc, &e), qPrintable(e.text()));
        } else {
            if (kind == 0)
                m_rows.setRows({"HON", "I", "O"}, Rows{{10LL, 1.0, 2.0}});
            else
                m_rows.setRows({"cdate", "I", "O"}, Rows{{QDate(2001, 12, 3), 1.0, 2.0}});
            Report &r = m_reports->choose(kind);
            // PageTitle::of() builds the title from the choices, the company and the time, which
            // the title put together in print() does not carry.
            PrintReports::setVariables(r, PageTitle::of(c, company, made));
            QVERIFY2(r.prepare(&doc, &e), qPrintable(e.text()));
        }
        const QString mode = kind == PrintReports::Traffic ? QStringLiteral("Нагрузка, Эрл")
                                                           : QStringLiteral("Длительность, мин");
        const QString tail = QStringLiteral(" · Без: сб, вс · %1 · Сформирован 21.12.2026 10:15").arg(mode);
        const QStringList line = textOf(doc, QStringLiteral("Ident"));
        // One entry means that the text was not wrapped onto a second line.
        QCOMPARE(line.size(), 1);
        QVERIFY2(line.first().endsWith(tail), qPrintable(line.first()));
        const QString name = line.first().chopped(tail.size());
        QVERIFY2(name.startsWith(QStringLiteral("Компания: ")), qPrintable(line.first()));
        if (!shortened) {
            QCOMPARE(name, QStringLiteral("Компания: ") + company);
        } else {
            QVERIFY2(name.endsWith(QStringLiteral("…")), qPrintable(name));
            // The label "Компания: " is 10 characters long and the "…" is one. What remains must
            // be a beginning of the real name, and longer than 10 characters, so that a name cut
            // down to almost nothing fails.
            const QString start = name.mid(10).chopped(1);
            QVERIFY2(start.size() > 10 && company.startsWith(start), qPrintable(start));
        }
        // Within its object on the page.
        for (const PreparedItem &i : doc.pages.first().items) {
            // Measured with the font of the printed item itself, so the check follows the template
            // if its font or width changes.
            if (const auto *t = std::get_if<PreparedText>(&i); t && t->object == QLatin1String("Ident"))
                QVERIFY2(TextLayout::Metrics(t->font).width(t->text) <= t->rect.width(), qPrintable(t->text));
        }
    }

    void pdfDocuments_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("pageSize");
        QTest::newRow("hour-of-day portrait") << 0 << "595 x 842 pts (A4)";
        // pdfinfo gives the width first, so a landscape sheet shows the two numbers of A4 swapped.
        QTest::newRow("day-by-day landscape") << 1 << "842 x 595 pts (A4)";
    }

    void pdfDocuments()
    {
        QFETCH(int, kind);
        QFETCH(QString, pageSize);
        // Skipped here and not in initTestCase(), so the tests that need no tools still run.
        if (QStandardPaths::findExecutable("pdfinfo").isEmpty() || QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("poppler-utils are not installed");
        // The two rows mix whole and fractional figures. 100.4 + 20 = 120.4 prints as 120, 50 +
        // 9.7 = 59.7 as 60, and the total of 180.1 as 180.
        if (kind == 0)
            m_rows.setRows({"HON", "I", "O"}, Rows{{10LL, 100.4, 50LL}, {11LL, 20LL, 9.7}});
        else
            m_rows.setRows({"cdate", "I", "O"}, Rows{{QDate(2001, 12, 1), 100.4, 50LL}, {QDate(2001, 12, 2), 20LL, 9.7}});
        const PreparedDocument doc = print(kind, QDate(2001, 12, 1), QDate(2001, 12, 2), false, "74951234567", "12");
        QTemporaryDir dir;
        const QString file = dir.path() + QStringLiteral("/r.pdf");
        QString why;
        QVERIFY2(writePdf(doc, file, &why), qPrintable(why));
        const QString info = run("pdfinfo", {file});
        QVERIFY2(info.contains(pageSize), qPrintable(info));
        // The title is the report's first line as the page prints it.
        QVERIFY2(info.contains(QRegularExpression(
                     QStringLiteral("Title:\\s+Занятость линии за период c 01\\.12\\.2001 по 02\\.12\\.2001\\n"))),
                 qPrintable(info));
        // Anchored at the line end, so that a count such as 10 or 12 does not pass for 1.
        QVERIFY2(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")).match(info).hasMatch(), qPrintable(info));
        // With -layout the words of a printed line stay together, so whole phrases can be searched
        // for; the "-" sends the text to standard output, where run() reads it.
        const QString text = run("pdftotext", {"-layout", file, "-"});
        for (const char *s : {"Занятость линии за период c", "01.12.2001", "02.12.2001",
                              "по тел. номеру: 74951234567, по TRUNK'у: 12", "Общая занятость: 180 мин.",
                              "входящих: 120 мин.", "исходящих: 60 мин."})
            QVERIFY2(text.contains(QString::fromUtf8(s)), s);
    }
};

QTEST_MAIN(tst_PrintReports)
#include "tst_printreports.moc"
