// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/TableExport.h"

#include "data/ResultGridModel.h"
#include "data/ResultQuery.h"

#include "../common/RussianLocale.h"
#include "../common/XlsxParts.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <optional>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

using TableExport::Dialect;
using TableExport::Kind;
using TableExport::Table;

// QTest keeps column values by their meta type, so addColumn<Dialect> and QFETCH in csvDialects
// need this. The macro must stand outside any namespace.
Q_DECLARE_METATYPE(TableExport::Dialect)

namespace {

// A day-by-day result as the statement returns it: days, counts, minutes and durations.
ResultQuery *dayResult(QObject *parent)
{
    // The parent owns the object. The tests pass themselves as the parent, so each result lives
    // until the test object is destroyed and none is deleted by hand.
    auto *q = new ResultQuery(parent);
    // The values are chosen for their edge cases: days as ISO strings, a null among numbers, a
    // text holding both a semicolon and a tab, a text with quotes, a whole number stored as a
    // double, and an integer beyond 32 bits.
    q->setRows({QStringLiteral("CDATE"), QStringLiteral("I"), QStringLiteral("TMI"), QStringLiteral("O")},
               {{QStringLiteral("2001-12-01"), 28360.57, QStringLiteral("00:04:48"), qlonglong(1234567)},
                {QStringLiteral("2001-12-02"), QVariant(), QStringLiteral("a;b\tc"), 0.5},
                {QStringLiteral("2001-12-03"), -3.0, QStringLiteral("say \"hi\""), qlonglong(74951234567LL)}});
    return q;
}

} // namespace

