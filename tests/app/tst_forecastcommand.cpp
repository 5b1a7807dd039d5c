// SPDX-License-Identifier: GPL-3.0-or-later
// `ats-report traffic --forecast N`: the real program on a small fixture, its figures
// worked out by hand.
#include "../common/FixtureDb.h"
#include "../common/PreparedTexts.h"
#include "../common/TestSupport.h"
#include "../common/UnixOdbc.h"

#include "print/PrintReports.h"
#include "report/DayNumber.h"
#include "report/traffic/TrafficForecast.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// Every forecast window in these tests is counted back from this fixed moment unless a row gives
// its own, so the expected months hold on whatever day the tests run. Three months back from March
// 2026 are December 2025, January and February 2026.
const QString Now = QStringLiteral("15.03.2026 10:15:30");

// The routes a separate program reaches: the embedded file and unixODBC's data source.
enum class CommandRoute { Sqlite, UnixOdbc };

} // namespace

// The macro specialises a Qt template, so it has to stand at global scope, after the unnamed
// namespace is closed.
Q_DECLARE_METATYPE(CommandRoute)

class tst_ForecastCommand : public QObject
{
    Q_OBJECT

    FixtureDb m_fx;
    // m_odbcMissing is empty when the ODBC data source was set up; otherwise it holds the reason,
    // which becomes the skip message.
    QString m_sqliteIni, m_odbcIni, m_odbcMissing;
    UnixOdbc m_odbc;

    // The subcommand and its settings file come first, the test's own arguments after them.
    QStringList forecast(const QString &ini, const QStringList &args) const
    {
        return QStringList{QStringLiteral("traffic"), QStringLiteral("--config"), ini} + args;
    }
    QStringList forecast(const QStringList &args) const { return forecast(m_sqliteIni, args); }

    // One data row for each route, so a test that takes its data from here runs the same checks
    // over both.
    static void addRoutes()
    {
        QTest::addColumn<CommandRoute>("route");
        QTest::newRow("sqlite") << CommandRoute::Sqlite;
        QTest::newRow("unixodbc") << CommandRoute::UnixOdbc;
    }
    // Reads the route from the current data row, so it works only inside a test whose _data
    // function called addRoutes(). An empty result means the route cannot be used here. The caller
    // then has to skip, because QSKIP expands to a plain return and does not fit a function that
    // returns a string.
    QString routeIni()
    {
        QFETCH(CommandRoute, route);
        if (route == CommandRoute::UnixOdbc && !m_odbcMissing.isEmpty())
            return QString();
        return route == CommandRoute::Sqlite ? m_sqliteIni : m_odbcIni;
    }

private slots:
    // Runs once before the tests, which all read this one set of calls. Adding or moving a call
    // here shifts the figures expected throughout the class.
    void initTestCase()
    {
        m_fx.addStandardLists();
        QSqlDatabase w = QSqlDatabase::database(QStringLiteral("fixture-writer"));
        // Only the start, length, company and trunk differ between calls; the rest is constant. A
        // call of 3600 seconds is one hour of load, and the hour's traffic is its hours divided by
        // the days of the month: 1 / 31 = 0.032258 E for December.
        const auto add = [&](const char *start, int seconds, qint64 company, const QVariant &trunk) {
            FixtureDb::insertCall(w, QLatin1String(start), seconds, 0, company, trunk, 100, 555, QStringLiteral("1"));
        };
        // Hours at 10:00 on trunk 10: one in December (31 days), two in January (31), three
        // in February (28); busy-hour traffic 1/31, 2/31, 3/28 E.
        add("2025-12-10 10:00:00", 3600, 1, 10);
        add("2026-01-10 10:00:00", 3600, 1, 10);
        add("2026-01-10 10:00:00", 3600, 1, 10);
        for (int k = 0; k < 3; ++k)
            add("2026-02-10 10:00:00", 3600, 1, 10);
        // 31 hours on trunk 20 at 15:00 in each month: 1 E in December and January, 31/28 E
        // in February.
        for (const char *day : {"2025-12-05 15:00:00", "2026-01-05 15:00:00", "2026-02-05 15:00:00"}) {
            // 31 calls make exactly 1 E in a month of 31 days. They start at 15:00, away from
            // trunk 10's 10:00, so the two trunks never add up in one hour and trunk 20 alone sets
            // the busy hour of all calls.
            for (int k = 0; k < 31; ++k)
                add(day, 3600, 1, 20);
        }
        // This call and the next are ten hours long, so letting either into the totals would
        // visibly add to trunk 10's load.
        add("2026-02-11 10:00:00", 36000, 2, 10); // another company
        add("2026-03-02 10:00:00", 36000, 1, 10); // the month of --now
        m_sqliteIni = m_fx.writeConfig();
        // Each line is a trunk and its number of channels. Trunk 30 has no calls in the fixture,
        // so it can reach the report only through this section.
        const QByteArray trunks = "[trunks]\n10=1\n20=2\n30=4\n";
        QFile ini(m_sqliteIni);
        // Appending keeps the database settings that writeConfig() has just put in the file.
        QVERIFY(ini.open(QIODevice::Append));
        ini.write(trunks);
        // Closing flushes the section to disk before the separate program reads the file.
        ini.close();
        // The data source points at the same fixture file, so both routes must give the same
        // figures.
        m_odbcMissing = m_odbc.setUp(m_fx.path());
        m_odbcIni = m_fx.dir() + QStringLiteral("/odbc.ini");
        QFile odbc(m_odbcIni);
        QVERIFY(odbc.open(QIODevice::WriteOnly));
        odbc.write("[database]\ndriver=QODBC\ndatabase=" + QByteArray(UnixOdbc::dsn) + "\nuser=vedun\n" + trunks);
        odbc.close();
    }

