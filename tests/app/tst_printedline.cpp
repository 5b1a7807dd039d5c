// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/DateEdit.h"
#include "app/window/TForm1.h"
#include "data/TDMC.h"
#include "print/PreparedDocument.h"
#include "print/preview/ReportPreviewDialog.h"
#include "report/Clock.h"

#include "../common/FixtureDb.h"
#include "../common/PreparedTexts.h"
#include "../common/TestSupport.h"
#include "../common/WindowUnderTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

// The line under the title of the window's printed pages names the report that ran: its
// company, weekdays, count and moment, whatever the boxes say when "Печать" is pressed.
class tst_PrintedLine : public QObject
{
    Q_OBJECT

    std::unique_ptr<FixtureDb> m_fx;
    // Declared between the fixture and the form, so implicit destruction runs form, data module,
    // fixture. init() and cleanupTestCase() release them in that same order by hand.
    std::unique_ptr<TDMC> m_dmc;
    std::unique_ptr<TForm1> m_form;
    RecordingErrors m_errors;

    // Replaces the box's text by real mouse and key events, so the window sees what it would see
    // from a user: focus, a select-all, a deletion, one event per letter and the loss of focus.
    static void typeInto(QComboBox *box, const QString &text)
    {
        QLineEdit *target = box->lineEdit();
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, QPoint(4, target->height() / 2));
        QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(target, Qt::Key_Backspace);
        for (const QChar ch : text) {
            // keyClick takes a plain char, which cannot carry a Cyrillic letter. Such a letter
            // goes as an unknown key whose event text holds it, and the line edit inserts that
            // text.
            if (ch.unicode() < 128)
                QTest::keyClick(target, char(ch.unicode()));
            else
                QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
        // Tab takes the focus away, which ends the editing as a user moving on to the next control
        // would.
        QTest::keyClick(target, Qt::Key_Tab);
    }

    // The document the preview of "Печать" shows.
    PreparedDocument printed()
    {
        // Stays empty if no preview comes up, and the caller's check for pages then fails.
        PreparedDocument shown;
        QTimer closer;
        // The click on Button6 does not return while the modal preview is open, so the dialog has
        // to be read and closed from inside its own event loop. The timer repeats every 20 ms
        // until that dialog is the active modal one.
        connect(&closer, &QTimer::timeout, this, [&] {
            if (auto *d = qobject_cast<ReportPreviewDialog *>(QApplication::activeModalWidget())) {
                shown = d->document();
                d->reject();
            }
        });
        closer.start(20);
        QTest::mouseClick(m_form->Button6, Qt::LeftButton);
        return shown;
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    }

    void init()
    {
        // The seconds are not printed: 09:05:30 appears as 09:05 in the expected lines.
        Clock::set(QDateTime(QDate(2001, 12, 10), QTime(9, 5, 30)));
        m_errors.shown.clear();
        // A rerun starts from nothing. The form goes before the data module, and the connection is
        // dropped before the fixture whose database it has open.
        m_form.reset();
        m_dmc.reset();
        dropDefaultConnection();
        m_fx.reset();
        m_fx = std::make_unique<FixtureDb>();
        m_fx->addStandardLists();
        m_fx->addCall(QStringLiteral("2001-12-03 10:00:00"), 3725, 61);
        m_fx->addCall(QStringLiteral("2001-12-04 12:00:00"), 500, 500, 2);
        QString why;
        QVERIFY2(showWindow(m_fx->path(), &m_errors, &m_dmc, &m_form, &why), qPrintable(why));
    }

    void cleanupTestCase()
    {
        m_form.reset();
        m_dmc.reset();
        dropDefaultConnection();
        Clock::set(QDateTime());
    }

    // The report runs on one company, weekdays and count; then every box changes, the
    // clock moves on, and the page printed still names the report that ran.
    void lineOfTheLastReport_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("company");
        QTest::addColumn<bool>("weekend");
        QTest::addColumn<bool>("calls");
        QTest::addColumn<QString>("otherCompany");
        QTest::addColumn<QString>("line");
        QTest::newRow("hours, weekend left out, durations")
            << 0 << "ООО «Связь»" << true << false << "АО Телеком"
            << "Компания: ООО «Связь» · Без: сб, вс · Длительность, мин · Сформирован 10.12.2001 09:05";
        QTest::newRow("days, every weekday, calls")
            << 1 << "АО Телеком" << false << true << "ООО «Связь»"
            << "Компания: АО Телеком · Все дни недели · Число звонков · Сформирован 10.12.2001 09:05";
    }
    void lineOfTheLastReport()
    {
        QFETCH(int, kind);
        QFETCH(QString, company);
        QFETCH(bool, weekend);
        QFETCH(bool, calls);
        QFETCH(QString, otherCompany);
        QFETCH(QString, line);
        TForm1 *f = m_form.get();
        QVERIFY(QTest::qWaitForWindowActive(f));
        f->DateEditAt->setText(QStringLiteral("03.12.2001"));
        f->DateEditTo->setText(QStringLiteral("09.12.2001"));
        QTest::mouseClick(kind == 1 ? f->TypeRepItem1 : f->TypeRepItem0, Qt::LeftButton);
        typeInto(f->ID_Comp, company);
        QCOMPARE(f->ID_Comp->currentText(), company);
        if (weekend) {
            QTest::mouseClick(f->Saturday, Qt::LeftButton);
            QTest::mouseClick(f->Sunday, Qt::LeftButton);
        }
        if (calls)
            QTest::mouseClick(f->ToCall, Qt::LeftButton);
        QTest::mouseClick(f->Button2, Qt::LeftButton);
        QVERIFY2(m_errors.shown.isEmpty(), qPrintable(m_errors.shown.join(QLatin1Char('\n'))));
        QVERIFY(f->Button6->isEnabled());

        typeInto(f->ID_Comp, otherCompany);
        QCOMPARE(f->ID_Comp->currentText(), otherCompany);
        // These clicks toggle. In the first row Sunday was already clicked, so it flips back; in
        // the second it is newly clicked. Either way the boxes no longer match the report that
        // ran.
        QTest::mouseClick(f->Monday, Qt::LeftButton);
        QTest::mouseClick(f->Sunday, Qt::LeftButton);
        QTest::mouseClick(f->ToCall, Qt::LeftButton);
        // A line made up at printing time would read 11.12.2001 17:45 instead of 10.12.2001 09:05.
        Clock::set(QDateTime(QDate(2001, 12, 11), QTime(17, 45, 0)));

        const PreparedDocument doc = printed();
        QVERIFY2(m_errors.shown.isEmpty(), qPrintable(m_errors.shown.join(QLatin1Char('\n'))));
        QVERIFY(!doc.pages.isEmpty());
        // The whole list is compared, so a second text under that name would fail as well as a
        // wrong one.
        QCOMPARE(textOf(doc, QStringLiteral("Ident")), QStringList{line});
    }
};

QTEST_MAIN(tst_PrintedLine)
#include "tst_printedline.moc"