// Follows one small result through the export. fromResult turns a ResultQuery into a Table with a
// kind for each column, and that table is written as tab-separated text, as CSV in two dialects,
// or as an Excel workbook. The text formats are compared whole; workbooks are saved to a temporary
// file and read back with the helpers from XlsxParts.h. Some tests change the default locale, the
// C locale or the environment, and each puts it back before it ends.
class tst_TableExport : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the other tests. It sets only Qt's default locale; the C library's decimal
    // sign is a separate setting, which workbookInTheRussianLocale changes for itself.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void kindsComeFromTheValues()
    {
        ResultQuery *q = dayResult(this);
        const Table t = TableExport::fromResult(*q);
        QCOMPARE(t.columns, QStringList({"CDATE", "I", "TMI", "O"}));
        // I's first value is a number although its second is null.
        QCOMPARE(t.kinds, QList<Kind>({Kind::Date, Kind::Number, Kind::Text, Kind::Number}));
        QCOMPARE(t.rows.size(), 3);
    }

    // The clipboard's text is the grid's text of every cell, whatever the default locale.
    void tsvHasTheGridsTexts()
    {
        ResultQuery *q = dayResult(this);
        const Table t = TableExport::fromResult(*q);
        const QString text = TableExport::tsv(t);
        // A cell holding a tab or a quote is put in quotes, and inner quotes are doubled;
        // otherwise the tab in the second row would start a new column. The null becomes an empty
        // cell, and the last row also ends with a newline.
        QCOMPARE(text, QStringLiteral("CDATE\tI\tTMI\tO\n"
                                      "01.12.2001\t28360,57\t00:04:48\t1234567\n"
                                      "02.12.2001\t\t\"a;b\tc\"\t0,5\n"
                                      "03.12.2001\t-3\t\"say \"\"hi\"\"\"\t74951234567\n"));
        const QStringList lines = text.split(QLatin1Char('\n'));
        // Splitting at plain tabs works for this line because none of its cells contains one; the
        // next line would break apart inside its quoted cell.
        QCOMPARE(lines.at(1).split(QLatin1Char('\t')).at(1), ResultGridModel::displayText(q->value(0, 1)));
        QCOMPARE(lines.at(1).split(QLatin1Char('\t')).at(0), ResultGridModel::displayText(q->value(0, 0)));

        // The comparison waits until the Russian default is back. QCOMPARE returns on failure, and
        // checking earlier could leave the C locale set for the tests that follow.
        QLocale::setDefault(QLocale::c());
        const QString inC = TableExport::tsv(t);
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        QCOMPARE(inC, text);
    }

    void selectionKeepsTheTablesOrder()
    {
        ResultQuery *q = dayResult(this);
        const Table whole = TableExport::fromResult(*q);
        // Given out of order, one cell twice, one outside the table: rows 0 and 2, columns
        // 1 and 3, with (0, 3) not chosen.
        const Table part = TableExport::selection(whole, {{2, 3}, {0, 1}, {2, 1}, {0, 1}, {7, 0}});
        // A row or column is kept once any of its cells is chosen, in the table's order. The pair
        // {7, 0} lies outside and is ignored, or else CDATE would appear here.
        QCOMPARE(part.columns, QStringList({"I", "O"}));
        QCOMPARE(part.kinds, QList<Kind>({Kind::Number, Kind::Number}));
        // Cell (0, 3) lies within the kept rows and columns but was not chosen, so it comes out
        // empty instead of showing 1234567.
        QCOMPARE(TableExport::tsv(part), QStringLiteral("I\tO\n28360,57\t\n-3\t74951234567\n"));
        // With nothing chosen there are no columns, and only the line end of the empty header is
        // left.
        QCOMPARE(TableExport::tsv(TableExport::selection(whole, {})), QStringLiteral("\n"));
    }

    void csvDialects_data()
    {
        QTest::addColumn<Dialect>("dialect");
        QTest::addColumn<QByteArray>("bytes");
        // The comma separates cells and the point marks decimals, so "x,y" is quoted while a;b
        // with its tab is not. Days keep the DD.MM.YYYY form in both dialects, lines end in CR LF,
        // and an empty line parts the two tables.
        QTest::newRow("rfc") << Dialect::Rfc
                             << QByteArray("CDATE,I,TMI,O\r\n"
                                           "01.12.2001,28360.57,00:04:48,1234567\r\n"
                                           "02.12.2001,,a;b\tc,0.5\r\n"
                                           "03.12.2001,-3,\"say \"\"hi\"\"\",74951234567\r\n"
                                           "\r\n"
                                           "N,T\r\n"
                                           "1.5,\"x,y\"\r\n");
        // Here the semicolon separates and the comma marks decimals, so the quoting is the reverse
        // of the row above: "a;b" is quoted and x,y is not. The byte order mark stands in a
        // literal of its own because a hex escape takes in all following hex digits and would
        // swallow the C, D and A of CDATE.
        QTest::newRow("excel-ru") << Dialect::ExcelRu
                                  << QByteArray("\xEF\xBB\xBF"
                                                "CDATE;I;TMI;O\r\n"
                                                "01.12.2001;28360,57;00:04:48;1234567\r\n"
                                                "02.12.2001;;\"a;b\tc\";0,5\r\n"
                                                "03.12.2001;-3;\"say \"\"hi\"\"\";74951234567\r\n"
                                                "\r\n"
                                                "N;T\r\n"
                                                "1,5;x,y\r\n");
    }
    void csvDialects()
    {
        QFETCH(Dialect, dialect);
        QFETCH(QByteArray, bytes);
        ResultQuery *q = dayResult(this);
        // A second table shows how several are joined in one text. Its title "b" does not appear
        // in the expected bytes.
        const Table second{QStringLiteral("b"),
                           {QStringLiteral("N"), QStringLiteral("T")},
                           {Kind::Number, Kind::Text},
                           {{1.5, QStringLiteral("x,y")}}};
        QCOMPARE(TableExport::csv({TableExport::fromResult(*q), second}, dialect), bytes);
    }

    void dialectNames()
    {
        QCOMPARE(TableExport::dialectNamed(QStringLiteral("rfc")), std::optional<Dialect>(Dialect::Rfc));
        QCOMPARE(TableExport::dialectNamed(QStringLiteral("excel-ru")), std::optional<Dialect>(Dialect::ExcelRu));
        // Names must match exactly, including case; an unknown one gives an empty optional and not
        // a default dialect.
        QVERIFY(!TableExport::dialectNamed(QStringLiteral("excel")));
        QVERIFY(!TableExport::dialectNamed(QStringLiteral("RFC")));
    }

    // Numbers as numbers, days as dates in DD.MM.YYYY, texts as shared strings, the header
    // bold and frozen, the parameters in a sheet of their own.
    void workbook()
    {
        ResultQuery *q = dayResult(this);
        ReportChoices c;
        c.kind = ReportChoices::DayByDay;
        // Day numbers count from 30.12.1899, the same as Excel's date serials, so 37226 is also
        // the value expected in cell A2. The last day, 37256, is 30 days later: 31.12.2001.
        c.firstDay = 37226; // 01.12.2001
        c.lastDay = 37256;
        c.trunk = QStringLiteral("101");
        c.excluded[5] = c.excluded[6] = true;
        TableExport::Book book{{TableExport::fromResult(*q)}, TableExport::parameters(c, QStringLiteral("ООО «Связь»"), true)};
        QByteArray bytes;
        QString why;
        QVERIFY2(TableExport::xlsx(book, &bytes, &why), qPrintable(why));
        // An xlsx file is a ZIP archive, and these are the first two bytes of one.
        QVERIFY(bytes.startsWith("PK"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.xlsx"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // Closing flushes the data; the helpers below open the file by its path and would
        // otherwise find it incomplete.
        f.close();

        QCOMPARE(xlsxSheetNames(path), QStringList({"Отчёт", "Параметры"}));
        // The header takes row 1, so row n of the result, counted from zero, is row n + 2 of the
        // sheet.
        const XlsxCell header = xlsxCell(path, 1, QStringLiteral("B1"));
        QCOMPARE(header.type, QStringLiteral("s"));
        QCOMPARE(header.value, QStringLiteral("I"));
        QVERIFY(xlsxBold(path, header.style));
        const XlsxCell day = xlsxCell(path, 1, QStringLiteral("A2"));
        QCOMPARE(day.type, QString());
        QCOMPARE(day.value, QStringLiteral("37226"));
        // The cell itself holds just a number. This format in its style is what makes Excel show
        // it as a day.
        QCOMPARE(xlsxNumberFormat(path, day.style), QStringLiteral("dd.mm.yyyy"));
        const XlsxCell number = xlsxCell(path, 1, QStringLiteral("B2"));
        QCOMPARE(number.type, QString());
        // Compared as a double, since the digits written for a fraction are not the point here.
        QCOMPARE(number.value.toDouble(), 28360.57);
        QVERIFY(!xlsxBold(path, number.style));
        // Eleven digits must arrive in full and not in exponent form.
        QCOMPARE(xlsxCell(path, 1, QStringLiteral("D4")).value, QStringLiteral("74951234567"));
        const XlsxCell duration = xlsxCell(path, 1, QStringLiteral("C2"));
        QCOMPARE(duration.type, QStringLiteral("s"));
        QCOMPARE(duration.value, QStringLiteral("00:04:48"));
        QCOMPARE(xlsxCell(path, 1, QStringLiteral("C4")).value, QStringLiteral("say \"hi\""));
        // The null stays an empty cell.
        QCOMPARE(xlsxCell(path, 1, QStringLiteral("B3")).type, QStringLiteral("missing"));
        // The frozen header is looked up in the raw XML. The pattern expects ySplit before state
        // within the pane tag, so another attribute order would fail it.
        const QString sheet1 = QString::fromUtf8(xlsxPart(path, QStringLiteral("xl/worksheets/sheet1.xml")));
        QVERIFY2(sheet1.contains(QRegularExpression(QStringLiteral("<pane [^>]*ySplit=\"1\"[^>]*state=\"frozen\""))),
                 qPrintable(sheet1.left(800)));

        QCOMPARE(xlsxCell(path, 2, QStringLiteral("A1")).value, QStringLiteral("Параметр"));
        QStringList lines;
        // Ten parameters fill rows 2 to 11. Reading on to row 12 lets an unexpected eleventh one
        // show up in the comparison.
        for (int r = 2; r <= 12; ++r) {
            const XlsxCell name = xlsxCell(path, 2, QStringLiteral("A%1").arg(r));
            if (name.type == QLatin1String("missing"))
                break;
            lines << name.value + QStringLiteral(": ") + xlsxCell(path, 2, QStringLiteral("B%1").arg(r)).value;
        }
        // Choices left at their defaults are listed too: an empty filter reads "все", endOfDay
        // reads "нет", and callCount being false gives the report by duration.
        QCOMPARE(lines, QStringList({"Период: 01.12.2001 – 31.12.2001", "Конец дня: нет", "Тип отчета: По дням",
                                     "Подсчёт: по длительности", "Компания: ООО «Связь»", "Транк: 101",
                                     "Роутинг: все", "Номер звонящего: все", "Номер телефона: все",
                                     "Исключённые дни недели: Суббота, Воскресенье"}));
    }

    // In a Russian session (LC_NUMERIC with a decimal comma, which the application object
    // takes from the environment) every number in the workbook's XML stays in the form
    // OOXML has: cells, column widths and margins alike.
    void workbookInTheRussianLocale_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("written");
        // The expected text is compared character by character, so a decimal comma, as in 0,19,
        // fails.
        QTest::newRow("fraction") << QVariant(0.19) << "0.19";
        QTest::newRow("negative fraction") << QVariant(-28360.57) << "-28360.57";
    }
    void workbookInTheRussianLocale()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, written);
        QString locpath;
        QString why;
        QVERIFY2(RussianLocale::path(&locpath, &why), qPrintable(why));
        const Table t{QStringLiteral("Отчёт"), {QStringLiteral("N"), QStringLiteral("T")}, {Kind::Number, Kind::Text},
                      {{value, QStringLiteral("a")}}};
        QByteArray bytes;
        {
            // The inner block limits the Russian C locale to writing the workbook, so the files
            // are read back after it has ended, also when a check inside returns early.
            const RussianLocale::Scope russian(locpath);
            // Without this check the test would pass for the wrong reason if the locale could not
            // be switched on.
            QVERIFY(russian.active());
            QVERIFY2(TableExport::xlsx(TableExport::Book{{t}, {{QStringLiteral("Период"), QStringLiteral("x")}}},
                                       &bytes, &why),
                     qPrintable(why));
            // The session's own formatting is left as it was.
            char buffer[16];
            // A comma from snprintf proves that the C locale is still Russian after xlsx() has
            // returned.
            std::snprintf(buffer, sizeof buffer, "%.2f", 0.5);
            QCOMPARE(QByteArray(buffer), QByteArray("0,50"));
        }
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.xlsx"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        QCOMPARE(xlsxCell(path, 1, QStringLiteral("A2")).value, written);
        // Sheet 2 holds the parameters. Their values are texts, but the sheet has numbers in its
        // layout, such as column widths.
        for (int sheet : {1, 2}) {
            const QStringList bad = xlsxUnreadableNumbers(path, sheet);
            QVERIFY2(bad.isEmpty(), qPrintable(QStringLiteral("sheet %1: ").arg(sheet) + bad.join(QStringLiteral("; "))));
        }
    }

    // The user's temporary folder may have letters that no single code page holds (a user
    // name in Cyrillic beside one in Chinese): the workbook is written through it all the same.
    void workbookThroughATemporaryFolderOfAnyName()
    {
        QTemporaryDir outer;
        const QString folder = outer.filePath(QStringLiteral("Отчёты 报告"));
        QVERIFY(QDir().mkpath(folder));
#ifdef Q_OS_WIN
        // The system's temporary folder comes from the wide environment, which qputenv's
        // narrow text cannot give such a name.
        const QStringList variables{QStringLiteral("TMP"), QStringLiteral("TEMP")};
        // An empty optional passes a null pointer, which removes the variable. The casts hold
        // because wchar_t is 16 bits wide on Windows, like the units of utf16().
        const auto set = [](const QString &name, const std::optional<QString> &value) {
            SetEnvironmentVariableW(reinterpret_cast<const wchar_t *>(name.utf16()),
                                    value ? reinterpret_cast<const wchar_t *>(value->utf16()) : nullptr);
        };
#else
        const QStringList variables{QStringLiteral("TMPDIR")};
        // Unsets the variable when there was no value before, since a variable set to empty text
        // is not the same as one that is absent.
        const auto set = [](const QString &name, const std::optional<QString> &value) {
            if (value)
                qputenv(name.toLatin1().constData(), QFile::encodeName(*value));
            else
                qunsetenv(name.toLatin1().constData());
        };
#endif
        // Old values are stored in the order of variables, and the restore below pairs the two
        // lists by index.
        QList<std::optional<QString>> before;
        for (const QString &v : variables) {
            before << (qEnvironmentVariableIsSet(v.toLatin1().constData())
                           ? std::optional<QString>(qEnvironmentVariable(v.toLatin1().constData()))
                           : std::nullopt);
            set(v, QDir::toNativeSeparators(folder));
        }
        // QVERIFY and QCOMPARE leave the function when they fail, so the restore has to be tied to
        // the scope. Declared after outer, the guard runs first, and the variables stop naming the
        // folder before it is deleted.
        const auto restore = qScopeGuard([&] {
            for (qsizetype i = 0; i < variables.size(); ++i)
                set(variables.at(i), before.at(i));
        });
        // Makes sure the change took effect; otherwise the workbook would go through the usual
        // folder and prove nothing. Canonical paths are compared because one folder can be reached
        // by different spellings or links.
        QCOMPARE(QDir(QDir::tempPath()).canonicalPath(), QDir(folder).canonicalPath());
        const Table t{QStringLiteral("Отчёт"), {QStringLiteral("N")}, {Kind::Number}, {{qlonglong(7)}}};
        QByteArray bytes;
        QString why;
        QVERIFY2(TableExport::xlsx(TableExport::Book{{t}, {}}, &bytes, &why), qPrintable(why));
        // Saved beside the odd-named folder and not in it, so that the listing at the end shows
        // only what xlsx() itself left there.
        const QString path = outer.filePath(QStringLiteral("t.xlsx"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        QCOMPARE(xlsxCell(path, 1, QStringLiteral("A2")).value, QStringLiteral("7"));
        // Nothing of the workbook's is left behind in the folder.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                 QStringList());
    }

    void workbookRefusesWhatASheetCannotHold()
    {
        // An Excel cell holds at most 32767 characters. A text of 40000 must make the export fail
        // with a reason, not be cut silently.
        Table t{QStringLiteral("Отчёт"), {QStringLiteral("T")}, {Kind::Text}, {{QString(40000, QLatin1Char('x'))}}};
        QByteArray bytes;
        QString why;
        QVERIFY(!TableExport::xlsx(TableExport::Book{{t}, {}}, &bytes, &why));
        QVERIFY2(why.startsWith(QStringLiteral("Не удалось составить книгу Excel: ")), qPrintable(why));
        // A slash is not allowed in a sheet name. The rows are cleared as well, so that the title
        // is the only cause left for the second refusal, and the message has to quote it.
        t.title = QStringLiteral("a/b");
        t.rows.clear();
        QVERIFY(!TableExport::xlsx(TableExport::Book{{t}, {}}, &bytes, &why));
        QVERIFY2(why.contains(QStringLiteral("a/b")), qPrintable(why));
    }
};

// Creates a QCoreApplication but no GUI, so the tests run without a display.
QTEST_GUILESS_MAIN(tst_TableExport)
#include "tst_tableexport.moc"