    void json_data() { addRoutes(); }
    void json()
    {
        const QString ini = routeIni();
        if (ini.isEmpty())
            QSKIP(qPrintable(m_odbcMissing));
        const Run r = runCommand(forecast(ini, {"--forecast", "3", "--now", Now, "--json"}));
        QVERIFY2(r.status == 0, qPrintable(r.err));
        const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
        // "to" is the last day counted, while "end" is the midnight after it, where the period
        // stops.
        QCOMPARE(o.value("period").toObject(),
                 (QJsonObject{{"from", "01.12.2025"}, {"to", "28.02.2026"}, {"end", "01.03.2026 00:00:00"}}));
        // No argument names a company or a loss target, so this line and the next check the
        // defaults.
        QCOMPARE(o.value("choices").toObject().value("company").toString(), QStringLiteral("ООО «Связь»"));
        QCOMPARE(o.value("loss_target").toDouble(), 0.01);
        const QJsonObject f = o.value("forecast").toObject();
        // All calls: trunk 20's hour, 1, 1, 31/28 E.
        const QJsonArray months = f.value("months").toArray();
        QCOMPARE(months.size(), 3);
        // Comparing the whole object also checks that a month carries these two keys and no
        // others.
        QCOMPARE(months.at(0).toObject(), (QJsonObject{{"month", "2025-12"}, {"busy_hour_erlangs", 1}}));
        QCOMPARE(months.at(1).toObject().value("month").toString(), QStringLiteral("2026-01"));
        // The program gives six decimals, and QCOMPARE on doubles is far stricter than that, so
        // the expected value is the rounded one and not 31 / 28.0.
        QCOMPARE(months.at(2).toObject().value("busy_hour_erlangs").toDouble(), 1.107143); // 31/28
        // Slope (31/28 − 1) / 2 = 3/56; intercept the mean 1 + 3/84 less the slope.
        QCOMPARE(f.value("slope_erlangs_per_month").toDouble(), 0.053571);
        // The intercept is the line's value in the first month, not in the month before it:
        // 1.035714 − 0.053571 = 0.982143.
        QCOMPARE(f.value("intercept_erlangs").toDouble(), 0.982143);
        const QJsonArray trunks = f.value("trunks").toArray();
        QCOMPARE(trunks.size(), 3);
        const QJsonObject t10 = trunks.at(0).toObject();
        QCOMPARE(t10.value("trunk").toInteger(), 10);
        QCOMPARE(t10.value("channels").toInt(), 1);
        QCOMPARE(t10.value("months").toArray().at(1).toObject().value("busy_hour_erlangs").toDouble(),
                 0.064516); // 2/31
        // 3/28 E on one channel loses 9.7 %.
        QCOMPARE(t10.value("exhaust_month").toString(), QStringLiteral("now"));
        const QJsonObject t20 = trunks.at(1).toObject();
        // The same slope as for all calls, since trunk 20 carries the busy hour in each of the
        // three months.
        QCOMPARE(t20.value("slope_erlangs_per_month").toDouble(), 0.053571);
        // 31/28 E on two channels loses 23 %.
        QCOMPARE(t20.value("exhaust_month").toString(), QStringLiteral("now"));
        // Trunk 30 of the settings carried nothing.
        const QJsonObject t30 = trunks.at(2).toObject();
        QCOMPARE(t30.value("trunk").toInteger(), 30);
        // A month without calls is reported as 0, not left out, so the fit still has three points.
        QCOMPARE(t30.value("months").toArray().at(2).toObject().value("busy_hour_erlangs").toDouble(), 0.0);
        QCOMPARE(t30.value("slope_erlangs_per_month").toDouble(), 0.0);
        // isNull() is false for an absent key, so the key must be there with an explicit null.
        QVERIFY(t30.value("exhaust_month").isNull());
    }

