// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/DateEdit.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>

// Drives a real DateEdit through its three ways in, code, keyboard and drop-down calendar, and
// checks text, date and day number after each. A QSignalSpy on changed() carries much of the
// weight: the signal has to come once for each real change of the text and not at all when the
// same value is set, typed or picked again. The counts within a function are cumulative, so its
// steps depend on their order. The last test checks the layout at a fixed size.
class tst_DateEdit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void dateOfText_data();
    void dateOfText();
    void changedFromCode();
    void changedWhileTyping();
    void changedFromCalendar();
    void fitsItsPlace();
};

void tst_DateEdit::initTestCase()
{
    // Set before any widget is built, so the tests do not depend on the locale of the machine they
    // run on.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

void tst_DateEdit::dateOfText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<qint64>("day");

    // Days are counted from 30.12.1899: 1 January 2001 is day 36892, and 334 days later comes
    // 37226.
    QTest::newRow("valid") << "01.12.2001" << "01.12.2001" << QDate(2001, 12, 1) << qint64(37226);
    QTest::newRow("leap day") << "29.02.2000" << "29.02.2000" << QDate(2000, 2, 29) << qint64(36585);
    // Day 0 is a real date here but also the answer for no date in the rows below; only date()
    // tells the two apart.
    QTest::newRow("epoch") << "30.12.1899" << "30.12.1899" << QDate(1899, 12, 30) << qint64(0);
    // An impossible date stays in the field as typed, and only date() and dayNumber() report that
    // there is none.
    QTest::newRow("31 February") << "31.02.2001" << "31.02.2001" << QDate() << qint64(0);
    QTest::newRow("29 February, no leap year") << "29.02.2001" << "29.02.2001" << QDate() << qint64(0);
    QTest::newRow("zeros") << "00.00.0000" << "00.00.0000" << QDate() << qint64(0);
    QTest::newRow("month 13") << "01.13.2001" << "01.13.2001" << QDate() << qint64(0);
    // The mask pads to ten characters, so two blanks stand for the missing digits of the year.
    QTest::newRow("partial") << "01.12.20" << "01.12.20  " << QDate() << qint64(0);
    // The separators remain in an empty field, so text() is not an empty string.
    QTest::newRow("empty") << "" << "  .  .    " << QDate() << qint64(0);
    QTest::newRow("letters dropped by the mask") << "ab.cd.efgh" << "  .  .    " << QDate() << qint64(0);
}

void tst_DateEdit::dateOfText()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(QDate, date);
    QFETCH(qint64, day);

    DateEdit edit;
    edit.setText(text);
    QCOMPARE(edit.text(), shown);
    QCOMPARE(edit.date(), date);
    QCOMPARE(edit.dayNumber(), day);
}

void tst_DateEdit::changedFromCode()
{
    DateEdit edit;
    QSignalSpy spy(&edit, &DateEdit::changed);

    edit.setText(QStringLiteral("01.12.2001"));
    QCOMPARE(spy.count(), 1);
    edit.setText(QStringLiteral("01.12.2001"));
    QCOMPARE(spy.count(), 1);
    // The same day given as a QDate is compared with what setText() left, so it is no change
    // either.
    edit.setDate(QDate(2001, 12, 1));
    QCOMPARE(spy.count(), 1);

    edit.setDate(QDate(2001, 12, 6));
    QCOMPARE(spy.count(), 2);
    QCOMPARE(edit.text(), QStringLiteral("06.12.2001"));

    // Erasing is a change; erasing again is not, whichever form of "empty" is given.
    edit.setText(QString());
    QCOMPARE(spy.count(), 3);
    edit.setDate(QDate());
    edit.setText(QStringLiteral("  .  .    "));
    QCOMPARE(spy.count(), 3);
}

void tst_DateEdit::changedWhileTyping()
{
    DateEdit edit;
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    auto *line = edit.findChild<QLineEdit *>();
    QVERIFY(line);
    line->setFocus();
    // The cursor must stand at the first position, as the digits typed next fill the mask from
    // there; the dots are stepped over.
    line->home(false);
    QSignalSpy spy(&edit, &DateEdit::changed);

    QTest::keyClicks(line, QStringLiteral("07122001"));
    QCOMPARE(edit.text(), QStringLiteral("07.12.2001"));
    QCOMPARE(edit.date(), QDate(2001, 12, 7));
    QCOMPARE(spy.count(), 8); // every key changed the text

    // Typing the digit a position already holds changes nothing.
    line->home(false);
    // The 0 changes nothing but moves the cursor on, so the 8 after it replaces the 7.
    QTest::keyClick(line, Qt::Key_0);
    QCOMPARE(spy.count(), 8);
    QTest::keyClick(line, Qt::Key_8);
    QCOMPARE(edit.text(), QStringLiteral("08.12.2001"));
    QCOMPARE(spy.count(), 9);
}

