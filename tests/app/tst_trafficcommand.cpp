// SPDX-License-Identifier: GPL-3.0-or-later
// `ats-report traffic`: the real program on a small fixture, its figures against the
// analysis run in this process on the same rows.
#include "data/SqliteFunctions.h"
#include "data/platform/SystemError.h"
#include "report/Clock.h"
#include "report/DayNumber.h"
#include "report/ReportRun.h"
#include "report/traffic/ErlangB.h"
#include "report/traffic/TrafficOutput.h"
#include "report/traffic/TrafficRun.h"

#include "../common/DriverRoutes.h"
#include "../common/FileChecks.h"
#include "../common/FixtureDb.h"
#include "../common/SmallTmpfs.h"
#include "../common/XlsxParts.h"
#include "../common/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDriver>
#include <QStandardPaths>
#include <QtTest>

#include <cerrno>
#include <cstring>

#include <sqlite3.h>
#include <unistd.h>

namespace {

// Connection name of the embedded route in this process: opened in initTestCase, used by core()
// when no route is given, removed in cleanupTestCase. The other routes' connections take this text
// plus "-" and the route's name, written out again in core(), so the names cannot clash.
const char *const kConnection = "tst_trafficcommand";
// The same moment initTestCase gives to Clock::set. The program gets it through --now and the
// analysis here through the clock, so the two must be changed together or the sides would work
// from different times.
const QString Now = QStringLiteral("20.12.2026 10:15:30");

// The week Monday 03.12.2001 .. Sunday 09.12.2001.
QStringList week()
{
    // The tests that rebuild these choices in process write 3 and 9 December 2001 again as QDate
    // values, and the figures worked out by hand divide by the 7 days of this week. Changing the
    // dates here means changing both.
    return {QStringLiteral("--from"), QStringLiteral("03.12.2001"), QStringLiteral("--to"),
            QStringLiteral("09.12.2001"), QStringLiteral("--now"), Now};
}

// The system's own words for an error, as the program is expected to print them after a failed
// write. `e` is an errno value on POSIX and a Windows error code on Windows, which is why
// failedWrites_data picks its constants per platform. strerror's text depends on the locale, so it
// is converted from the local encoding.
QString reason(int e)
{
#ifdef Q_OS_WIN
    return SystemError::text(e);
#else
    return QString::fromLocal8Bit(std::strerror(e));
#endif
}

} // namespace

// Each test starts the program with traffic() and either compares its output with figures worked
// out by hand or has core() analyse the same rows here and compares the two. initTestCase builds
// one database and one settings file for the whole run and the tests only read them, so they do
// not depend on each other's order. A row added there changes the load figures of several tests at
// once: the summary texts, the CSV lines and the workbook cells.
class tst_TrafficCommand : public QObject
{
    Q_OBJECT

    FixtureDb m_fx;
    // Path of the settings file, set in initTestCase once the fixture has its lists and calls;
    // traffic() puts it on every command line it builds.
    QString m_ini;

    QStringList traffic(const QStringList &args) const
    {
        // The subcommand goes first and the caller's arguments last, so a test can end its list
        // with an option and append that option's value, as fullFileSystemKeepsTheOldFile does.
        return QStringList{QStringLiteral("traffic"), QStringLiteral("--config"), m_ini} + args;
    }

    QStringList m_routes; // the routes' connections opened so far