    // The months before the month of --now, whatever its day and across a year's end; the
    // other choices apply.
    void months_data()
    {
        QTest::addColumn<QString>("now");
        QTest::addColumn<QStringList>("more");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<double>("last");
        QTest::newRow("the 1st of March") << "01.03.2026 00:00:00" << QStringList() << "01.12.2025"
                                          << "28.02.2026" << 31 / 28.0;
        // November has no calls but still counts as one of the three months; the last is January,
        // 31 / 31 = 1 E.
        QTest::newRow("the 1st of February") << "01.02.2026 09:00:00" << QStringList() << "01.11.2025"
                                             << "31.01.2026" << 1.0;
        QTest::newRow("trunk 10 alone") << Now << QStringList{"--trunk", "10"} << "01.12.2025"
                                        << "28.02.2026" << 3 / 28.0;
        // Without Thursdays (the 5th of February) February's trunk-20 hour is gone.
        QTest::newRow("no Thursdays") << Now << QStringList{"--exclude", "thu"} << "01.12.2025"
                                      << "28.02.2026" << 3 / 24.0;
    }
    void months()
    {
        QFETCH(QString, now);
        QFETCH(QStringList, more);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(double, last);
        const Run r = runCommand(forecast(QStringList{"--forecast", "3", "--now", now, "--json"} + more));
        QVERIFY2(r.status == 0, qPrintable(r.err));
        const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
        QCOMPARE(o.value("period").toObject().value("from").toString(), from);
        QCOMPARE(o.value("period").toObject().value("to").toString(), to);
        const QJsonArray months = o.value("forecast").toObject().value("months").toArray();
        QCOMPARE(months.size(), 3);
        // Rounded to six decimals as in the program's output: 3 / 28 becomes 0.107143.
        QCOMPARE(months.at(2).toObject().value("busy_hour_erlangs").toDouble(), std::round(last * 1e6) / 1e6);
    }

