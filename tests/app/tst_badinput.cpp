// SPDX-License-Identifier: GPL-3.0-or-later
// Bad operator input, as typed into the window and given to the headless command: every
// case ends in a correct result or an error that names the field, the statement text
// never carries the input, and the next report still works.
#include "app/window/DateEdit.h"
#include "app/window/TForm1.h"
#include "data/Connector.h"
#include "data/ErrorDisplay.h"
#include "data/TDMC.h"
#include "report/Clock.h"
#include "report/gui/ResultChart.h"

#include "../common/FixtureDb.h"
#include "../common/TestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

namespace {

enum Field { Trunk, Route, Calling, Called, Company, DateFrom, DateTo };

const QString From = QStringLiteral("01.12.2001");
const QString To = QStringLiteral("07.12.2001");
const QString Holding1 = QStringLiteral("ООО «Связь»");

} // namespace

class tst_BadInput : public QObject
{
    Q_OBJECT

    FixtureDb m_fx;
    QString m_ini;
    RecordingErrors m_errors;
    std::unique_ptr<TDMC> m_dmc;
    std::unique_ptr<TForm1> m_form;

    // The window's choices for the reference report: holding 1, the first week of
    // December 2001, hour-of-day, durations, no filters.
    void resetWindow()
    {
        TForm1 *f = m_form.get();
        f->DateEditAt->setText(From);
        f->DateEditTo->setText(To);
        f->cbTr_Num->setEditText(QString());
        f->cbRt_Num->setEditText(QString());
        f->cbNumber->setText(QString());
        f->cbNumberTo->setText(QString());
        f->ID_Comp->setEditText(Holding1);
    }

    void setField(Field field, const QString &value)
    {
        TForm1 *f = m_form.get();
        switch (field) {
        case Trunk: f->cbTr_Num->setEditText(value); break;
        case Route: f->cbRt_Num->setEditText(value); break;
        case Calling: f->cbNumber->setText(value); break;
        case Called: f->cbNumberTo->setText(value); break;
        case Company: f->ID_Comp->setEditText(value); break;
        case DateFrom: f->DateEditAt->setText(value); break;
        case DateTo: f->DateEditTo->setText(value); break;
        }
    }

    // A harmless value that takes the builder down the same branches.
    static QString neutral(Field field, const QString &value)
    {
        if (field == Company)
            return Holding1; // the holding is bound: the statement's text is the same
        return value.isEmpty() ? QString() : QStringLiteral("1");
    }

    static QStringList commandArgs(Field field, const QString &value)
    {
        static const char *const options[] = {"--trunk", "--route", "--calling", "--called",
                                               "--company", "--from", "--to"};
        QStringList a = {QStringLiteral("--now"), QStringLiteral("20.12.2026 10:15:30")};
        if (field != DateFrom)
            a << QStringLiteral("--from") << From;
        if (field != DateTo)
            a << QStringLiteral("--to") << To;
        a << QLatin1String(options[field]) << value;
        return a;
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        Clock::set(QDateTime(QDate(2026, 12, 20), QTime(10, 15, 30)));
        m_fx.addStandardLists();
        // Holding 1 has calls in hours 10, 0 and 23; holding 2 one call at noon.
        m_fx.addCall(QStringLiteral("2001-12-03 10:00:00"), 3725, 61);
        m_fx.addCall(QStringLiteral("2001-12-03 10:30:00"), 0, 125.5);
        m_fx.addCall(QStringLiteral("2001-12-05 00:00:00"), 90, 30, 1, 20);
        m_fx.addCall(QStringLiteral("2001-12-06 23:59:59"), 30, 0);
        m_fx.addCall(QStringLiteral("2001-12-04 12:00:00"), 500, 500, 2);
        m_ini = m_fx.writeConfig();

        m_dmc = std::make_unique<TDMC>();
        QString fatal;
        QVERIFY2(loadEmbedded(*m_dmc, m_fx.path(), &m_errors, &fatal), qPrintable(fatal));
        m_form = std::make_unique<TForm1>(m_dmc.get(), &m_errors);
        m_form->FormCreate();
        QVERIFY(m_errors.shown.isEmpty());
    }

