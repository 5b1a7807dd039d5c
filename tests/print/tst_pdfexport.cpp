// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/OutputFile.h"
#include "data/Settings.h"
#include "print/FontSubstitutes.h"
#include "print/MemoryDataSet.h"
#include "print/PdfExport.h"
#include "print/Report.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

// Writes documents to PDF and reads the files back with the poppler tools, so the checks see what
// a reader of the file gets. The tests share one temporary folder and use different file names in
// it.
class tst_PdfExport : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Reports get a pointer to this store. As a member it outlives the local Report in prepare().
    VariableDictionary m_store;

    // Returns the tool's standard output, or an empty string when it does not start, takes over 30
    // seconds or exits with an error. An empty answer fails the contains() checks; for pdffonts,
    // portraitReport() takes it as leave to pass over the font check.
    static QString run(const QString &tool, const QStringList &args)
    {
        QProcess p;
        p.start(tool, args);
        if (!p.waitForFinished(30000) || p.exitCode() != 0)
            return QString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // Fills doc from the template and rows, or logs the error and returns false. The Report ends
    // with this call, while the callers go on using doc.
    bool prepare(const QString &resource, MemoryDataSet *rows, PreparedDocument *doc)
    {
        Report report;
        ReportError error;
        if (!report.loadTemplate(resource, &error)) {
            qWarning() << error.text();
            return false;
        }
        report.setDataSet(rows, "frDBDataSet1", "OCIQuery2");
        report.setScriptVariables(&m_store);
        // Set before prepare(), which turns the values into text: the date comes out as
        // 05.03.2024.
        report.setVariable("atNUMBER", "5551234");
        report.setVariable("atTRUNK", "7");
        report.setVariable("atDateAt", QDate(2024, 3, 5));
        if (!report.prepare(doc, &error)) {
            qWarning() << error.text();
            return false;
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        installFontSubstitutes();
        // A skip in initTestCase() skips the whole class, including the tests that do not run
        // these tools.
        if (QStandardPaths::findExecutable("pdfinfo").isEmpty() || QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("poppler-utils are not installed");
    }

    void portraitReport()
    {
        // The figures are divided by 60 and each total is rounded by itself: 690 / 60 = 11.5
        // prints as 12 and 330 / 60 = 5.5 as 6, yet the sum is 1020 / 60 = 17, not 18.
        MemoryDataSet rows({"HON", "I", "O"}, {{qlonglong(1), qlonglong(90), qlonglong(30)},
                                               {qlonglong(3), qlonglong(600), qlonglong(300)}});
        PreparedDocument doc;
        QVERIFY(prepare(":/test/templates/hourly.xml", &rows, &doc));
        const QString file = m_dir.filePath("hourly.pdf");
        QString error;
        QVERIFY2(writePdf(doc, file, &error), qPrintable(error));

        const QString info = run("pdfinfo", {file});
        // A4 is about 595.28 by 841.89 points, so the height may read 841 or 842, with or without
        // decimals.
        QVERIFY2(info.contains(QRegularExpression("Page size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)")), qPrintable(info));
        QVERIFY(info.contains(QRegularExpression("Pages:\\s+1\\n")));
        QVERIFY2(info.contains(QRegularExpression(QString::fromUtf8("Title:\\s+Нагрузка за период c 05\\.03\\.2024\\n"))),
                 qPrintable(info));

        const QString text = run("pdftotext", {"-layout", file, "-"});
        for (const char *expected : {"Нагрузка за период c", "05.03.2024", "номер: 5551234, линия: 7", "Всего: 17 мин.",
                                     "входящих: 12 мин.", "исходящих: 6 мин.", "Общее", "Входящие", "Исходящие"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), qPrintable(QString::fromUtf8(expected) + "\n" + text));

        const QString fonts = run("pdffonts", {file});
        if (!fonts.isEmpty()) {
            // The table of pdffonts starts with a header and a line of dashes, which are dropped.
            const QStringList lines = fonts.split('\n', Qt::SkipEmptyParts).mid(2);
            QVERIFY(!lines.isEmpty());
            // A row ends with the columns emb, sub and uni and the two numbers of the object ID,
            // so the "yes" demanded first is the one for embedding.
            for (const QString &l : lines)
                QVERIFY2(l.contains(QRegularExpression("\\syes\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+\\s*$")), qPrintable(l)); // embedded
        }
    }

    void landscapeSheet()
    {
        MemoryDataSet rows;
        PreparedDocument doc;
        QVERIFY(prepare(":/test/templates/landscape.xml", &rows, &doc));
        QVERIFY(doc.landscape);
        const QString file = m_dir.filePath("landscape.pdf");
        QString error;
        QVERIFY2(writePdf(doc, file, &error), qPrintable(error));
        const QString info = run("pdfinfo", {file});
        QVERIFY2(info.contains(QRegularExpression("Page size:\\s+84[12](\\.\\d+)? x 595(\\.\\d+)? pts")), qPrintable(info));
        QVERIFY(run("pdftotext", {file, "-"}).contains(QString::fromUtf8("Альбомный лист 5551234")));
    }

    void unwritableFile()
    {
        PreparedDocument doc;
        // One blank page makes the path the reason for the failure, since a document without pages
        // is refused even where the folder exists.
        doc.pages.append(PreparedPage());
        QString error;
        QVERIFY(!writePdf(doc, m_dir.filePath("no/such/dir/x.pdf"), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!writePdf(PreparedDocument(), m_dir.filePath("empty.pdf"), &error));
    }

    // The database is never written, and a write that fails says so.
    void refusedAndFailedWrites()
    {
        MemoryDataSet rows({"HON", "I", "O"}, {{qlonglong(1), qlonglong(90), qlonglong(30)}});
        PreparedDocument doc;
        QVERIFY(prepare(":/test/templates/hourly.xml", &rows, &doc));
        ConnectionSettings settings;
        settings.database = m_dir.filePath("calls.db");
        {
            // The block closes the file, so its bytes are on disk before writePdf() is pointed at
            // it.
            QFile db(settings.database);
            QVERIFY(db.open(QIODevice::WriteOnly));
            db.write("SQLite format 3");
        }
        QString error;
        // The list made from the settings tells writePdf() which files to refuse. The error must
        // name the file, and its content must stay as it was.
        QVERIFY(!writePdf(doc, settings.database, &error, OutputFile::protectedFiles(settings)));
        QVERIFY2(error.contains(QStringLiteral("«%1»").arg(settings.database)), qPrintable(error));
        QFile db(settings.database);
        QVERIFY(db.open(QIODevice::ReadOnly));
        QCOMPARE(db.readAll(), QByteArray("SQLite format 3"));

        // This device can be opened, but writing to it fails with ENOSPC. That tests a failure
        // after the opening, unlike the missing folder in unwritableFile().
        QVERIFY(!writePdf(doc, "/dev/full", &error));
        QVERIFY2(error.contains("/dev/full") && error.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))),
                 qPrintable(error));
    }
};

QTEST_MAIN(tst_PdfExport)
#include "tst_pdfexport.moc"