    void texts()
    {
        const Run r = runCommand(forecast({"--forecast", "3", "--now", Now}));
        QVERIFY2(r.status == 0, qPrintable(r.err));
        // Without --json the figures come as text with a decimal comma and four places. Trunk 10
        // rises by (3/28 − 1/31) / 2 = 0.0374 E a month.
        const QStringList expected{
            QStringLiteral("Прогноз по 3 мес. (2025-12 – 2026-02), на 36 мес. вперёд, допустимые потери 1 %"),
            QStringLiteral("2025-12: нагрузка в часы наибольшей нагрузки 1,0000 Эрл"),
            QStringLiteral("2026-01: нагрузка в часы наибольшей нагрузки 1,0000 Эрл"),
            QStringLiteral("2026-02: нагрузка в часы наибольшей нагрузки 1,1071 Эрл"),
            QStringLiteral("Все звонки: рост 0,0536 Эрл в месяц, по линии тренда в первый месяц 0,9821 Эрл"),
            QStringLiteral("Транк 10: каналов 1, рост 0,0374 Эрл в месяц, линий не хватает уже сейчас"),
            QStringLiteral("Транк 20: каналов 2, рост 0,0536 Эрл в месяц, линий не хватает уже сейчас"),
            QStringLiteral("Транк 30: каналов 4, рост 0,0000 Эрл в месяц, линий хватит на 36 мес."),
            QStringLiteral("Это обслуженная нагрузка: она равна поступающей, только пока потери малы."),
        };
        // The output ends with a newline, so the split leaves one empty string at the end.
        QCOMPARE(r.out.split(QLatin1Char('\n')), expected + QStringList{QString()});
    }

    // A looser target: trunk 20's line crosses its channels within the horizon.
    void exhaustWithinTheHorizon()
    {
        // At 50 % trunk 20 (2 channels, 31/28 E, rising 3/56 a month) is within its channels
        // for now.
        const Run r = runCommand(forecast({"--forecast", "3", "--now", Now, "--json", "--loss", "50%"}));
        QVERIFY2(r.status == 0, qPrintable(r.err));
        const QJsonArray trunks =
            QJsonDocument::fromJson(r.out.toUtf8()).object().value("forecast").toObject().value("trunks").toArray();
        // The last month's loss of about 23 % is under the 50 % target, so the answer comes from
        // the trend line and not as "now". Months are counted from December 2025 as 0, which puts
        // month 33 in September 2028.
        QCOMPARE(trunks.at(1).toObject().value("trunk").toInteger(), 20);
        // B(A, 2) > 0.5 from A = 1 + √3 = 2.732 E: the line 0.982 + 0.0536·i passes it at i = 32.7,
        // month 33, 2028-09.
        QCOMPARE(trunks.at(1).toObject().value("exhaust_month").toString(), QStringLiteral("2028-09"));
    }

    void outputs()
    {
        const QString pdf = m_fx.dir() + QStringLiteral("/forecast.pdf");
        const QString xlsx = m_fx.dir() + QStringLiteral("/forecast.xlsx");
        // "--csv -" sends the table to standard output, while the other two documents go to files
        // in the same run.
        const Run r = runCommand(
            forecast({"--forecast", "3", "--now", Now, "--csv", "-", "--pdf", pdf, "--xlsx", xlsx}));
        QVERIFY2(r.status == 0, qPrintable(r.err));
        const QStringList lines = r.out.split(QStringLiteral("\r\n"));
        QCOMPARE(lines.at(0), QStringLiteral("Месяц,Нагрузка в ЧНН (Эрл),Транк 10 (Эрл),Транк 20 (Эрл),Транк 30 (Эрл)"));
        QCOMPARE(lines.at(1), QStringLiteral("2025-12,1,0.032258,1,0"));
        QCOMPARE(lines.at(4), QString());
        QCOMPARE(lines.at(5), QStringLiteral("Транк,Каналов,Рост (Эрл в месяц),Линия тренда в первый месяц (Эрл),"
                                             "Линий не хватит с"));
        // The fifth field is the exhaust month. Trunk 30 below leaves it empty, hence the comma at
        // the end of its line.
        QCOMPARE(lines.at(6).section(QLatin1Char(','), 4), QStringLiteral("now"));
        QCOMPARE(lines.at(8), QStringLiteral("30,4,0,0,"));
        QFile p(pdf);
        QVERIFY(p.open(QIODevice::ReadOnly));
        QVERIFY(p.read(5) == "%PDF-");
        QFile x(xlsx);
        QVERIFY(x.open(QIODevice::ReadOnly));
        // An xlsx file is a ZIP archive, which begins with these two letters.
        QVERIFY(x.read(2) == "PK");
    }

