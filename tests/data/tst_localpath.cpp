// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/LocalPath.h"

#include <QTest>

// Checks that the bytes of a file name survive being held in a QString: fromBytes() followed by
// toBytes() has to give the same bytes, also where they are not UTF-8. The table's flag says
// whether the bytes are well-formed, and from it the test works out whether kept bytes are
// expected and how the name must look in a message.
class tst_LocalPath : public QObject
{
    Q_OBJECT

private slots:
    void bytesComeBackUnchanged_data();
    void bytesComeBackUnchanged();
};

void tst_LocalPath::bytesComeBackUnchanged_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("utf8"); // well-formed UTF-8: read as Qt reads it

    QTest::newRow("ascii") << QByteArray("/tmp/report.csv") << true;
    QTest::newRow("cyrillic utf-8") << QByteArray("/tmp/\xd0\xbe\xd1\x82\xd1\x87\xd1\x91\xd1\x82.csv") << true;
    QTest::newRow("outside the BMP") << QByteArray("a\xf0\x9f\x9a\x80z") << true;
    QTest::newRow("stray 0xff") << QByteArray("bad\xff.csv") << false;
    QTest::newRow("stray 0xfe") << QByteArray("bad\xfe.csv") << false;
    QTest::newRow("koi8-r folder") << QByteArray("/tmp/\xcf\xd4\xde\xc5\xd4/ats.ini") << false;
    QTest::newRow("truncated sequence") << QByteArray("x\xd0") << false;
    QTest::newRow("overlong slash") << QByteArray("x\xc0\xafy") << false;
    QTest::newRow("encoded surrogate") << QByteArray("x\xed\xb2\x80y") << false;
    QTest::newRow("past U+10FFFF") << QByteArray("x\xf4\x90\x80\x80") << false;
    // F0 9F 9A 80 is one whole character, two surrogates in a QString; only the 80 after it is
    // kept.
    QTest::newRow("kept byte after a pair") << QByteArray("\xf0\x9f\x9a\x80\x80") << false;
    QTest::newRow("the replacement character itself") << QByteArray("a\xef\xbf\xbd") << true;
}

void tst_LocalPath::bytesComeBackUnchanged()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, utf8);
    const QString held = LocalPath::fromBytes(bytes);
    QCOMPARE(LocalPath::toBytes(held), bytes);
    QCOMPARE(LocalPath::hasKeptBytes(held), !utf8);
    if (utf8)
        QCOMPARE(held, QString::fromUtf8(bytes));
    // A message shows every name, kept bytes as U+FFFD, and never a lone surrogate.
    const QString shown = LocalPath::shown(held);
    // For "bad\xff.csv" both sides are "bad", EF BF BD, ".csv".
    QCOMPARE(shown.toUtf8(), utf8 ? bytes : QString::fromUtf8(bytes).toUtf8());
}

QTEST_APPLESS_MAIN(tst_LocalPath)
#include "tst_localpath.moc"