    // The analysis of the same choices in this process, through the core alone, on the
    // program's embedded route or on `route`.
    TrafficResult core(const ReportChoices &c, double loss, std::optional<Route> route = std::nullopt)
    {
        // Without a route the connection opened in initTestCase serves. With one, a connection of
        // its own is opened on first use and kept in m_routes, since jsonEqualsTheCore comes back
        // to the same route for many rows, and twice within a row that compares periods.
        QString connection = QLatin1String(kConnection);
        if (route) {
            connection = QStringLiteral("tst_trafficcommand-%1").arg(QLatin1String(routeName(*route)));
            if (!m_routes.contains(connection)) {
                QString why;
                // qFatal and not QVERIFY: the QtTest macros leave the function with a bare return,
                // which does not compile in one that returns a TrafficResult. A failure here
                // therefore ends the whole test program.
                if (!openRoute(*route, m_fx.path(), connection, &why))
                    qFatal("%s: %s", routeName(*route), qPrintable(why));
                m_routes << connection;
            }
        }
        TrafficRun::Options o;
        o.lossTarget = loss;
        // Must say the same as "10=2" in the [trunks] section written by initTestCase. The program
        // reads the channels from the settings and this side gets them here; a difference would
        // show in trunk 10's utilisation and loss. Trunk 20 has no channels on either side.
        o.channels = {{10, 2}};
        const TrafficRun::Outcome out = TrafficRun::run(connection, c, o);
        if (!out.ran)
            qFatal("core: %s", qPrintable(out.error.text()));
        return out.result;
    }

private slots:
    void initTestCase()
    {
        // Set before anything is analysed in this process; it has to be the instant in `Now`.
        Clock::set(QDateTime(QDate(2026, 12, 20), QTime(10, 15, 30)));
        m_fx.addStandardLists();
        QSqlDatabase w = QSqlDatabase::database(QStringLiteral("fixture-writer"));
        // Monday hour 10: an hour and half an hour over it on trunk 10, two at once from 10:30.
        FixtureDb::insertCall(w, QStringLiteral("2001-12-03 10:00:00"), 3600, 0, 1, 10, 100, 1, QStringLiteral("1"));
        // Overlaps the second half of the hour-long call before it. Together they are 3600 + 1800
        // = 5400 s, or 1.5 erlangs in hour 10, with a peak of 2 calls at 10:30:00 and 2 erlangs in
        // the quarter from 10:30. The Wednesday call below has its seconds in the other of the two
        // duration arguments, so both columns have to be counted.
        FixtureDb::insertCall(w, QStringLiteral("2001-12-03 10:30:00"), 1800, 0, 1, 10, 100, 1, QStringLiteral("1"));
        // Wednesday hour 14: twenty minutes on trunk 20, a record of three calls.
        FixtureDb::insertCall(w, QStringLiteral("2001-12-05 14:00:00"), 0, 1200, 1, 20, 200, 2, QStringLiteral("2"), 0,
                              3);
        // Another holding's call, and one four weeks earlier.
        FixtureDb::insertCall(w, QStringLiteral("2001-12-04 12:00:00"), 3600, 0, 2, 10, 100, 1, QStringLiteral("1"));
        // Exactly 28 days before Monday 03.12.2001, so it is outside the week itself but on the
        // first day of the period that --compare weeks looks at. Its 720 s are 0.2 erlang-hours,
        // and over 7 days 0,0286 Эрл in the hour from 09:00.
        FixtureDb::insertCall(w, QStringLiteral("2001-11-05 09:00:00"), 720, 0, 1, 10, 100, 1, QStringLiteral("1"));
        m_ini = m_fx.writeConfig();
        QFile ini(m_ini);
        QVERIFY(ini.open(QIODevice::Append));
        ini.write("[trunks]\n10=2\nx=3\n");
        // Closing flushes the buffered text to disk; the program started by the tests reads the
        // file from there.
        ini.close();

        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(kConnection));
        db.setDatabaseName(m_fx.path());
        QVERIFY(db.open());
        // The driver's handle is a QVariant that holds a sqlite3 pointer, hence the cast of
        // constData() to a pointer to that pointer and one dereference. It can be taken only after
        // open(). SQLite keeps added functions per connection, so those registered for the writer
        // or for another process do not count here.
        const QVariant handle = db.driver()->handle();
        QString error;
        QVERIFY2(SqliteFunctions::registerAll(*static_cast<sqlite3 *const *>(handle.constData()), &error),
                 qPrintable(error));
    }

    // The connections are closed while m_fx, whose database file they have open, still exists.
    void cleanupTestCase()
    {
        for (const QString &name : std::as_const(m_routes))
            closeRoute(name);
        // Passing false gets the connection without opening it again. The QSqlDatabase is a
        // temporary that is gone at the end of this statement; held in a variable it would still
        // be in use when removeDatabase runs, and Qt warns about that.
        QSqlDatabase::database(QLatin1String(kConnection), false).close();
        QSqlDatabase::removeDatabase(QLatin1String(kConnection));
    }

    // The texts of the week, worked out by hand: 5,400 s in Monday's hour 10 and 1,200 s in
    // Wednesday's hour 14, over 7 days. The busiest quarter-hours: 10:30–10:45 on Monday
    // with 2 erlangs, 14:00–14:15 on Wednesday with 1.
    void textSummary()
    {
        const Run r = runCommand(traffic(week()));
        QCOMPARE(r.status, 0);
        // The settings' [trunks] line that is no trunk (line 8) is named on standard error.
        QVERIFY2(r.err.contains(QLatin1String("[trunks]")) && r.err.trimmed().endsWith(QStringLiteral("строки: 8.")),
                 qPrintable(r.err));
        // The whole of standard output, line by line and in order. The busiest hour averages one
        // clock hour over the week: 1.5 / 7 = 0,2143. ADPH takes each day's own peak hour, so
        // Wednesday's 1/3 from hour 14 is added to Monday's 1.5 and the figure is higher. A single
        // trunk here has calls on one day only, which is why its two figures are equal.
        const QStringList expected{
            QStringLiteral("Дней в расчёте: 7"),
            QStringLiteral("Час наибольшей нагрузки: 10:00–11:00, 0,2143 Эрл"),
            QStringLiteral("Средняя дневная пиковая нагрузка (ADPH): 0,2619 Эрл"), // (1.5 + 1/3) / 7
            QStringLiteral("Средняя дневная пиковая четверть часа (ADPQH): 0,4286 Эрл"), // (2 + 1) / 7
            QStringLiteral("Высокая нагрузка (5 дней): 0,3667 Эрл"),               // (1.5 + 1/3) / 5
            QStringLiteral("Наибольшее число одновременных занятий: 2 (03.12.2001 10:30:00)"),
            QStringLiteral("Линий нужно при потерях 1 %: по часу наибольшей нагрузки 3, по ADPH 3"),
            // ADPH at 1 %: B(2; 0,2619) = 2,7 %, so 3; the high load at 7 %: B(2; 0,3667) = 4,7 %.
            QStringLiteral("Нужно линий по E.520: 3 (потери 1 % при ADPH, 7 % при высокой)"),
            // 0.2143 E on 2 channels: 10.71 % of them, B(E, 2) = 1.86 %. Offered A with
            // A·(1 − B(2, A)) = 3/14: 25·A² + 22·A − 6 = 0, A = 0,2185. Lines at 1 %: 3;
            // its high load of 1.5 / 5 = 0,3 E at 7 %: 2.
            QStringLiteral("Транк 10: час наибольшей нагрузки 10:00–11:00, 0,2143 Эрл; ADPH 0,2143 Эрл; "
                           "ADPQH 0,2857 Эрл; высокая нагрузка 0,3000 Эрл; "
                           "одновременных занятий до 2 (03.12.2001 10:30:00); каналов 2, занято в час наибольшей "
                           "нагрузки 10,71 %, потери при них 1,86 %; обслужено в ЧНН 0,2143 Эрл, поступало около "
                           "0,2185 Эрл; линий нужно при потерях 1 %: 3 (по ADPH), по E.520 3 (потери 1 % при ADPH, "
                           "7 % при высокой)"),
            // 1/3 E on Wednesday: ADPH 1/21, ADPQH 1/7, high load 1/15; 2 lines at 1 %
            // (B(1; 0,0476) = 4,5 %), 1 at 7 % (B(1; 0,0667) = 6,25 %).
            QStringLiteral("Транк 20: час наибольшей нагрузки 14:00–15:00, 0,0476 Эрл; ADPH 0,0476 Эрл; "
                           "ADPQH 0,1429 Эрл; высокая нагрузка 0,0667 Эрл; "
                           "одновременных занятий до 1 (05.12.2001 14:00:00); линий нужно при потерях 1 %: 2 "
                           "(по ADPH), по E.520 2 (потери 1 % при ADPH, 7 % при высокой)"),
            QStringLiteral("Это обслуженная нагрузка: она равна поступающей, только пока потери малы."),
            QStringLiteral("Одна запись считает здесь больше одного звонка: число одновременных занятий считает "
                           "записи, а не звонки."),
        };
        // The last text ends with a line break, so the split leaves an empty string at the end;
        // the comparison asks for exactly one.
        QCOMPARE(r.out.split(QLatin1Char('\n')), expected + QStringList{QString()});
        // Ties the line counts in the texts to the core's formula. For 0.2143 erlangs B(2) is 1.86
        // %, over the 1 % allowed, and B(3) about 0.13 %, so 3. The divisor is 3600.0 because in
        // whole numbers 5400 / 3600 would be 1 and 1200 / 3600 would be 0.
        QCOMPARE(ErlangB::linesNeeded(5400 / 3600.0 / 7, 0.01), 3);
        QCOMPARE(ErlangB::linesNeeded(1200 / 3600.0 / 7, 0.01), 2);

        // A selection without records of several calls and a comparison: the note on
        // records goes, the earlier period follows with its dates.
        const Run c = runCommand(traffic(week() + QStringList{"--trunk", "10", "--compare", "weeks", "--loss", "5%"}));
        QCOMPARE(c.status, 0);
        // Empty parts are dropped here, unlike above, so the positions below count printed texts
        // only and last() is the closing note rather than the empty piece after the final line
        // break.
        const QStringList lines = c.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(!c.out.contains(QStringLiteral("считает записи")));
        const int earlier = lines.indexOf(QStringLiteral("Для сравнения, на 4 недели раньше (05.11.2001–11.11.2001):"));
        // indexOf gives -1 when the heading is missing and 0 when it comes first; both are wrong,
        // as the chosen week's own texts must stand before the comparison.
        QVERIFY2(earlier > 0, qPrintable(c.out));
        QCOMPARE(lines.mid(earlier + 1, 2),
                 QStringList({QStringLiteral("Дней в расчёте: 7"),
                              QStringLiteral("Час наибольшей нагрузки: 09:00–10:00, 0,0286 Эрл")})); // 720 s / 7
        // With trunk 20 left out, ADPH falls to the busy hour's 0.2143 erlangs. B(1) is 17.6 % and
        // B(2) is 1.86 %, so at 5 % two lines do where 1 % needed three.
        QVERIFY(lines.contains(QStringLiteral("Линий нужно при потерях 5 %: по часу наибольшей нагрузки 2, по ADPH 2")));
        QCOMPARE(lines.last(), QStringLiteral("Это обслуженная нагрузка: она равна поступающей, только пока потери малы."));
    }

    // --json is the core's JSON of the same choices on every route, every key there, for
    // each way of choosing; the period and the choices it names.
    void jsonEqualsTheCore_data()
    {
        QTest::addColumn<Route>("route");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("compareWeeks");
        QTest::addColumn<double>("loss");
        QTest::addColumn<QString>("choices"); // company|trunk|excluded
        // addRouteRows fills the first column, the route, and the lambda streams the other four.
        // Their order must follow the addColumn calls, because QtTest matches values to columns by
        // position.
        const auto add = [](const char *name, const QStringList &args, int weeks, double loss, const QString &choices) {
            addRouteRows(name, [&](QTestData &d) { d << args << weeks << loss << choices; });
        };
        add("week", {}, 0, 0.01, QStringLiteral("ООО «Связь»||"));
        add("compare weeks", {"--compare", "weeks"}, 4, 0.01, QStringLiteral("ООО «Связь»||"));
        // A year is 52 whole weeks, 364 days, and not a calendar year, so every weekday is set
        // against the same weekday.
        add("compare year", {"--compare", "year"}, 52, 0.01, QStringLiteral("ООО «Связь»||"));
        add("loss 0.2", {"--loss", "0.2"}, 0, 0.2, QStringLiteral("ООО «Связь»||"));
        add("loss 1e-6", {"--loss", "1e-6"}, 0, 0.000001, QStringLiteral("ООО «Связь»||"));
        // The fixture's only call on trunk 20 is Wednesday's, so this row leaves no calls at all:
        // the JSON must still have every key and equal the core's when there is no load.
        add("trunk 20, Wednesday out", {"--trunk", "20", "--exclude", "wed"}, 0, 0.01,
            QStringLiteral("ООО «Связь»|20|wed"));
        add("holding 2", {"--company", "АО Телеком"}, 0, 0.01, QStringLiteral("АО Телеком||"));
    }

    void jsonEqualsTheCore()
    {
        QFETCH(Route, route);
        QFETCH(QStringList, args);
        QFETCH(int, compareWeeks);
        QFETCH(double, loss);
        QFETCH(QString, choices);
        // The command line does not name the row's route; `route` only picks the connection for
        // the analysis in this process. The program's figures are the same question put to a
        // different route.
        const Run r = runCommand(traffic(week() + args + QStringList{"--json"}));
        QCOMPARE(r.status, 0);
        QJsonParseError error;
        const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8(), &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);

        // The choices are rebuilt from the mere presence of --company and --trunk in the
        // arguments, not from their values: holding 2, or trunk 20 with Wednesday (index 2,
        // counting from Monday as 0) left out. A row with another trunk, another weekday or
        // --exclude alone needs this block extended.
        ReportChoices c;
        c.firstDay = DayNumber::fromDate(QDate(2001, 12, 3));
        c.lastDay = DayNumber::fromDate(QDate(2001, 12, 9));
        c.companyKey = qlonglong(args.contains(QStringLiteral("--company")) ? 2 : 1);
        if (args.contains(QStringLiteral("--trunk"))) {
            c.trunk = QStringLiteral("20");
            c.excluded[2] = true;
        }
        ReportRun::complete(&c);
        const TrafficResult now = core(c, loss, route);
        // Stays empty when no comparison is asked for. TrafficOutput::json then gets a null
        // pointer, and the key list further down expects no "compare" key.
        std::optional<TrafficResult> before;
        if (compareWeeks)
            before = core(TrafficRun::earlier(c, compareWeeks), loss, route);
        const QString company = choices.section(QLatin1Char('|'), 0, 0);
        // The core's JSON is parsed as well and compared as objects, so the order of keys and the
        // spacing do not matter while each value and each key does.
        const QJsonObject expected
            = QJsonDocument::fromJson(TrafficOutput::json(now, before ? &*before : nullptr, c, company)).object();
        QCOMPARE(o, expected);

        // The week to the end of its last day; the earlier period as many weeks before.
        QCOMPARE(o.value("period").toObject(),
                 (QJsonObject{{"from", "03.12.2001"}, {"to", "09.12.2001"}, {"end", "10.12.2001 00:00:00"}}));
        // 03.12.2001 less 364 days is 04.12.2000, again a Monday. The dates are written out here
        // because the comparison above takes them from the same TrafficOutput code on both sides.
        if (compareWeeks == 52)
            QCOMPARE(o.value("compare").toObject().value("period").toObject(),
                     (QJsonObject{{"from", "04.12.2000"}, {"to", "10.12.2000"}, {"end", "11.12.2000 00:00:00"}}));
        const QString trunk = choices.section(QLatin1Char('|'), 1, 1);
        const QString excluded = choices.section(QLatin1Char('|'), 2, 2);
        // No row chooses a route, a calling or a called number, so these must be there as null,
        // not left out. An unset trunk is null too, while no excluded days is an empty array.
        QCOMPARE(o.value("choices").toObject(),
                 (QJsonObject{{"company", company},
                              {"trunk", trunk.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(trunk)},
                              {"route", QJsonValue::Null},
                              {"calling", QJsonValue::Null},
                              {"called", QJsonValue::Null},
                              {"excluded", excluded.isEmpty() ? QJsonArray() : QJsonArray{excluded}}}));

        QStringList keys{"days", "hours", "busy_hour", "busy_hour_erlangs", "adph_erlangs", "adpqh_erlangs",
                         "high_load_erlangs", "normal_load_erlangs", "peak_simultaneous", "peak_at", "loss_target",
                         "lines_needed_busy_hour", "lines_needed_adph", "lines_needed_e520", "period", "choices",
                         "trunks", "records_not_calls"};
        if (compareWeeks)
            keys << QStringLiteral("compare");
        // QJsonObject::keys() comes sorted, so the expected list is sorted to match. Comparing
        // whole lists makes an extra key fail as well as a missing one.
        keys.sort();
        QCOMPARE(o.keys(), keys);
        // QCOMPARE on doubles allows a relative difference, not an absolute one, so the row with
        // 0.000001 is checked as strictly as the others.
        QCOMPARE(o.value("loss_target").toDouble(), loss);
        QCOMPARE(o.value("days").toInteger(), now.days);
        // Two empty analyses would agree with each other; this makes sure that days were really
        // counted.
        QVERIFY(o.value("days").toInteger() > 0);
        if (compareWeeks)
            QCOMPARE(o.value("compare").toObject().value("days").toInteger(), now.days);
    }

    // --csv: the hour profile, an empty line, the trunk table; to a file the texts stay on
    // standard output.
    void csvOutput()
    {
        ReportChoices c;
        c.firstDay = DayNumber::fromDate(QDate(2001, 12, 3));
        c.lastDay = DayNumber::fromDate(QDate(2001, 12, 9));
        c.companyKey = qlonglong(1);
        ReportRun::complete(&c);
        const TrafficResult now = core(c, 0.01);
        // Both tables come from the core's own writers, with one empty line between them. That
        // line is what separates the hour profile from the trunk table for a reader of the output.
        const QByteArray expected = TrafficOutput::hoursCsv(now) + "\r\n" + TrafficOutput::trunksCsv(now);

        // Raw bytes, because the line ends are part of what is compared.
        const RawRun r = runRaw(traffic(week() + QStringList{"--csv", "-"}));
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, expected);
        const QList<QByteArray> lines = r.out.split('\n');
        QCOMPARE(lines.at(11), QByteArray("10,0.214286\r"));
        QCOMPARE(lines.at(25), QByteArray("\r"));
        QVERIFY(lines.at(26).startsWith(QStringLiteral("Транк,").toUtf8()));
        // 26 pieces up to and with the empty line, then the trunk header and trunks 10 and 20,
        // then the empty piece after the last line break: 30.
        QCOMPARE(lines.size(), 26 + 3 + 1);

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("traffic.csv"));
        const Run f = runCommand(traffic(week() + QStringList{"--csv", file, "--json"}));
        QCOMPARE(f.status, 0);
        // Text in front of or behind the object would make the parse fail, so this also shows that
        // neither the summary nor the CSV got into standard output.
        QVERIFY(QJsonDocument::fromJson(f.out.toUtf8()).isObject());
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), expected);
    }

    // --csv-dialect excel-ru: the same tables with ";" and decimal commas, after a byte-order mark.
    void csvForRussianSpreadsheets()
    {
        const RawRun r = runRaw(traffic(week() + QStringList{"--csv", "-", "--csv-dialect", "excel-ru"}));
        QCOMPARE(r.status, 0);
        QVERIFY(r.out.startsWith(QStringLiteral("\uFEFFЧас;Нагрузка (Эрл)\r\n").toUtf8()));
        const QList<QByteArray> lines = r.out.split('\n');
        QCOMPARE(lines.at(11), QByteArray("10;0,214286\r"));
        QCOMPARE(lines.at(25), QByteArray("\r"));
        QVERIFY(lines.at(26).startsWith(QStringLiteral("Транк;Каналов;ЧНН;").toUtf8()));
        // Trunk 10: 2 channels, its loss at them 1,855670 % beside the utilisation of 10,7 %.
        QVERIFY2(lines.at(27).startsWith("10;2;10;0,214286;"), lines.at(27).constData());
        // 0.214286 / 2 channels is 10,714286 %, and B(2) for that load is 1,855670 %, printed
        // without its final zero. Both columns are percentages, unlike the erlangs earlier in the
        // line.
        QVERIFY2(lines.at(27).contains(";10,714286;1,85567;"), lines.at(27).constData());
        QCOMPARE(lines.size(), 26 + 3 + 1);
        // Standard output belongs to the CSV here; the summary must not be mixed into it.
        QVERIFY(!r.out.contains(QStringLiteral("Дней в расчёте").toUtf8()));
    }

    // --xlsx: the summary, the hour profile and the trunk table with numbers as numbers, the
    // choices in a sheet of their own.
    void xlsxOutput()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("traffic.xlsx"));
        const Run r = runCommand(traffic(week() + QStringList{"--xlsx", file, "--compare", "weeks", "--loss", "2%"}));
        QCOMPARE(r.status, 0);
        QVERIFY(r.out.contains(QStringLiteral("Дней в расчёте")));
        QCOMPARE(xlsxSheetNames(file), QStringList({"Сводка", "По часам", "По транкам", "Параметры"}));
        QCOMPARE(xlsxCell(file, 1, QStringLiteral("C1")).value, QStringLiteral("4 недели ранее"));
        // A cell of type "s" refers to the shared strings, that is, holds text; a cell with no
        // type holds a number. The empty types expected below therefore say that hours, erlangs
        // and trunk numbers can be calculated with.
        QCOMPARE(xlsxCell(file, 1, QStringLiteral("A2")).type, QStringLiteral("s"));
        // Row 1 is the header and hour 0 is on row 2, so hour 10 is on row 12.
        const XlsxCell hour = xlsxCell(file, 2, QStringLiteral("A12"));
        QCOMPARE(hour.type, QString());
        QCOMPARE(hour.value, QStringLiteral("10"));
        const XlsxCell erlangs = xlsxCell(file, 2, QStringLiteral("B12"));
        QCOMPARE(erlangs.type, QString());
        // The cell holds the figure rounded to six decimals, as in the CSV: 1.5 / 7 = 0.2142857…
        // would differ by more than QCOMPARE lets pass.
        QCOMPARE(erlangs.value.toDouble(), 0.214286);
        QVERIFY(xlsxBold(file, xlsxCell(file, 3, QStringLiteral("A1")).style));
        QCOMPARE(xlsxCell(file, 3, QStringLiteral("A1")).value, QStringLiteral("Транк"));
        QCOMPARE(xlsxCell(file, 3, QStringLiteral("A2")).type, QString());
        // ySplit="1" keeps the header row in view while scrolling; it is expected in each of the
        // four sheets.
        for (int sheet = 1; sheet <= 4; ++sheet)
            QVERIFY(QString::fromUtf8(xlsxPart(file, QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheet)))
                        .contains(QRegularExpression(QStringLiteral("<pane [^>]*ySplit=\"1\""))));
        QStringList parameters;
        // Reads name and value pairs from row 2 down and stops at the first row whose column A is
        // not text, so the number of parameters need not be known here.
        for (int row = 2; xlsxCell(file, 4, QStringLiteral("A%1").arg(row)).type == QLatin1String("s"); ++row)
            parameters << xlsxCell(file, 4, QStringLiteral("A%1").arg(row)).value + QStringLiteral(": ")
                    + xlsxCell(file, 4, QStringLiteral("B%1").arg(row)).value;
        QVERIFY2(parameters.contains(QStringLiteral("Период: 03.12.2001 – 09.12.2001")), qPrintable(parameters.join('|')));
        QVERIFY(parameters.contains(QStringLiteral("Допустимые потери, %: 2")));
        QVERIFY(parameters.contains(QStringLiteral("Сравнение: 4 недели ранее")));
        QVERIFY(parameters.contains(QStringLiteral("Компания: ООО «Связь»")));
        // No report kind or count mode: the traffic has neither.
        QVERIFY(!parameters.join('|').contains(QStringLiteral("Тип отчета")));
    }

    // The output is the statement and its binds for the chosen period, then the same for the
    // earlier one, with an empty line between the parts. The dates stand in the statement as
    // literals and the number as a bind, so the two statements differ in dates only and the binds
    // are equal.
    void sqlPrintsBothStatements()
    {
        const Run r = runCommand(traffic(week() + QStringList{"--sql", "--compare", "year", "--calling", "0123"}));
        QCOMPARE(r.status, 0);
        const QStringList parts = r.out.split(QStringLiteral("\n\n"));
        QCOMPARE(parts.size(), 4); // statement, binds, statement, binds
        QVERIFY(parts.at(0).startsWith(QLatin1String("SELECT start_time, inp, outp, trunk_number")));
        // The number is given as 0123 and bound as 123, its leading zero dropped; what was typed
        // must not turn up in the statement itself.
        QVERIFY(parts.at(1).split(QLatin1Char('\n')).contains(QStringLiteral("calling=123")));
        // The last part keeps the line break that ends the output; after the second part the split
        // has taken it away.
        QCOMPARE(parts.at(3), parts.at(1) + QLatin1Char('\n'));
        QVERIFY(!parts.at(0).contains(QLatin1String("0123")));
        // Rows from the day before the period count for their part in it. The second is the
        // first with the dates of 52 weeks earlier.
        QVERIFY2(parts.at(0).contains(QLatin1String("'02.12.2001'")), qPrintable(parts.at(0)));
        QString earlier = parts.at(0);
        earlier.replace(QLatin1String("'02.12.2001'"), QLatin1String("'03.12.2000'"))
            .replace(QLatin1String("'09.12.2001 23:59:59'"), QLatin1String("'10.12.2000 23:59:59'"));
        // replace() does nothing when it finds no match. Without this check a change in how dates
        // are written would go unnoticed if both statements came out with the same dates.
        QVERIFY(earlier != parts.at(0));
        QCOMPARE(parts.at(2), earlier);
    }

    // The week before Monday 10.12.2001 named: the figures of its dates, and with --compare
    // the earlier period four weeks before the named one.
    void namedPeriod()
    {
        // Does not use week(), which brings its own --from, --to and --now: a period cannot be
        // named together with --from.
        const QStringList named = {QStringLiteral("--period"), QStringLiteral("last-week"), QStringLiteral("--now"),
                                   QStringLiteral("10.12.2001 06:00:00")};
        const Run byName = runCommand(traffic(named + QStringList{"--json"}));
        const Run byDates = runCommand(traffic(week() + QStringList{"--json"}));
        QCOMPARE(byName.status, 0);
        QCOMPARE(byDates.status, 0);
        QCOMPARE(QJsonDocument::fromJson(byName.out.toUtf8()).object().value("days").toInteger(), 7);
        // The two runs have different --now values and still print the same text, so nothing in
        // the JSON may depend on the current time or on how the period was chosen.
        QCOMPARE(byName.out, byDates.out);

        const Run sql = runCommand(traffic(named + QStringList{"--sql", "--compare", "weeks"}));
        QCOMPARE(sql.status, 0);
        const QStringList parts = sql.out.split(QStringLiteral("\n\n"));
        QCOMPARE(parts.size(), 4);
        // From the day before each period's first day.
        QVERIFY2(parts.at(0).contains(QLatin1String("to_date('02.12.2001','DD.MM.YYYY') AND "
                                                    "to_date('09.12.2001 23:59:59','DD.MM.YYYY HH24:MI:SS')")),
                 qPrintable(parts.at(0)));
        QVERIFY2(parts.at(2).contains(QLatin1String("to_date('04.11.2001','DD.MM.YYYY') AND "
                                                    "to_date('11.11.2001 23:59:59','DD.MM.YYYY HH24:MI:SS')")),
                 qPrintable(parts.at(2)));
    }

    void loss_data()
    {
        QTest::addColumn<QString>("text");
        // An accepted share lies strictly between 0 and 1 once a percent sign has been applied, so
        // 0 is free to mean refused and loss() branches on it.
        QTest::addColumn<double>("share"); // 0: refused
        QTest::newRow("share") << "0.01" << 0.01;
        QTest::newRow("decimal comma") << "0,05" << 0.05;
        QTest::newRow("percent") << "1%" << 0.01;
        QTest::newRow("percent with a blank") << "0.5 %" << 0.005;
        QTest::newRow("leading point") << ".2" << 0.2;
        QTest::newRow("zero") << "0" << 0.0;
        QTest::newRow("zero percent") << "0%" << 0.0;
        QTest::newRow("one") << "1" << 0.0;
        // Not taken as 5 %: without the sign it is a share of 5, which is over 1.
        QTest::newRow("a percent without its sign") << "5" << 0.0;
        QTest::newRow("hundred percent") << "100%" << 0.0;
        QTest::newRow("negative") << "-0.01" << 0.0;
        QTest::newRow("exponent") << "1e-2" << 0.01;
        QTest::newRow("capital exponent") << "1E-3" << 0.001;
        QTest::newRow("one in a million") << "1e-6" << 0.000001;
        // The exponent is applied before the percent sign: 5 × 10^0 = 5, and 5 % is 0.05.
        QTest::newRow("exponent with a sign") << "5e+0%" << 0.05;
        QTest::newRow("exponent of a percent") << "5e-1 %" << 0.005;
        QTest::newRow("exponent, decimal comma") << "2,5e-2" << 0.025;
        QTest::newRow("exponent to one") << "1e0" << 0.0;
        QTest::newRow("exponent without digits") << "1e" << 0.0;
        QTest::newRow("exponent alone") << "e-3" << 0.0;
        QTest::newRow("negative with exponent") << "-1e-3" << 0.0;
        // In a double 1e-400 becomes zero and 1e400 has no finite value; both must be refused like
        // a typed 0 or a number over 1.
        QTest::newRow("too small for a double") << "1e-400" << 0.0;
        QTest::newRow("too large for a double") << "1e400%" << 0.0;
        QTest::newRow("nan") << "nan" << 0.0;
        QTest::newRow("inf") << "inf" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("two points") << "0.0.1" << 0.0;
        QTest::newRow("sign alone") << "%" << 0.0;
    }

    void loss()
    {
        QFETCH(QString, text);
        QFETCH(double, share);
        // The text is an argument of its own, so "-0.01" and the empty string must be taken as the
        // value of --loss, not as another option or as no value, to get the message expected
        // below.
        const Run r = runCommand(traffic(week() + QStringList{"--json", "--loss", text}));
        if (share > 0) {
            QCOMPARE(r.status, 0);
            QCOMPARE(QJsonDocument::fromJson(r.out.toUtf8()).object().value("loss_target").toDouble(), share);
        } else {
            QCOMPARE(r.status, 2);
            QCOMPARE(r.out, QString());
            QVERIFY2(r.err.contains(QStringLiteral("--loss must be a share between 0 and 1")), qPrintable(r.err));
            QVERIFY(r.err.contains(QStringLiteral("Usage: ats-report traffic")));
        }
    }

    void badUsage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("stderrHas");
        // --kind and --calls belong to the report command; here they must be refused as unknown,
        // not silently ignored.
        QTest::newRow("unknown option") << QStringList{"--colour"} << "Unknown option 'colour'";
        QTest::newRow("the report's --kind") << QStringList{"--kind", "day"} << "Unknown option 'kind'";
        QTest::newRow("the report's --calls") << QStringList{"--calls"} << "Unknown option 'calls'";
        QTest::newRow("compare month") << QStringList{"--compare", "month"} << "--compare must be weeks or year";
        QTest::newRow("compare twice") << QStringList{"--compare", "weeks", "--compare", "year"}
                                       << "--compare is given more than once";
        QTest::newRow("json twice") << QStringList{"--json", "--json"} << "--json is given more than once";
        // Standard output takes one document at a time. The rows pair up the options that can
        // write there, and the message names them in its own order: --xlsx before --csv on the
        // command line still gives "--csv - and --xlsx -".
        QTest::newRow("json and csv on standard output") << QStringList{"--json", "--csv", "-"}
                                                         << "--json and --csv - cannot both write";
        QTest::newRow("json and pdf on standard output") << QStringList{"--json", "--pdf", "-"}
                                                         << "--json and --pdf - cannot both write";
        QTest::newRow("csv and pdf on standard output") << QStringList{"--csv", "-", "--pdf", "-"}
                                                        << "cannot both write to standard output";
        QTest::newRow("json and xlsx on standard output") << QStringList{"--json", "--xlsx", "-"}
                                                          << "--json and --xlsx - cannot both write";
        QTest::newRow("xlsx and csv on standard output") << QStringList{"--xlsx", "-", "--csv", "-"}
                                                         << "--csv - and --xlsx - cannot both write";
        QTest::newRow("unknown csv dialect") << QStringList{"--csv", "x.csv", "--csv-dialect", "excel_ru"}
                                             << "--csv-dialect must be rfc or excel-ru";
        // The value as a whole must be a number; the digit it begins with is not enough.
        QTest::newRow("trunk not a number") << QStringList{"--trunk", "1; DROP TABLE v_ats_2"}
                                            << "--trunk must be a whole number";
        QTest::newRow("to before from") << QStringList{"--from", "02.12.2001", "--to", "01.12.2001"}
                                        << "--to 01.12.2001 is before --from 02.12.2001";
        QTest::newRow("positional") << QStringList{"report"} << "unexpected argument: report";
        // The name is well formed, and only a look at the holdings shows that there is none like
        // it. It still counts as bad usage, with status 2, and not as a failed run.
        QTest::newRow("company of none") << QStringList{"--company", "Нет такой"} << "names no holding";
        QTest::newRow("period with from") << QStringList{"--from", "02.12.2001", "--period", "last-week"}
                                          << "--period cannot be given with --from";
        QTest::newRow("period unknown") << QStringList{"--period", "last-week-but-one"}
                                        << "--period must be today, yesterday, this-week";
    }

    // Bad usage ends with status 2 and runs nothing.
    void badUsage()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, stderrHas);
        // week() is left out on purpose: its dates would clash with the rows that give their own
        // --from or --period, and another message would come first.
        const Run r = runCommand(traffic(args));
        QCOMPARE(r.status, 2);
        QCOMPARE(r.out, QString());
        QVERIFY2(r.err.contains(QStringLiteral("ats-report traffic: ")) && r.err.contains(stderrHas),
                 qPrintable(r.err));
    }

    void failedWrites_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("stdoutTo"); // Stdout::Kind; File is /dev/full
        QTest::addColumn<QString>("named");
        // An errno value on POSIX, a Windows error code on Windows; reason() turns it into the
        // text looked for.
        QTest::addColumn<int>("errorNumber");
        const QString out = QStringLiteral("стандартный вывод");