    // --sql: the one statement over all the months, from the day before the first.
    void sql()
    {
        const Run r = runCommand(forecast({"--forecast", "3", "--now", Now, "--sql"}));
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QVERIFY2(r.out.startsWith(QLatin1String("SELECT start_time")), qPrintable(r.out));
        // A single SELECT shows that the months are not queried one by one and that there is no
        // subquery.
        QCOMPARE(r.out.count(QLatin1String("SELECT")), 1);
        QVERIFY2(r.out.contains(QLatin1String("30.11.2025")) && r.out.contains(QLatin1String("28.02.2026")),
                 qPrintable(r.out));
    }

    // The page: the measured months, the line and a limit for each trunk with channels (six
    // at most), the trunk table with its exhaust months.
    void printedPage_data()
    {
        QTest::addColumn<int>("withChannels");
        QTest::addColumn<int>("limits");
        QTest::newRow("two trunks with channels") << 2 << 2;
        QTest::newRow("six: all drawn") << 6 << 6;
        QTest::newRow("seven: six limits drawn") << 7 << 6;
    }
    void printedPage()
    {
        QFETCH(int, withChannels);
        QFETCH(int, limits);
        TrafficForecast::Result r;
        for (int i = 0; i < 3; ++i)
            r.months << TrafficForecast::Month{QDate(2025, 12, 1).addMonths(i), 1.0 + i};
        // The points 1, 2, 3 lie exactly on a line, so the fitted series must equal the measured
        // one.
        r.fit = TrafficForecast::fit({1, 2, 3});
        // The loop runs one step past withChannels: the extra last trunk gets no channels, so it
        // has a table row but no limit on the chart.
        for (int k = 0; k <= withChannels; ++k) {
            TrafficForecast::Trunk t;
            t.trunk = 10 + k;
            if (k < withChannels)
                t.channels = 10 + k;
            t.months = r.months;
            t.fit = r.fit;
            // The three forms of the answer: a month, "now" and none. withChannels is at least 2,
            // so the last trunk is always without a month.
            t.exhaustMonth = k == 0 ? QStringLiteral("2026-04") : k == 1 ? QStringLiteral("now") : QString();
            r.trunks << t;
        }
        ReportChoices c;
        c.firstDay = DayNumber::fromDate(QDate(2025, 12, 1));
        c.lastDay = DayNumber::fromDate(QDate(2026, 2, 28));
        c.endOfDay = true;
        PreparedDocument doc;
        ReportError e;
        QVERIFY2(PrintReports::prepareForecast(c, r, QStringLiteral("ООО «Связь»"),
                                               QDateTime(QDate(2026, 3, 15), QTime(10, 15)), &doc, &e),
                 qPrintable(e.text()));
        QCOMPARE(textOf(doc, QStringLiteral("Memo1")).value(0),
                 QStringLiteral("Прогноз нагрузки по 3 мес. с 01.12.2025 по 28.02.2026"));
        QCOMPARE(textOf(doc, QStringLiteral("Ident")),
                 QStringList{"Компания: ООО «Связь» · Все дни недели · Нагрузка, Эрл · Сформирован 15.03.2026 10:15"});
        const PreparedChart *chart = chartOf(doc);
        QVERIFY(chart);
        // The first two series are the measured load and the trend line; the limits follow from
        // index 2.
        QCOMPARE(chart->chart.titles.size(), 2 + limits);
        QCOMPARE(chart->chart.titles.value(2), QStringLiteral("Транк 10: предел 10 кан."));
        QCOMPARE(chart->chart.series.value(0), (QVector<double>{1, 2, 3}));
        QCOMPARE(chart->chart.series.value(1), (QVector<double>{1, 2, 3}));
        // 10 channels carry 4.46 E at 1 % (the published table).
        const QVector<double> limit = chart->chart.series.value(2);
        QCOMPARE(limit.size(), 3);
        QCOMPARE(std::round(limit.at(2) * 100) / 100, 4.46);
        // The limit depends on the channels and the loss target, not on the month, so it is drawn
        // level.
        QCOMPARE(limit.at(0), limit.at(2));
        QCOMPARE(chart->chart.series.size(), 2 + limits);
        // The cut to six applies to the chart only: the table lists each trunk, eight rows when
        // seven have channels.
        QCOMPARE(textOf(doc, QStringLiteral("Trunk1")).size(), withChannels + 1);
        const QStringList exhaust = textOf(doc, QStringLiteral("Trunk5"));
        QCOMPARE(exhaust.value(0), QStringLiteral("2026-04"));
        QCOMPARE(exhaust.value(1), QStringLiteral("уже сейчас"));
        QCOMPARE(exhaust.value(withChannels), QStringLiteral("—"));
        // The note about the first six limits may appear only when some were left out, so both
        // outcomes are checked.
        QCOMPARE(textOf(doc, QStringLiteral("Notes")).join(QLatin1Char('\n'))
                     .contains(QStringLiteral("пределы первых 6 транков")),
                 withChannels > 6);
    }

