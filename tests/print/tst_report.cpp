// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/MemoryDataSet.h"
#include "print/Report.h"

#include <QDate>
#include <QTest>

namespace {

// Values run from 1 to count, so the row at index 0 prints as "row 1" and a count of 0 gives no
// rows. The explicit qlonglong fixes the type held by each QVariant.
QVector<QVector<QVariant>> numberRows(int count)
{
    QVector<QVector<QVariant>> rows;
    for (int i = 1; i <= count; ++i)
        rows.append(QVector<QVariant>{qlonglong(i)});
    return rows;
}

// Keeps the order of page.items and skips everything that isn't text, so comparing the whole list
// also checks the order in which texts were placed.
QStringList texts(const PreparedPage &page)
{
    QStringList out;
    for (const PreparedItem &item : page.items) {
        if (const auto *text = std::get_if<PreparedText>(&item))
            out << text->text;
    }
    return out;
}

// Needs an exact match and returns the first one, or null when the text is absent. The pointer
// refers into page.items, so the page must stay alive and unchanged while it is used.
const PreparedText *find(const PreparedPage &page, const QString &text)
{
    for (const PreparedItem &item : page.items) {
        const auto *t = std::get_if<PreparedText>(&item);
        if (t && t->text == text)
            return t;
    }
    return nullptr;
}

const PreparedChart *chart(const PreparedPage &page)
{
    for (const PreparedItem &item : page.items) {
        if (const auto *c = std::get_if<PreparedChart>(&item))
            return c;
    }
    return nullptr;
}

// Reads the first chart in the template held by the report, not the one on a prepared page. Tests
// use it to see whether chart lines changed by a script have leaked into the template. Without a
// chart the list is empty.
QStringList storedChartLines(const Report &report)
{
    for (const TemplateBand &b : report.reportTemplate().bands) {
        for (const TemplateObject &o : b.objects) {
            if (const auto *c = std::get_if<ChartObject>(&o))
                return c->lines;
        }
    }
    return {};
}

QByteArray wrapBands(const QByteArray &bands)
{
    return "<?xml version=\"1.0\"?>\n<template version=\"1\">\n<page width=\"758\" height=\"1071\"/>\n" + bands
        + "\n</template>\n";
}

} // namespace

// Qt Test runs each private slot as a test on one shared object. A typical test builds a local
// Report and MemoryDataSet, binds them through a load helper, calls prepare and then inspects the
// PreparedDocument. The script variables in m_store are what carries over from one test to the
// next.
class tst_Report : public QObject
{
    Q_OBJECT

private:
    // Reports receive a pointer to this store. As a member it outlives the Report objects local to
    // the tests, and values written by one test remain until something clears or overwrites them.
    VariableDictionary m_store;

    // Clears the shared store before presetting the four counters, so nothing from an earlier test
    // shows up in the printed totals. The zeros matter when there are no rows: the summary then
    // prints "rows 0 hidden 0".
    void loadLayout(Report *report, MemoryDataSet *rows)
    {
        ReportError error;
        QVERIFY2(report->loadTemplate(QStringLiteral(":/test/templates/layout.xml"), &error), qPrintable(error.text()));
        report->setDataSet(rows, "frDBDataSet1", "OCIQuery2");
        report->setScriptVariables(&m_store);
        m_store.clear();
        for (const char *name : {"pages", "rows", "hidden", "twice"})
            m_store.setValue(QString::fromLatin1(name), qlonglong(0));
    }