#ifdef Q_OS_WIN
        // A closed standard output is held by the null device opened for reading.
        const int closed = ERROR_ACCESS_DENIED;
#else
        // What a write to a descriptor that is not open returns.
        const int closed = EBADF;
        // On Linux every write to /dev/full fails with ENOSPC, which gives a full disk without
        // filling one. The rows with Stdout::File send standard output there instead of naming it
        // in an option.
        QTest::newRow("--csv /dev/full") << QStringList{"--csv", "/dev/full"} << int(Stdout::Pipe)
                                         << QStringLiteral("«/dev/full»") << ENOSPC;
        QTest::newRow("--xlsx /dev/full") << QStringList{"--xlsx", "/dev/full"} << int(Stdout::Pipe)
                                          << QStringLiteral("«/dev/full»") << ENOSPC;
        QTest::newRow("--xlsx - onto /dev/full") << QStringList{"--xlsx", "-"} << int(Stdout::File) << out << ENOSPC;
        QTest::newRow("texts onto /dev/full") << QStringList() << int(Stdout::File) << out << ENOSPC;
        QTest::newRow("--json onto /dev/full") << QStringList{"--json"} << int(Stdout::File) << out << ENOSPC;
        QTest::newRow("--csv - onto /dev/full") << QStringList{"--csv", "-"} << int(Stdout::File) << out << ENOSPC;
        QTest::newRow("--help onto /dev/full") << QStringList{"--help"} << int(Stdout::File) << out << ENOSPC;
