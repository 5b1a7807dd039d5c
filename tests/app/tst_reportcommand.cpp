#include "app/DateEdit.h"
#include "app/TForm1.h"
#include "data/Connector.h"
#include "data/ErrorDisplay.h"
#include "data/TDMC.h"
#include "report/Clock.h"
#include "report/gui/ResultChart.h"

#include "../common/FixtureDb.h"
#include "../common/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QtTest>

class tst_ReportCommand : public QObject
{
    Q_OBJECT

    FixtureDb m_fx;
    QString m_ini;

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        m_fx.addStandardLists();
        m_fx.addCall(QStringLiteral("2001-12-03 10:00:00"), 3725, 61);   // Monday
        m_fx.addCall(QStringLiteral("2001-12-03 10:30:00"), 0, 125.5);
        m_fx.addCall(QStringLiteral("2001-12-05 00:00:00"), 90, 30, 1, 20); // Wednesday midnight, trunk 20
        m_fx.addCall(QStringLiteral("2001-12-06 23:59:59"), 30, 0);
        m_fx.addCall(QStringLiteral("2001-12-04 12:00:00"), 500, 500, 2);   // another holding
        m_ini = m_fx.writeConfig();
    }

    // The same choices in the window and on the command line give the same texts.
    void textsEqualTheWindows_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("calls");
        QTest::addColumn<QString>("trunk");
        QTest::addColumn<bool>("excludeWednesday");
        QTest::newRow("hour durations") << 0 << false << QString() << false;
        QTest::newRow("hour calls") << 0 << true << QString() << false;
        QTest::newRow("day durations") << 1 << false << QString() << true;
        QTest::newRow("day calls trunk") << 1 << true << QStringLiteral("20") << false;
    }

    void textsEqualTheWindows()
    {
        QFETCH(int, kind);
        QFETCH(bool, calls);
        QFETCH(QString, trunk);
        QFETCH(bool, excludeWednesday);

        QStringList args = {QStringLiteral("report"), QStringLiteral("--config"), m_ini, QStringLiteral("--kind"),
                            kind ? QStringLiteral("day") : QStringLiteral("hour"), QStringLiteral("--from"),
                            QStringLiteral("01.12.2001"), QStringLiteral("--to"), QStringLiteral("07.12.2001"),
                            QStringLiteral("--now"), QStringLiteral("20.12.2026 10:15:30")};
        if (calls)
            args << QStringLiteral("--calls");
        if (!trunk.isEmpty())
            args << QStringLiteral("--trunk") << trunk;
        if (excludeWednesday)
            args << QStringLiteral("--exclude") << QStringLiteral("wed");
        const Run r = runCommand(args);
        QCOMPARE(r.status, 0);
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));

        Clock::set(QDateTime(QDate(2026, 12, 20), QTime(10, 15, 30)));
        QStringList windowTexts;
        {
            TDMC dmc;
            RecordingErrors errors;
            QString fatal;
            QVERIFY(loadEmbedded(dmc, m_fx.path(), &errors, &fatal));
            TForm1 f(&dmc, &errors);
            f.FormCreate();
            f.DateEditAt->setText(QStringLiteral("01.12.2001"));
            f.DateEditTo->setText(QStringLiteral("07.12.2001"));
            if (kind)
                f.TypeRepItem1->click();
            f.ToCall->setChecked(calls);
            f.cbTr_Num->setEditText(trunk);
            f.Wednesday->setChecked(excludeWednesday);
            f.Button2Click();
            QVERIFY(errors.shown.isEmpty());
            if (kind == 0)
                windowTexts << f.lblInfoDays->text();
            windowTexts << f.DBChart1->panelText(1) << f.lblTotalIn->text() << f.lblTotalOut->text();
        }
        QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).close();
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
        QCOMPARE(r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts), windowTexts);
    }

    void knownTexts()
    {
        const Run r = runCommand({QStringLiteral("report"), QStringLiteral("--config"), m_ini, QStringLiteral("--kind"),
                                  QStringLiteral("day"), QStringLiteral("--from"), QStringLiteral("01.12.2001"),
                                  QStringLiteral("--to"), QStringLiteral("07.12.2001")});
        QCOMPARE(r.status, 0);
        // The minute columns, two decimals each, summed: 64.08 min in, 3.61 min out; a row per day.
        QCOMPARE(r.out, QStringLiteral("Всего отобрано записей: 7\nВсего входящих: 1:4:4\nВсего исходящих: 0:3:36\n"));
    }

    void emptyResultShowsFirstCaptions()
    {
        const Run r = runCommand({QStringLiteral("report"), QStringLiteral("--config"), m_ini, QStringLiteral("--from"),
                                  QStringLiteral("01.01.2002"), QStringLiteral("--to"), QStringLiteral("02.01.2002")});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QStringLiteral("Среднее за 2 дн.\nВсего отобрано записей: 0\nВсего входящих:\nВсего исходящих:\n"));
    }

    void sqlShowsStatementAndBinds()
    {
        const Run r = runCommand({QStringLiteral("report"), QStringLiteral("--config"), m_ini, QStringLiteral("--calls"),
                                  QStringLiteral("--from"), QStringLiteral("01.12.2001"), QStringLiteral("--to"),
                                  QStringLiteral("01.12.2001"), QStringLiteral("--calling"), QStringLiteral("0123"),
                                  QStringLiteral("--company"), QStringLiteral("нет такой"), QStringLiteral("--sql")});
        QCOMPARE(r.status, 0);
        const QStringList lines = r.out.split(QLatin1Char('\n'));
        QCOMPARE(lines.first(), QStringLiteral("SELECT HON+1 HON"));
        QVERIFY(lines.contains(QStringLiteral("ORDER BY 1")));
        const int blank = lines.indexOf(QString());
        QVERIFY(blank > 0);
        QVERIFY(lines.mid(blank).contains(QStringLiteral("company=")));
        QVERIFY(lines.mid(blank).contains(QStringLiteral("calling=123")));
        QVERIFY(!r.out.left(r.out.indexOf(QLatin1String("\n\n"))).contains(QLatin1String("0123")));
    }

    void csvOutput()
    {
        const Run r = runCommand({QStringLiteral("report"), QStringLiteral("--config"), m_ini, QStringLiteral("--kind"),
                                  QStringLiteral("day"), QStringLiteral("--from"), QStringLiteral("03.12.2001"),
                                  QStringLiteral("--to"), QStringLiteral("04.12.2001"), QStringLiteral("--csv"),
                                  QStringLiteral("-")});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QStringLiteral("cdate,I,TM I,O,TM O\r\n"
                                       "03.12.2001,62.08,01:02:05,3.11,00:03:07\r\n"
                                       "04.12.2001,0,,0,\r\n"));
        QTemporaryDir dir;
        const QString file = dir.path() + QStringLiteral("/out.csv");
        const Run r2 = runCommand({QStringLiteral("report"), QStringLiteral("--config"), m_ini, QStringLiteral("--kind"),
                                   QStringLiteral("day"), QStringLiteral("--from"), QStringLiteral("03.12.2001"),
                                   QStringLiteral("--to"), QStringLiteral("04.12.2001"), QStringLiteral("--csv"), file});
        QCOMPARE(r2.status, 0);
        QCOMPARE(r2.out, QStringLiteral("Всего отобрано записей: 2\nВсего входящих: 1:2:4\nВсего исходящих: 0:3:6\n"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()), r.out);
    }

    void pdfOfBothKinds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("pageSize");
        QTest::newRow("hour") << "hour" << "595 x 842 pts (A4)";
        QTest::newRow("day") << "day" << "842 x 595 pts (A4)";
    }

    void pdfOfBothKinds()
    {
        QFETCH(QString, kind);
        QFETCH(QString, pageSize);
        if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
            QSKIP("poppler-utils are not installed");
        QTemporaryDir dir;
        const QString pdf = dir.path() + QStringLiteral("/r.pdf");
        const QString csv = dir.path() + QStringLiteral("/r.csv");
        const Run r = runCommand({QStringLiteral("report"), QStringLiteral("--config"), m_ini, QStringLiteral("--kind"),
                                  kind, QStringLiteral("--from"), QStringLiteral("01.12.2001"), QStringLiteral("--to"),
                                  QStringLiteral("07.12.2001"), QStringLiteral("--calling"), QStringLiteral("74951234567"),
                                  QStringLiteral("--trunk"), QStringLiteral("10"), QStringLiteral("--pdf"), pdf,
                                  QStringLiteral("--csv"), csv});
        QCOMPARE(r.status, 0);
        QVERIFY(r.out.contains(QStringLiteral("Всего отобрано записей:")));
        QVERIFY(QFileInfo(csv).size() > 0);
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        info.waitForFinished();
        QVERIFY(QString::fromUtf8(info.readAllStandardOutput()).contains(pageSize));
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        text.waitForFinished();
        const QString t = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(t.contains(QStringLiteral("по тел. номеру: 74951234567, по TRUNK'у: 10")), qPrintable(t));
        QVERIFY(t.contains(QLatin1String("01.12.2001")) && t.contains(QLatin1String("07.12.2001")));
    }

    void exitStatuses_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("stderrHas");
        QTest::newRow("unknown option") << QStringList{"--colour"} << 2 << "Usage";
        QTest::newRow("bad kind") << QStringList{"--kind", "week"} << 2 << "--kind";
        QTest::newRow("bad exclude") << QStringList{"--exclude", "mon,xyz"} << 2 << "--exclude";
        QTest::newRow("bad now") << QStringList{"--now", "20.12.2026"} << 2 << "--now";
        QTest::newRow("trunk not a number") << QStringList{"--trunk", "12a"} << 1 << "12a";
        QTest::newRow("settings missing") << QStringList{"--config", "/nonexistent/ats.ini"} << 1 << "ats.ini";
    }

    void exitStatuses()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, stderrHas);
        QStringList all = {QStringLiteral("report")};
        if (!args.contains(QStringLiteral("--config")))
            all << QStringLiteral("--config") << m_ini;
        const Run r = runCommand(all + args);
        QCOMPARE(r.status, status);
        QVERIFY2(r.err.contains(stderrHas), qPrintable(r.err));
    }

    void missingDatabaseEndsWithStatus1()
    {
        QTemporaryDir dir;
        const QString ini = dir.path() + QStringLiteral("/x.ini");
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[database]\ndriver=QSQLITE\ndatabase=missing.db\n");
        f.close();
        const Run r = runCommand({QStringLiteral("report"), QStringLiteral("--config"), ini});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(QLatin1String("missing.db")), qPrintable(r.err));
        QVERIFY(!QFileInfo::exists(dir.path() + QStringLiteral("/missing.db")));
    }

    void help()
    {
        const Run a = runCommand({QStringLiteral("--help")});
        QCOMPARE(a.status, 0);
        QVERIFY(a.out.contains(QLatin1String("report")));
        const Run b = runCommand({QStringLiteral("report"), QStringLiteral("--help")});
        QCOMPARE(b.status, 0);
        QVERIFY(b.out.contains(QLatin1String("--kind")));
        const Run v = runCommand({QStringLiteral("--version")});
        QCOMPARE(v.status, 0);
        QCOMPARE(v.out, QStringLiteral("ats-report " ATS_VERSION "\n"));
    }
};

QTEST_MAIN(tst_ReportCommand)
#include "tst_reportcommand.moc"