    // Unlike loadLayout, this leaves the contents of m_store alone, so the hourly template has to
    // cope with leftover values; preparesTheSameTwice relies on that. The three variables feed the
    // heading texts, and the empty atTRUNK leaves nothing after "линия: ".
    void loadHourly(Report *report, MemoryDataSet *rows)
    {
        ReportError error;
        QVERIFY2(report->loadTemplate(QStringLiteral(":/test/templates/hourly.xml"), &error), qPrintable(error.text()));
        report->setDataSet(rows, "frDBDataSet1", "OCIQuery2");
        report->setScriptVariables(&m_store);
        report->setVariable("atNUMBER", "5551234");
        report->setVariable("atTRUNK", "");
        report->setVariable("atDateAt", QDate(2024, 3, 5));
    }

private slots:
    void bandOrderAndPositions()
    {
        Report report;
        MemoryDataSet rows({"N"}, numberRows(3));
        loadLayout(&report, &rows);
        PreparedDocument doc;
        ReportError error;
        QVERIFY2(report.prepare(&doc, &error), qPrintable(error.text()));
        QCOMPARE(doc.pages.size(), 1);
        const PreparedPage &page = doc.pages.at(0);
        // The hidden count reaches 3 although no text of the invisible band appears: that band is
        // still processed once per row.
        QCOMPARE(texts(page), QStringList({"Page 1", "row 1", "row 2", "row 3", "rows 3 hidden 3 twice 1",
                                           "rows 3 hidden 3 twice 2"}));
        // Header from 18, then each band below the last; the invisible band takes no room.
        const QList<QPair<QString, QPointF>> places = {
            {"Page 1", {102, 20}}, {"row 1", {32, 63}}, {"row 2", {32, 83}}, {"row 3", {32, 103}},
            {"rows 3 hidden 3 twice 1", {42, 126}}, {"rows 3 hidden 3 twice 2", {42, 156}}};
        // The header ends at 60 and rows are 20 high with their text 3 below the band top, giving
        // 63, 83 and 103. The three rows end at 120, so the first summary text, 6 further down,
        // lands at 126.
        for (const auto &p : places) {
            const PreparedText *item = find(page, p.first);
            QVERIFY2(item, qPrintable(p.first));
            QCOMPARE(item->rect.topLeft(), p.second);
        }
        // loadLayout emptied the store, so this name could only be present if the run above had
        // stored it.
        QVERIFY(!m_store.contains("never"));
        // After prepare the data set stays open and rests on its last row, index 2 of three,
        // rather than past the end.
        QVERIFY(rows.isOpen());
        QCOMPARE(rows.currentRow(), 2);
        QCOMPARE(doc.title, QString("Page 1"));
    }

    void emptyDataSet()
    {
        Report report;
        MemoryDataSet rows({"N"}, {});
        loadLayout(&report, &rows);
        PreparedDocument doc;
        ReportError error;
        QVERIFY2(report.prepare(&doc, &error), qPrintable(error.text()));
        QCOMPARE(doc.pages.size(), 1);
        QCOMPARE(texts(doc.pages.at(0)), QStringList({"Page 1", "rows 0 hidden 0 twice 1", "rows 0 hidden 0 twice 2"}));
        // With no rows the summary follows the header directly: 60 + 6 = 66.
        QCOMPARE(find(doc.pages.at(0), "rows 0 hidden 0 twice 1")->rect.top(), 66.0);
    }

    void pageBreak()
    {
        Report report;
        MemoryDataSet rows({"N"}, numberRows(60));
        loadLayout(&report, &rows);
        PreparedDocument doc;
        ReportError error;
        QVERIFY2(report.prepare(&doc, &error), qPrintable(error.text()));
        // The usable height below the header is 1053 - 60 = 993, which holds 49 whole rows (980)
        // but not a fiftieth. Rows 50 to 60 therefore move to a second page.
        QCOMPARE(doc.pages.size(), 2);
        // 1071 - 18 leaves room for 49 rows of 20 below the header's 60.
        const QStringList first = texts(doc.pages.at(0));
        QCOMPARE(first.first(), QString("Page 1"));
        QCOMPARE(first.last(), QString("row 49"));
        const PreparedPage &second = doc.pages.at(1);
        QCOMPARE(find(second, "Page 2")->rect.top(), 20.0);
        QCOMPARE(find(second, "row 50")->rect.top(), 63.0);
        // The header is repeated on page two, then come 11 rows: 60 + 220 + 6 = 286. The counters
        // cover the whole run, not just this page.
        QCOMPARE(find(second, "rows 60 hidden 60 twice 1")->rect.top(), 60.0 + 11 * 20 + 6);
        for (const PreparedPage &page : doc.pages) {
            for (const PreparedItem &item : page.items) {
                // The generic lambda compiles only while every alternative of PreparedItem has a
                // rect member, so a new item type needs one too.
                const QRectF rect = std::visit([](const auto &i) { return i.rect; }, item);
                const auto *text = std::get_if<PreparedText>(&item);
                QVERIFY2(rect.bottom() <= 1071 - 18, qPrintable(text ? text->text : QString()));
            }
        }
    }