#endif
        QTest::newRow("--json, standard output closed") << QStringList{"--json"} << int(Stdout::Closed) << out
                                                        << closed;
        // "CSV" stands for a file in the temporary directory, whose path is known only when the
        // test runs. The file can be written; it is the summary on the closed standard output that
        // fails.
        QTest::newRow("--csv file, standard output closed") << QStringList{"--csv", "CSV"} << int(Stdout::Closed)
                                                            << out << closed;
    }

    void failedWrites()
    {
        QFETCH(QStringList, args);
        QFETCH(int, stdoutTo);
        QFETCH(QString, named);
        QFETCH(int, errorNumber);
        QTemporaryDir dir;
        const QString csv = dir.filePath(QStringLiteral("out.csv"));
        // The match is case-sensitive, so the option "--csv" stays as it is and only the
        // placeholder becomes a path.
        args.replaceInStrings(QStringLiteral("CSV"), csv);
        Stdout to;
        to.kind = Stdout::Kind(stdoutTo);
        to.file = QStringLiteral("/dev/full");
        const RawRun r = runRaw(traffic(week() + args), to);
        // A failed write is status 1, apart from the 2 of bad usage, and the message must name
        // both the target and the system's reason.
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(named) && r.err.contains(reason(errorNumber)), qPrintable(r.err));
        // With standard output closed the CSV file is still whole, and holds no texts.
        if (args.contains(csv)) {
            QFile f(csv);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray text = f.readAll();
            QVERIFY(text.startsWith(QStringLiteral("Час,").toUtf8()));
            QVERIFY(text.contains(QStringLiteral("\r\n\r\nТранк,").toUtf8()));
            QVERIFY(!text.contains(QStringLiteral("Дней в расчёте").toUtf8()));
        }
    }

    // A full disk leaves the old file as it was, and no new file half made.
    void fullFileSystemKeepsTheOldFile_data()
    {
        QTest::addColumn<QStringList>("option");
        QTest::addColumn<QString>("name");
        QTest::newRow("--csv") << QStringList{"--csv"} << "traffic.csv";
        // The option that takes the file has to come last in the list, as the test appends the
        // file name to it.
        QTest::newRow("--csv excel-ru") << QStringList{"--csv-dialect", "excel-ru", "--csv"} << "traffic.csv";
        QTest::newRow("--xlsx") << QStringList{"--xlsx"} << "traffic.xlsx";
    }
    void fullFileSystemKeepsTheOldFile()
    {
        QFETCH(QStringList, option);
        QFETCH(QString, name);
        SmallTmpfs fs;
        if (!fs.unavailable().isEmpty())
            QSKIP(qPrintable(fs.unavailable()));
        const QString file = fs.path() + QLatin1Char('/') + name;
        // Written while there is still room, so that there is an old file to lose. Its checksum is
        // taken before the disk is filled.
        QCOMPARE(runRaw(traffic(week() + option + QStringList{file})).status, 0);
        const QByteArray before = checksum(file);
        QVERIFY(QFileInfo(file).size() > 0);
        QVERIFY(fs.fill());
        // --compare asks for other contents than the first run; in the workbook it adds a column.
        // A file that had been replaced after all would then not pass for the old one so easily.
        const RawRun r = runRaw(traffic(week() + QStringList{"--compare", "weeks"} + option + QStringList{file}));
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(QStringLiteral("«%1»").arg(file)) && r.err.contains(reason(ENOSPC)), qPrintable(r.err));
        QCOMPARE(checksum(file), before);
        const RawRun n = runRaw(traffic(week() + option + QStringList{fs.path() + QStringLiteral("/new.out")}));
        QCOMPARE(n.status, 1);
        // The filler and the old file are all that may be there: neither new.out nor a temporary
        // file of either failed run.
        QCOMPARE(entries(fs.path()), QStringList({QStringLiteral("filler"), name}));
    }

    // The printed traffic page is not in this build: --pdf ends with status 1 and says so,
    // and makes no file.
    // The page the window prints, from the command's figures: to a file and to standard output.
    void pdfPage()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("traffic.pdf"));
        const Run r = runCommand(traffic(week() + QStringList{"--pdf", pdf, "--compare", "weeks"}));
        QCOMPARE(r.status, 0);
        QVERIFY(r.out.contains(QStringLiteral("Час наибольшей нагрузки: 10:00–11:00")));
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.read(5), QByteArray("%PDF-"));
        // The page's words can be read back only with pdftotext. QSKIP leaves the function, so
        // what follows runs only where that tool is installed.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("poppler-utils are not installed");
        QProcess text;
        // "-layout" keeps the words in their places on the page, and the final "-" sends the text
        // to standard output, where it is read below.
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000));
        const QString page = QString::fromUtf8(text.readAllStandardOutput());
        for (const QString &shown : {QStringLiteral("03.12.2001"), QStringLiteral("10:00–11:00"),
                                     QStringLiteral("обслуженная нагрузка")})
            QVERIFY2(page.contains(shown), qPrintable(shown + QStringLiteral(" not in:\n") + page));

        const Run out = runCommand(traffic(week() + QStringList{"--pdf", "-"}));
        QCOMPARE(out.status, 0);
        // runCommand gives the output as text, which the binary parts of a PDF need not survive,
        // so only the signature at its start is compared.
        QVERIFY(out.out.startsWith(QLatin1String("%PDF-")));
    }

    // Checks that the general help names the command and that the command's own help lists its
    // options and states the rules behind the figures. The phrases are looked for in simplified()
    // text, where line breaks and runs of blanks become single spaces, so the help can be wrapped
    // differently without failing the test; rewording a rule does fail it.
    void help()
    {
        const Run a = runCommand({QStringLiteral("--help")});
        QCOMPARE(a.status, 0);
        QVERIFY(a.out.contains(QLatin1String("ats-report traffic")));
        const Run b = runCommand({QStringLiteral("traffic"), QStringLiteral("--help")});
        QCOMPARE(b.status, 0);
        QVERIFY(b.err.isEmpty());
        for (const char *option : {"--loss", "--compare", "--json", "--csv", "--pdf", "--sql", "--company"})
            QVERIFY2(b.out.contains(QLatin1String(option)), option);
        QVERIFY(!b.out.contains(QLatin1String("--kind")));
        // The rules the figures follow, and the JSON's new keys.
        for (const char *said : {"only complete clock hours count", "24 hours before the first day",
                                 "longer than 24 hours", "E.520", "at 7 %", "lines_needed_e520", "period {from, to, end}",
                                 "1e-3"})
            QVERIFY2(b.out.simplified().contains(QLatin1String(said)), said);
    }
};

// A main without a GUI application: the pages and workbooks are made by the program that the tests
// start, so no display is needed here. The .moc file is included because the class with Q_OBJECT
// is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(tst_TrafficCommand)
#include "tst_trafficcommand.moc"