    void cleanupTestCase()
    {
        m_form.reset();
        m_dmc.reset();
        QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).close();
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    }

    void badInput_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("value");
        // -1: an error naming errorHas; otherwise the row count of the correct result.
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("errorHas");
        // The headless command's exit status and the text its error must contain.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("commandErrorHas");

        const QString longText(100000, u'9');
        const QList<QPair<const char *, QString>> texts = {
            {"quote", QStringLiteral("'")},
            {"or-true", QStringLiteral("' OR '1'='1")},
            {"comment", QStringLiteral("--")},
            {"semicolon", QStringLiteral("1; DROP TABLE v_ats_2")},
            {"named placeholder", QStringLiteral(":name")},
            {"positional placeholder", QStringLiteral("?")},
            {"blanks", QStringLiteral("   ")},
            {"100000 digits", longText},
            {"control characters", QStringLiteral("1\x01\t\x1b[2J\x7f")},
            {"cyrillic", QStringLiteral("Связь")},
            {"other unicode", QStringLiteral("☎ 📞 ٣")},
            {"beyond 64 bits", QStringLiteral("18446744073709551616")},
            {"below 64 bits", QStringLiteral("-9223372036854775809")},
        };
        const struct { Field field; const char *name; const char *box; } numeric[] = {
            {Trunk, "trunk", "По транку"}, {Route, "route", "По роутингу"},
            {Calling, "calling", "Номер звонящего"}};
        // The command calls a number filter that is no number bad usage.
        for (const auto &n : numeric) {
            const QString box = QString::fromUtf8(n.box);
            const QString option = QStringLiteral("--%1 must be a whole number").arg(QLatin1String(n.name));
            for (const auto &t : texts)
                QTest::addRow("%s %s", n.name, t.first) << int(n.field) << t.second << -1 << box << 2 << option;
            QTest::addRow("%s negative", n.name) << int(n.field) << QStringLiteral("-5") << 0 << QString() << 0
                                                 << QString();
            QTest::addRow("%s 64-bit minimum", n.name)
                << int(n.field) << QStringLiteral("-9223372036854775808") << 0 << QString() << 0 << QString();
        }
        // The trunk of three of the four calls, with blanks and a leading zero.
        QTest::newRow("trunk 10 padded") << int(Trunk) << QStringLiteral(" 010 ") << 2 << QString() << 0 << QString();

        // The called number is bound as text: nothing matches, nothing fails.
        for (const auto &t : texts)
            QTest::addRow("called %s", t.first) << int(Called) << t.second << 0 << QString() << 0 << QString();
        QTest::newRow("called negative") << int(Called) << QStringLiteral("-5") << 0 << QString() << 0 << QString();
        QTest::newRow("called existing") << int(Called) << QStringLiteral("123") << 3 << QString() << 0 << QString();

        // A company text that names no holding: a message in the window and nothing runs; the
        // command calls it bad usage.
        for (const auto &t : texts)
            QTest::addRow("company %s", t.first) << int(Company) << t.second << -1
                                                 << QStringLiteral("Выберите компанию из списка.") << 2
                                                 << QStringLiteral("names no holding");
        QTest::newRow("company other case") << int(Company) << QStringLiteral("ооо «СВЯЗЬ»") << 3 << QString() << 0
                                            << QString();
        QTest::newRow("company 2") << int(Company) << QStringLiteral("АО Телеком") << 1 << QString() << 0 << QString();

        // A date box that holds no valid date, or a last day before the first, is named in
        // a message and nothing runs; the command calls it bad usage.
        const QList<QPair<const char *, QString>> dates = {
            {"31.02.2001", QStringLiteral("31.02.2001")}, {"29.02.2001", QStringLiteral("29.02.2001")},
            {"00.00.0000", QStringLiteral("00.00.0000")}, {"99.99.9999", QStringLiteral("99.99.9999")},
            {"empty", QString()},                          {"partial", QStringLiteral("01.12.")},
        };
        for (const auto &d : dates) {
            QTest::addRow("from %s", d.first) << int(DateFrom) << d.second << -1 << QStringLiteral("«За период с»")
                                              << 2 << QStringLiteral("--from");
            QTest::addRow("to %s", d.first) << int(DateTo) << d.second << -1 << QStringLiteral("«по»") << 2
                                            << QStringLiteral("--to");
        }
        QTest::newRow("to before from") << int(DateTo) << QStringLiteral("30.11.2001") << -1
                                        << QStringLiteral("Последний день периода (30.11.2001) раньше первого (01.12.2001)")
                                        << 2 << QStringLiteral("--to 30.11.2001 is before --from 01.12.2001");
    }

    // A control character in a holding's name or in an option's value never reaches the
    // terminal: each one is shown as U+FFFD, and a name stays on the line of its message.
    void controlCharactersNeverReachTheTerminal_data()
    {
        QTest::addColumn<QString>("name");      // a third holding's name
        QTest::addColumn<bool>("withHolding1");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("shown");     // on standard error, or standard output for status 0
        const QString fffd(QChar::ReplacementCharacter);
        const QStringList unknown = {"report", "--company", "Нет такой"};
        QTest::newRow("escape sequence") << QStringLiteral("Red\x1b[31m\x1b[2J") << true << unknown << 2
                                         << "\"Red" + fffd + "[31m" + fffd + "[2J\"";
        QTest::newRow("window title and bell")
            << QStringLiteral("\x1b]0;pwned\x07Name") << true << unknown << 2 << "\"" + fffd + "]0;pwned" + fffd + "Name\"";
        QTest::newRow("C1 CSI") << QStringLiteral("A\u009b2JB\u0085C") << true << unknown << 2
                                << "\"A" + fffd + "2JB" + fffd + "C\"";
        QTest::newRow("DEL and backspace") << QStringLiteral("ab\x7f\x08\x08xy") << true << unknown << 2
                                           << "\"ab" + fffd + fffd + fffd + "xy\"";
        QTest::newRow("line feed, return and tab") << QStringLiteral("one\ntwo\rthree\tfour") << true << unknown << 2
                                                   << "\"one" + fffd + "two" + fffd + "three" + fffd + "four\"";
        QTest::newRow("without holding 1") << QStringLiteral("X\x1b[8mhidden") << false
                                           << QStringList{"report", "--from", From, "--to", To} << 2
                                           << "\"X" + fffd + "[8mhidden\"; name one with --company";
        QTest::newRow("traffic") << QStringLiteral("T\x1b[5m") << true
                                 << QStringList{"traffic", "--company", "Нет такой"} << 2 << "\"T" + fffd + "[5m\"";
        QTest::newRow("an option's value") << QString() << true
                                           << QStringList{"report", "--from", "\x1b[2J01.12.2001"} << 2
                                           << "not \"" + fffd + "[2J01.12.2001\"";
        QTest::newRow("a bound text printed")
            << QString() << true
            << QStringList{"report", "--from", From, "--to", To, "--sql", "--called", "1\x1b[2J\n2\t3"} << 0
            << "\ncalled=1" + fffd + "[2J" + fffd + "2" + fffd + "3\n";
    }

    void controlCharactersNeverReachTheTerminal()
    {
        QFETCH(QString, name);
        QFETCH(bool, withHolding1);
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, shown);
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("names.db"));
        QVERIFY(QFile::copy(m_fx.path(), db));
        {
            QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("names"));
            c.setDatabaseName(db);
            QVERIFY(c.open());
            QSqlQuery q(c);
            if (!name.isEmpty()) {
                QVERIFY(q.prepare(QStringLiteral("INSERT INTO vedun_holding VALUES (3, ?)")));
                q.addBindValue(name);
                QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
            }
            if (!withHolding1)
                QVERIFY(q.exec(QStringLiteral("DELETE FROM vedun_holding WHERE ID = 1")));
            c.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("names"));
        const QString ini = dir.filePath(QStringLiteral("names.ini"));
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[database]\ndriver=QSQLITE\ndatabase=names.db\n");
        f.close();

        const QString command = args.takeFirst();
        const Run r = runCommand(QStringList{command, QStringLiteral("--config"), ini} + args);
        QCOMPARE(r.status, status);
        const QString &where = status == 0 ? r.out : r.err;
        QVERIFY2(where.contains(shown), qPrintable(where.left(400)));
        for (const QString *text : {&r.out, &r.err}) {
            for (const QChar ch : *text) {
                const char16_t c = ch.unicode();
                QVERIFY2(c == u'\n' || c == u'\t' || !(c < 0x20 || (c >= 0x7f && c <= 0x9f)),
                         qPrintable(QStringLiteral("U+%1 printed").arg(int(c), 4, 16, QLatin1Char('0'))));
            }
        }
        // The message is one line, then the usage where there is one.
        if (status == 2 && !name.isEmpty())
            QVERIFY2(r.err.section(QLatin1Char('\n'), 0, 0).contains(shown), qPrintable(r.err.left(400)));
    }

    void badInput()
    {
        QFETCH(int, field);
        QFETCH(QString, value);
        QFETCH(int, rows);
        QFETCH(QString, errorHas);
        QFETCH(int, status);
        QFETCH(QString, commandErrorHas);
        const Field f = Field(field);
        TForm1 *w = m_form.get();

        // The statement the same choices give with a harmless value in the field.
        resetWindow();
        QString reference;
        if (f != DateFrom && f != DateTo) {
            setField(f, neutral(f, value));
            w->Button2Click();
            reference = w->Memo->toPlainText();
            resetWindow();
        }

        m_errors.shown.clear();
        // A failed report leaves "Печать" as it was; a good one enables it.
        w->Button6->setEnabled(false);
        const QString memoBefore = w->Memo->toPlainText();
        const int rowsBefore = m_dmc->OCIQuery2->rowCount();
        setField(f, value);
        w->Button2Click();
        // Checked before anything runs: the statement and the rows stay those of before.
        const bool checkedFirst = f == DateFrom || f == DateTo || f == Company;
        if (rows < 0) {
            QCOMPARE(m_errors.shown.size(), 1);
            QVERIFY2(m_errors.shown.first().contains(errorHas), qPrintable(m_errors.shown.first().left(200)));
            QVERIFY(!w->Button6->isEnabled());
            if (checkedFirst) {
                // Nothing ran: the statement and the rows are those of before.
                QCOMPARE(w->Memo->toPlainText(), memoBefore);
                QCOMPARE(m_dmc->OCIQuery2->rowCount(), rowsBefore);
            } else {
                QVERIFY(!m_dmc->OCIQuery2->isOpen());
            }
        } else {
            QVERIFY2(m_errors.shown.isEmpty(), qPrintable(m_errors.shown.join(QLatin1Char('\n')).left(200)));
            QVERIFY(m_dmc->OCIQuery2->isOpen());
            QCOMPARE(m_dmc->OCIQuery2->rowCount(), rows);
            QVERIFY(w->Button6->isEnabled());
        }
        if (!reference.isEmpty())
            QCOMPARE(w->Memo->toPlainText(), reference);
        QVERIFY(!w->Memo->toPlainText().contains(QLatin1String("30.12.1899")));

        // The next report works.
        m_errors.shown.clear();
        resetWindow();
        w->Button2Click();
        QVERIFY(m_errors.shown.isEmpty());
        QCOMPARE(m_dmc->OCIQuery2->rowCount(), 3);
        QVERIFY(w->Button6->isEnabled());

        // The same input to the headless command.
        const Run r = runCommand(QStringList{QStringLiteral("report"), QStringLiteral("--config"), m_ini}
                                 + commandArgs(f, value));
        QCOMPARE(r.status, status);
        if (status == 0)
            QVERIFY2(r.out.contains(QStringLiteral("Всего отобрано записей: %1\n").arg(rows)), qPrintable(r.out));
        else
            QVERIFY2(r.err.contains(commandErrorHas), qPrintable(r.err.left(300)));
    }
};

QTEST_MAIN(tst_BadInput)
#include "tst_badinput.moc"