    void hourlyChartAndTotals()
    {
        Report report;
        MemoryDataSet rows({"HON", "I", "O"}, {{qlonglong(1), qlonglong(90), qlonglong(30)},
                                               {qlonglong(2), qlonglong(60), qlonglong(0)},
                                               {qlonglong(5), qlonglong(120), qlonglong(60)}});
        loadHourly(&report, &rows);
        PreparedDocument doc;
        ReportError error;
        QVERIFY2(report.prepare(&doc, &error), qPrintable(error.text()));
        QCOMPARE(doc.pages.size(), 1);
        const PreparedPage &page = doc.pages.at(0);
        const PreparedChart *c = chart(page);
        QVERIFY(c);
        QCOMPARE(c->rect, QRectF(28, 60 + 4, 680, 278));
        QCOMPARE(c->colour, QColor(192, 192, 192));
        QVERIFY(!c->chart.backgroundOnly);
        QCOMPARE(c->chart.titles, QStringList({"Общее", "Входящие", "Исходящие"}));
        QCOMPARE(c->chart.series.at(0), QVector<double>({0, 2, 1, 0, 0, 3}));
        QCOMPARE(c->chart.series.at(1), QVector<double>({0, 1.5, 1, 0, 0, 2}));
        QCOMPARE(c->chart.series.at(2), QVector<double>({0, 0.5, 0, 0, 0, 1}));
        // The script's text form of the incoming series uses a decimal comma and a semicolon after
        // each value, including the last.
        QCOMPARE(m_store.value("MS1").toString(), QString("0;1,5;1;0;0;2;"));
        const QStringList t = texts(page);
        QVERIFY2(t.contains("05.03.2024"), qPrintable(t.join('|')));
        QVERIFY(t.contains("номер: 5551234, линия: "));
        // Each total is rounded on its own: 360 / 60 = 6, 270 / 60 = 4.5 becomes 5, and 90 / 60 =
        // 1.5 becomes 2. The printed parts therefore need not add up to the printed total.
        QVERIFY(t.contains("Всего: 6 мин."));
        QVERIFY(t.contains("   входящих: 5 мин."));
        QVERIFY(t.contains("   исходящих: 2 мин."));
        QCOMPARE(find(page, "Всего: 6 мин.")->rect.topLeft(), QPointF(30, 60 + 288 + 1));
        // The prepared chart shows computed data, yet the template must still hold the lines it
        // was loaded with.
        QCOMPARE(storedChartLines(report), QStringList({"stored;", "1;"}));
    }

    void hourlyEdgeCases()
    {
        Report report;
        MemoryDataSet empty({"HON", "I", "O"}, {});
        loadHourly(&report, &empty);
        PreparedDocument doc;
        ReportError error;
        QVERIFY2(report.prepare(&doc, &error), qPrintable(error.text()));
        QVERIFY(chart(doc.pages.at(0))->chart.backgroundOnly);
        // With no rows the sum is blank rather than 0, which leaves two spaces before "мин.".
        QVERIFY(texts(doc.pages.at(0)).contains("Всего:  мин."));

        // Binding another data set under the same names replaces the empty one, and the same
        // report and document are prepared again. Hour 24 is the last index, so the series has 25
        // points, 0 to 24.
        MemoryDataSet late({"HON", "I", "O"}, {{qlonglong(24), qlonglong(60), QVariant()}});
        report.setDataSet(&late, "frDBDataSet1", "OCIQuery2");
        QVERIFY2(report.prepare(&doc, &error), qPrintable(error.text()));
        const PreparedChart *c = chart(doc.pages.at(0));
        QCOMPARE(c->chart.series.at(1).size(), 25);
        QCOMPARE(c->chart.series.at(1).at(24), 1.0);
        QCOMPARE(c->chart.series.at(2).at(24), 0.0); // the null O
        const QStringList t = texts(doc.pages.at(0));
        QVERIFY2(t.contains("   входящих: 1 мин."), qPrintable(t.join('|')));
        QVERIFY(t.contains("   исходящих:  мин."));
        QVERIFY(t.contains("Всего:  мин."));
    }