void tst_DateEdit::changedFromCalendar()
{
    DateEdit edit;
    edit.setDate(QDate(2001, 12, 1));
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QSignalSpy spy(&edit, &DateEdit::changed);

    auto *button = edit.findChild<QToolButton *>();
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
    auto *calendar = edit.findChild<QCalendarWidget *>();
    QVERIFY(calendar);
    QVERIFY(calendar->isVisible());
    QCOMPARE(calendar->selectedDate(), QDate(2001, 12, 1));

    // Two days on with the keyboard, then Enter picks it.
    auto *table = calendar->findChild<QTableView *>();
    QVERIFY(table);
    QTest::keyClick(table, Qt::Key_Right);
    QTest::keyClick(table, Qt::Key_Right);
    // Moving about in the calendar is not yet a choice: the signal waits for Enter.
    QCOMPARE(spy.count(), 0);
    QTest::keyClick(table, Qt::Key_Return);
    QCOMPARE(edit.text(), QStringLiteral("03.12.2001"));
    QCOMPARE(spy.count(), 1);
    QVERIFY(!calendar->isVisible());

    // Picking the day already shown is no change.
    QTest::mouseClick(button, Qt::LeftButton);
    // The pointers from the first opening are used again, so the calendar must outlive its
    // closing.
    QVERIFY(calendar->isVisible());
    QTest::keyClick(table, Qt::Key_Return);
    QCOMPARE(edit.text(), QStringLiteral("03.12.2001"));
    QCOMPARE(spy.count(), 1);

    // From the keyboard alone: Alt+Down (or F4) in the field drops the calendar down,
    // Esc closes it and leaves the date, Enter picks.
    auto *field = edit.findChild<QLineEdit *>();
    QVERIFY(field);
    QTest::keyClick(field, Qt::Key_Down, Qt::AltModifier);
    QVERIFY(calendar->isVisible());
    QTest::keyClick(table, Qt::Key_Down);
    QTest::keyClick(table, Qt::Key_Escape);
    // Polled, because the calendar may close only in a later pass of the event loop.
    QTRY_VERIFY(!calendar->isVisible());
    QCOMPARE(edit.text(), QStringLiteral("03.12.2001"));
    QTest::keyClick(field, Qt::Key_F4);
    QVERIFY(calendar->isVisible());
    // The selection left by Esc is forgotten: one week down from 03.12 gives 10.12, not 17.12.
    QTest::keyClick(table, Qt::Key_Down);
    QTest::keyClick(table, Qt::Key_Return);
    QCOMPARE(edit.text(), QStringLiteral("10.12.2001"));
    QCOMPARE(spy.count(), 2);
}

void tst_DateEdit::fitsItsPlace()
{
    // The window's font: "MS Sans Serif" 8 pt, 11 px high, or its Cyrillic substitute.
    QWidget parent;
    QFont font(QStringLiteral("Liberation Sans"));
    // A size in pixels keeps the text width independent of the screen's resolution.
    font.setPixelSize(11);
    parent.setFont(font);
    DateEdit edit(&parent);
    edit.setGeometry(94, 24, 86, 21);
    edit.setDate(QDate(2001, 12, 31));
    parent.resize(300, 100);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    // A minimum size larger than this would have stretched the widget despite setGeometry().
    QCOMPARE(edit.size(), QSize(86, 21));
    auto *line = edit.findChild<QLineEdit *>();
    auto *button = edit.findChild<QToolButton *>();
    QVERIFY(edit.rect().contains(line->geometry()));
    QVERIFY(edit.rect().contains(button->geometry()));
    // QRect::right() is the last column inside the rectangle, so the strict comparison rules out a
    // shared column.
    QVERIFY(line->geometry().right() < button->geometry().left());
    // The whole date must be readable without scrolling.
    const int textWidth = line->fontMetrics().horizontalAdvance(edit.text());
    // Six pixels must be left beside the text: a date 60 px wide needs a field of at least 66.
    QVERIFY2(textWidth + 6 <= line->width(),
             qPrintable(QStringLiteral("text %1 px, field %2 px").arg(textWidth).arg(line->width())));
}

// Widgets need the QApplication this macro creates.
QTEST_MAIN(tst_DateEdit)
#include "tst_dateedit.moc"
