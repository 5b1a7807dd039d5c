// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/CsvWriter.h"
#include "data/ResultQuery.h"

#include <QDateTime>
#include <QTest>

// Checks the CSV text made from single values and from a whole result. A value passes through two
// steps: CsvWriter::value() turns it into text, then CsvWriter::field() puts quotes around it
// where the text would break the format. The whole-result test fills a ResultQuery with setRows()
// and compares the exact bytes, line ends included.
class tst_CsvWriter : public QObject
{
    Q_OBJECT
private slots:
    void values_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("field");
        QTest::newRow("null") << QVariant() << QString();
        QTest::newRow("text") << QVariant(QStringLiteral("00:04:48")) << QStringLiteral("00:04:48");
        QTest::newRow("comma") << QVariant(QStringLiteral("ООО «Связь», Москва"))
                               << QStringLiteral("\"ООО «Связь», Москва\"");
        // A quote inside a field is doubled and the field is quoted; a comma, line feed or
        // carriage return calls for the outer quotes alone.
        QTest::newRow("quote") << QVariant(QStringLiteral("a\"b")) << QStringLiteral("\"a\"\"b\"");
        QTest::newRow("line feed") << QVariant(QStringLiteral("a\nb")) << QStringLiteral("\"a\nb\"");
        QTest::newRow("carriage return") << QVariant(QStringLiteral("a\rb")) << QStringLiteral("\"a\rb\"");
        QTest::newRow("date") << QVariant(QDate(2001, 12, 3)) << QStringLiteral("03.12.2001");
        QTest::newRow("date-time") << QVariant(QDateTime(QDate(2001, 12, 3), QTime(9, 5, 7)))
                                   << QStringLiteral("03.12.2001 09:05:07");
        QTest::newRow("whole double") << QVariant(100000.0) << QStringLiteral("100000");
        QTest::newRow("negative whole double") << QVariant(-3.0) << QStringLiteral("-3");
        QTest::newRow("fraction") << QVariant(3.02) << QStringLiteral("3.02");
        // Whole doubles are written out in full only up to a limit; 1e15 is already past it and
        // takes the exponent form, while 64-bit integers keep all their digits.
        QTest::newRow("past whole range") << QVariant(1e15) << QStringLiteral("1e+15");
        QTest::newRow("64-bit") << QVariant(qlonglong(74951234567LL)) << QStringLiteral("74951234567");
        QTest::newRow("int") << QVariant(int(-7)) << QStringLiteral("-7");
    }
    void values()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, field);
        QCOMPARE(CsvWriter::field(CsvWriter::value(value)), field);
    }

    void wholeResult()
    {
        ResultQuery q;
        // The ISO dates given as text come out as dd.MM.yyyy, the null becomes an empty field
        // between two commas, and the last row ends in CRLF too.
        q.setRows({QStringLiteral("cdate"), QStringLiteral("I"), QStringLiteral("TM I")},
                  {{QStringLiteral("2001-12-03"), 3.02, QStringLiteral("00:03:01")},
                   {QStringLiteral("2001-12-04"), QVariant(), QStringLiteral("a,b")}});
        QCOMPARE(CsvWriter::write(q), QByteArray("cdate,I,TM I\r\n"
                                                 "03.12.2001,3.02,00:03:01\r\n"
                                                 "04.12.2001,,\"a,b\"\r\n"));
        // A result without rows still gives its header line.
        ResultQuery empty;
        empty.setRows({QStringLiteral("HON"), QStringLiteral("I")}, {});
        QCOMPARE(CsvWriter::write(empty), QByteArray("HON,I\r\n"));
    }
};

QTEST_GUILESS_MAIN(tst_CsvWriter)
#include "tst_csvwriter.moc"