    // The script clears the chart lines and adds 'x;' before it fails on the unknown name, so the
    // template has already been altered when the error occurs. A failed prepare must undo that and
    // leave no pages.
    void templateRestoredAfterScriptError()
    {
        Report report;
        ReportError error;
        QVERIFY2(report.loadTemplate(wrapBands(R"(<band kind="masterData" name="MasterData1" height="100" dataSource="1">
<script><![CDATA[begin
  Chart1.memo.Clear; Chart1.memo.Add('x;');
  Chart1.memo.Add(oops);
end]]></script>
<chart name="Chart1" left="0" top="0" width="100" height="50"><lines><![CDATA[a;
1;]]></lines></chart>
</band>)"), "broken.xml", &error), qPrintable(error.text()));
        report.setScriptVariables(&m_store);
        PreparedDocument doc;
        QVERIFY(!report.prepare(&doc, &error));
        QCOMPARE(error.templateName, QString("broken.xml"));
        QCOMPARE(error.band, QString("MasterData1"));
        QCOMPARE(error.line, 3);
        QCOMPARE(error.column, 19);
        QVERIFY(error.message.contains("oops"));
        QVERIFY(error.text().contains("строка 3"));
        QVERIFY(doc.pages.isEmpty());
        QCOMPARE(storedChartLines(report), QStringList({"a;", "1;"}));
    }

    void preparesTheSameTwice()
    {
        Report report;
        MemoryDataSet rows({"HON", "I", "O"}, {{qlonglong(2), qlonglong(60), qlonglong(60)}});
        loadHourly(&report, &rows);
        PreparedDocument first, second;
        ReportError error;
        QVERIFY(report.prepare(&first, &error));
        // If the stale 100 survived into the second run, the texts or the chart would differ from
        // the first.
        m_store.setValue("cH", qlonglong(100)); // left over from elsewhere; the header resets it
        QVERIFY(report.prepare(&second, &error));
        QCOMPARE(texts(second.pages.at(0)), texts(first.pages.at(0)));
        QCOMPARE(chart(second.pages.at(0))->chart.series, chart(first.pages.at(0))->chart.series);
    }

    void failures()
    {
        Report report;
        MemoryDataSet rows({"N"}, numberRows(3));
        loadLayout(&report, &rows);
        PreparedDocument doc;
        ReportError error;

        int calls = 0;
        // The progress callback returns true once and then false. The count of exactly 2 shows
        // that prepare stops at the first refusal and doesn't call it again.
        QVERIFY(!report.prepare(&doc, &error, [&calls](int, int) { return ++calls < 2; }));
        QVERIFY(error.cancelled);
        QCOMPARE(calls, 2);
        QVERIFY(doc.pages.isEmpty());

        MemoryDataSet broken({"N"}, numberRows(1));
        broken.setOpenError("ORA-00942: table or view does not exist");
        report.setDataSet(&broken, "frDBDataSet1", "OCIQuery2");
        // Resets the error so that the cancelled flag from the previous run can't affect the check
        // below.
        error = ReportError();
        QVERIFY(!report.prepare(&doc, &error));
        QVERIFY(!error.cancelled);
        QVERIFY(error.message.contains("ORA-00942"));

        // The rows are valid but registered under a name the template doesn't use. The error has
        // to name both the band and the data set it was looking for.
        report.setDataSet(&rows, "otherAdaptor", "OCIQuery2");
        QVERIFY(!report.prepare(&doc, &error));
        QCOMPARE(error.band, QString("Rows"));
        QVERIFY(error.message.contains("frDBDataSet1"));

        Report noFile;
        QVERIFY(!noFile.loadTemplate(QStringLiteral("/tmp/layout.xml"), &error));
        QVERIFY(!noFile.hasTemplate());
    }

    // Supplies the rows for templateErrors. The message column is only a fragment that must occur
    // in the error text, so the wording around it can change.
    void templateErrors_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("message");
        QTest::newRow("not well-formed") << QByteArray("<template version=\"1\">\n<page width=\"758\" height=\"1071\">\n</template>")
                                         << 3 << "XML";
        QTest::newRow("unknown band kind") << wrapBands("<band kind=\"footer\" name=\"F\" height=\"5\"/>") << 4 << "footer";
        QTest::newRow("unknown object kind")
            << wrapBands("<band kind=\"masterData\" name=\"B\" height=\"5\" dataSource=\"1\">\n<picture name=\"P\"/>\n</band>")
            << 5 << "picture";
        QTest::newRow("unknown font setting")
            << wrapBands("<band kind=\"masterData\" name=\"B\" height=\"5\" dataSource=\"1\">\n<text name=\"T\" left=\"0\" top=\"0\" width=\"9\" height=\"9\">\n<font underline=\"true\"/>\n</text>\n</band>")
            << 6 << "underline";
        QTest::newRow("bad number") << wrapBands("<band kind=\"pageHeader\" name=\"H\" height=\"abc\"/>") << 4 << "height";
        QTest::newRow("no page") << QByteArray("<template version=\"1\">\n</template>\n") << 1 << "page";
        QTest::newRow("orientation does not fit")
            << QByteArray("<template version=\"1\">\n<page width=\"758\" height=\"1071\" orientation=\"landscape\"/>\n</template>")
            << 2 << "ориентации";
    }

    void templateErrors()
    {
        QFETCH(QByteArray, xml);
        QFETCH(int, line);
        QFETCH(QString, message);
        Report report;
        ReportError error;
        QVERIFY(!report.loadTemplate(xml, "bad.xml", &error));
        QVERIFY(!report.hasTemplate());
        QCOMPARE(error.templateName, QString("bad.xml"));
        QCOMPARE(error.line, line);
        QVERIFY2(error.message.contains(message), qPrintable(error.message));
    }
};

// The Q_OBJECT class is defined in this .cpp, so the moc output has to be included here, after the
// class definition.
QTEST_MAIN(tst_Report)
#include "tst_report.moc"