    void badUsage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        const QString range = QStringLiteral("--forecast must be a whole number of months from 3 to 120, not ");
        QTest::newRow("2") << QStringList{"--forecast", "2"} << range + "\"2\"";
        QTest::newRow("121") << QStringList{"--forecast", "121"} << range + "\"121\"";
        QTest::newRow("a word") << QStringList{"--forecast", "many"} << range + "\"many\"";
        QTest::newRow("a fraction") << QStringList{"--forecast", "3.5"} << range + "\"3.5\"";
        // Number parsers commonly accept a leading plus, so this row holds the option to digits
        // alone.
        QTest::newRow("a sign") << QStringList{"--forecast", "+6"} << range + "\"+6\"";
        QTest::newRow("with --period") << QStringList{"--forecast", "3", "--period", "last-month"}
                                       << "--forecast cannot be given with --period";
        QTest::newRow("with --from") << QStringList{"--forecast", "3", "--from", "01.01.2026"}
                                     << "--forecast cannot be given with --from";
        QTest::newRow("with --to") << QStringList{"--forecast", "3", "--to", "01.01.2026"}
                                   << "--forecast cannot be given with --to";
        QTest::newRow("with --compare") << QStringList{"--forecast", "3", "--compare", "weeks"}
                                        << "--forecast cannot be given with --compare";
        // 120 months is within the allowed range, but ten years back from year 5 falls before year
        // 1, so the dates are refused and not the number.
        QTest::newRow("before the first year") << QStringList{"--forecast", "120", "--now", "15.03.0005 10:00:00"}
                                               << "--forecast 120 counted from 15.03.0005 goes back outside the "
                                                  "dates 01.01.0001 to 31.12.9999";
    }
    void badUsage()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const Run r = runCommand(forecast(args));
        QCOMPARE(r.status, 2);
        // The message has to be the first line of the error output, with the usage text after it.
        QVERIFY2(r.err.startsWith(QStringLiteral("ats-report traffic: ") + message + QLatin1Char('\n')), qPrintable(r.err));
        QVERIFY2(r.err.contains(QLatin1String("Usage: ats-report traffic")), qPrintable(r.err));
        // Nothing may reach standard output on a usage error, so whatever reads the report gets no
        // partial one.
        QVERIFY(r.out.isEmpty());
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included at the end.
QTEST_MAIN(tst_ForecastCommand)
#include "tst_forecastcommand.moc"
