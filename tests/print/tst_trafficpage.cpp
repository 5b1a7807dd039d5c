// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/PdfExport.h"
#include "print/PrintReports.h"
#include "print/TextLayout.h"
#include "report/DayNumber.h"
#include "report/traffic/ErlangB.h"
#include "report/traffic/TrafficSummary.h"

#include "../common/PreparedTexts.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Prepares the traffic page from made-up figures and checks its texts, chart, trunk table and PDF
// output. december() and figures() supply the input, prepare() turns it into a PreparedDocument,
// and most checks then pick texts out by the name of the object that printed them. The comparison
// with an earlier period is chosen by a pointer to a second result, null meaning none. The
// expected texts follow from the numbers in figures(), so a change there has to be followed
// through the tests.
ReportChoices december()
{
    ReportChoices c;
    c.firstDay = DayNumber::fromDate(QDate(2001, 12, 1));
    c.lastDay = DayNumber::fromDate(QDate(2001, 12, 31));
    c.trunk = QStringLiteral("101");
    c.calling = QStringLiteral("2345");
    return c;
}

// Figures of a made-up month: the busy hour 12 at 4,5 erlangs, ADPH 3.
TrafficResult figures(double busy, double adph)
{
    // busy and adph are the two figures the tests vary; most others are fixed or follow from them.
    // With 4.5 and 3 that gives an ADPQH of 3.5 and a high load of 3.25.
    TrafficResult r;
    r.days = 31;
    // A rising profile from 0 to 2.3, different in each hour, so a chart with shifted or swapped
    // hours would not match.
    for (int h = 0; h < 24; ++h)
        r.hours[size_t(h)] = h * 0.1;
    // Overwrites the 1.2 of the rising profile; busy should stay above 2.3 for hour 12 to be the
    // highest.
    r.hours[12] = busy;
    r.busyHour = 12;
    r.busyHourErlangs = busy;
    r.adph = adph;
    r.adpqh = adph + 0.5;
    r.highLoad = adph + 0.25;
    // Stands for too few days to give this figure; summary() expects a dash with that remark in
    // its place.
    r.normalLoad = std::nullopt;
    r.peakSimultaneous = 12;
    r.peakAt = QDateTime(QDate(2001, 12, 5), QTime(10, 15, 0));
    r.lossTarget = 0.01;
    // Computed here for any busy value, while summary() compares with plain numbers, so a fault in
    // ErlangB would not hide itself.
    r.linesNeededBusyHour = ErlangB::linesNeeded(busy, 0.01);
    r.linesNeededAdph = ErlangB::linesNeeded(adph, 0.01);
    r.linesNeededE520 = 9;
    // The first trunk's figures are fixed and do not follow busy: 4.5 erlangs on 30 channels are
    // the 15 percent set below.
    TrunkTraffic t;
    t.trunk = 101;
    t.channels = 30;
    t.busyHour = 12;
    t.busyHourErlangs = 4.5;
    t.utilisationPercent = 15;
    t.lossAtChannels = ErlangB::loss(4.5, 30);
    t.peakSimultaneous = 9;
    t.linesNeededBusyHour = ErlangB::linesNeeded(4.5, 0.01);
    r.trunks << t;
    // trunk and channels are left as constructed. This is the row that prints "без номера", with a
    // dash for its channels and its utilisation.
    TrunkTraffic none;
    none.busyHour = 3;
    none.busyHourErlangs = 0.25;
    r.trunks << none;
    return r;
}

} // namespace

class tst_TrafficPage : public QObject
{
    Q_OBJECT

    static PreparedDocument prepare(const TrafficResult &now, const TrafficResult *before, int weeks = 4)
    {
        // A failure is logged and the document is returned as it stands, so the test that called
        // fails in its own comparisons, with the reason in the log above.
        PreparedDocument doc;
        ReportError e;
        if (!PrintReports::prepareTraffic(december(), now, before, weeks, QString(), QDateTime(), &doc, &e))
            qWarning("%s", qPrintable(e.text()));
        return doc;
    }

private slots:
    void initTestCase()
    {
        // The expected texts have Russian decimal commas. Set once before the tests, so that the
        // result does not depend on the locale of the machine.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    }

    // The page: title, the summary figures, the notes; with a comparison the earlier
    // figures and the change stand beside them.
    void summary_data()
    {
        QTest::addColumn<bool>("comparing");
        QTest::newRow("alone") << false;
        QTest::newRow("compared") << true;
    }
    void summary()
    {
        QFETCH(bool, comparing);
        const TrafficResult now = figures(4.5, 3);
        // Lower busy load and higher ADPH than now, so the change column has to show a rise and a
        // fall. Peak and busy hour are changed by hand because figures() fixes them.
        TrafficResult before = figures(3.6, 4);
        before.peakSimultaneous = 10;
        before.busyHour = 11;
        const PreparedDocument doc = prepare(now, comparing ? &before : nullptr);
        QCOMPARE(doc.pages.size(), 1);
        QVERIFY(!doc.landscape);
        QCOMPARE(doc.pageWidth, 758.0);
        QCOMPARE(doc.title, QStringLiteral("Анализ нагрузки за период с 01.12.2001 по 31.12.2001"));
        // The second text of the title object. value() gives an empty string when there is none,
        // so a missing line fails the comparison instead of stopping the program.
        QCOMPARE(textOf(doc, QStringLiteral("Memo1")).value(1), QStringLiteral("по тел. номеру: 2345, по TRUNK'у: 101"));

        const QStringList labels = textOf(doc, QStringLiteral("SumLabels"));
        const QStringList values = textOf(doc, QStringLiteral("SumNow"));
        // The two columns are matched by position, which holds just as long as each label has
        // exactly one value; valueOf depends on this.
        QCOMPARE(labels.size(), values.size());
        // For an unknown label indexOf() gives -1 and value() an empty string, so a renamed label
        // shows up as a failed comparison.
        const auto valueOf = [&](const QString &label) { return values.value(int(labels.indexOf(label))); };
        QCOMPARE(valueOf(QStringLiteral("Час наибольшей нагрузки (ЧНН)")), QStringLiteral("12:00–13:00"));
        QCOMPARE(valueOf(QStringLiteral("Нагрузка в ЧНН, Эрл")), QStringLiteral("4,50"));
        QCOMPARE(valueOf(QStringLiteral("Средняя дневная пиковая нагрузка (ADPH), Эрл")), QStringLiteral("3,00"));
        QCOMPARE(valueOf(QStringLiteral("Высокая нагрузка (5 наибольших дней), Эрл")), QStringLiteral("3,25"));
        QCOMPARE(valueOf(QStringLiteral("Нормальная нагрузка (30 наибольших дней), Эрл")),
                 QStringLiteral("— (мало дней)"));
        QCOMPARE(valueOf(QStringLiteral("Наибольшее число одновременных занятий")), QStringLiteral("12"));
        QCOMPARE(valueOf(QStringLiteral("Когда достигнуто впервые")), QStringLiteral("05.12.2001 10:15:00"));
        // Erlang B: 4,5 erlangs need 11 lines and 3 erlangs 8 lines for 1 % lost.
        QCOMPARE(valueOf(QStringLiteral("Нужно линий для ЧНН при потерях 1 %")), QStringLiteral("11"));
        QCOMPARE(valueOf(QStringLiteral("Нужно линий для ADPH при потерях 1 %")), QStringLiteral("8"));
        QCOMPARE(valueOf(QStringLiteral("Средняя дневная пиковая четверть часа (ADPQH), Эрл")), QStringLiteral("3,50"));
        QCOMPARE(valueOf(QStringLiteral("Нужно линий по E.520")), QStringLiteral("9"));
        // The column's heading is its first text, and the label column has an entry beside it, so
        // the positions still agree.
        QCOMPARE(values.first(), QStringLiteral("За период"));

        const QStringList earlier = textOf(doc, QStringLiteral("SumEarlier"));
        const QStringList change = textOf(doc, QStringLiteral("SumChange"));
        if (!comparing) {
            // Without a comparison neither column prints anything, not even its heading.
            QVERIFY2(earlier.isEmpty(), qPrintable(earlier.join(QLatin1Char('|'))));
            QVERIFY(change.isEmpty());
        } else {
            QCOMPARE(earlier.first(), QStringLiteral("4 недели ранее"));
            QCOMPARE(change.first(), QStringLiteral("Изменение"));
            // Empty cells print nothing, so the columns are matched by their objects' lines.
            QVERIFY(earlier.contains(QStringLiteral("11:00–12:00")));
            QVERIFY(earlier.contains(QStringLiteral("3,60")));
            QVERIFY(change.contains(QStringLiteral("+25,0 %")));  // 3,6 → 4,5 erlangs
            // The sign is the typographic minus and not a hyphen; the two look alike in an editor
            // but do not compare equal.
            QVERIFY(change.contains(QStringLiteral("−25,0 %")));  // ADPH 4 → 3
            QVERIFY(change.contains(QStringLiteral("+20,0 %")));  // 10 → 12 occupations
        }

        const QStringList notes = textOf(doc, QStringLiteral("Notes"));
        // Notes may be broken over several lines, each a text of its own. They are joined with
        // blanks so that a phrase is found even across a break.
        QVERIFY(notes.join(QLatin1Char(' ')).contains(QStringLiteral("обслуженная нагрузка")));
        QCOMPARE(notes.join(QLatin1Char(' ')).contains(QStringLiteral("записи, а не звонки")), false);
        // Four weeks are 28 days: 01.12.2001 becomes 03.11.2001 and 31.12.2001 becomes 03.12.2001.
        // The two periods may overlap, as they do here.
        QCOMPARE(notes.join(QLatin1Char(' ')).contains(QStringLiteral("Для сравнения: 03.11.2001 – 03.12.2001")),
                 comparing);
    }

    // A row that counted more than one call: the page says the peak counts records.
    void recordsNotCalls()
    {
        TrafficResult now = figures(4.5, 3);
        // figures() leaves this off, and summary() checks that the remark is then missing.
        now.recordsNotCalls = true;
        const PreparedDocument doc = prepare(now, nullptr);
        QVERIFY(textOf(doc, QStringLiteral("Notes")).join(QLatin1Char(' ')).contains(QStringLiteral("записи, а не звонки")));
    }

    // The chart: the hour profile at positions 0 … 23, the ADPH level, and the earlier
    // profile only when compared.
    void chart_data()
    {
        QTest::addColumn<bool>("comparing");
        QTest::newRow("alone") << false;
        QTest::newRow("compared") << true;
    }
    void chart()
    {
        QFETCH(bool, comparing);
        const TrafficResult now = figures(4.5, 3);
        const TrafficResult before = figures(3.6, 4);
        // 52 weeks here and 4 in summary(), so the series title must be built from the number
        // given.
        const PreparedDocument doc = prepare(now, comparing ? &before : nullptr, 52);
        const PreparedChart *c = chartOf(doc);
        QVERIFY(c);
        QVERIFY(!c->chart.backgroundOnly);
        QStringList titles{QStringLiteral("Нагрузка, Эрл"), QStringLiteral("ADPH")};
        if (comparing)
            titles << QStringLiteral("52 недели ранее");
        QCOMPARE(c->chart.titles, titles);
        // One series for each title: two alone, three when compared.
        QCOMPARE(c->chart.series.size(), titles.size());
        for (int h = 0; h < 24; ++h) {
            QCOMPARE(c->chart.series.at(0).value(h), now.hours[size_t(h)]);
            // The ADPH is one figure for the whole period, so its series is a level line with the
            // same value at all 24 positions.
            QCOMPARE(c->chart.series.at(1).value(h), 3.0);
            if (comparing)
                QCOMPARE(c->chart.series.at(2).value(h), before.hours[size_t(h)]);
        }
        // value(h) gives 0 for a position that does not exist, and hour 0 is 0 in these figures,
        // so the length is checked on its own.
        QCOMPARE(c->chart.series.at(0).size(), 24);
        QCOMPARE(textOf(doc, QStringLiteral("ChartCaption")),
                 QStringList{QStringLiteral("Нагрузка по часам суток, Эрл. ЧНН 12:00–13:00: 4,50 Эрл; ADPH: 3,00 Эрл")});
    }

    // One table row per trunk, the rows without a trunk number last; a long table goes on
    // to the next page, under the page's title again.
    void trunkTable()
    {
        TrafficResult now = figures(4.5, 3);
        PreparedDocument doc = prepare(now, nullptr);
        QCOMPARE(textOf(doc, QStringLiteral("Trunk1")), (QStringList{QStringLiteral("101"), QStringLiteral("без номера")}));
        // The number of channels is unknown for the row without a trunk number; the page shows a
        // dash and not 0.
        QCOMPARE(textOf(doc, QStringLiteral("Trunk2")), (QStringList{QStringLiteral("30"), QStringLiteral("—")}));
        QCOMPARE(textOf(doc, QStringLiteral("Trunk4")), (QStringList{QStringLiteral("4,50"), QStringLiteral("0,25")}));
        QCOMPARE(textOf(doc, QStringLiteral("Trunk10")), (QStringList{QStringLiteral("15,0"), QStringLiteral("—")}));
        // No trunk has overChannels set here, so the note explaining the mark must be missing;
        // overChannelsMark() has the opposite case.
        QVERIFY(!textOf(doc, QStringLiteral("Notes")).join(QLatin1Char(' ')).contains(QStringLiteral("расходятся")));
        QCOMPARE(textOf(doc, QStringLiteral("TrunkHead1")), QStringList{QStringLiteral("Транк")});

        now.trunks.clear();
        // Trunks 200 to 259, enough rows to run past the first page.
        for (int i = 0; i < 60; ++i) {
            TrunkTraffic t;
            t.trunk = 200 + i;
            now.trunks << t;
        }
        doc = prepare(now, nullptr);
        QCOMPARE(doc.pages.size(), 2);
        // Without a page number textOf gathers from the whole document: no row may be lost or
        // printed twice at the page break.
        QCOMPARE(textOf(doc, QStringLiteral("Trunk1")).size(), 60);
        QCOMPARE(textOf(doc, QStringLiteral("Trunk1")).last(), QStringLiteral("259"));
        // The title's first line on the second page is the same as on the first.
        QCOMPARE(textOf(doc, QStringLiteral("Memo1"), 1).value(0), textOf(doc, QStringLiteral("Memo1"), 0).value(0));
        // Nothing runs past the printable area.
        for (const PreparedPage &p : doc.pages)
            for (const PreparedItem &i : p.items)
                if (const auto *t = std::get_if<PreparedText>(&i))
                    QVERIFY2(t->rect.bottom() <= 1071 - 18 + 0.5 && t->rect.right() <= 758 - 18 + 0.5,
                             qPrintable(t->object + QLatin1Char(' ') + t->text));
    }

    // A trunk whose records and settings disagree: its channels carry the mark, and a note
    // under the summary says what the mark means.
    void overChannelsMark()
    {
        TrafficResult now = figures(4.5, 3);
        // Set on the first trunk alone, so the second row's dash must stay without the mark.
        now.trunks.first().overChannels = true;
        const PreparedDocument doc = prepare(now, nullptr);
        QCOMPARE(textOf(doc, QStringLiteral("Trunk2")), (QStringList{QStringLiteral("30 !"), QStringLiteral("—")}));
        const QString notes = textOf(doc, QStringLiteral("Notes")).join(QLatin1Char(' '));
        QVERIFY2(notes.contains(QStringLiteral("«!» у числа каналов: записи и настройки расходятся")), qPrintable(notes));
        // The added note takes up room above the table, and the page must still hold everything.
        QCOMPARE(doc.pages.size(), 1);
    }

    // Each trunk column's header and cells stay within their column: whole words, on the
    // header's four lines, with room before the next column begins.
    void trunkColumnsFit()
    {
        // Widens the first row: a six-digit trunk, and a four-digit channel count that also
        // carries the mark.
        TrafficResult now = figures(4.5, 3);
        now.trunks.first().trunk = 100000;
        now.trunks.first().busyHour = 23;
        now.trunks.first().overChannels = true;
        now.trunks.first().channels = 1000;
        const PreparedDocument doc = prepare(now, nullptr);
        // Texts grouped by object name, in the order in which they were placed. The pointers lead
        // into doc, which must therefore outlive the map.
        QMap<QString, QVector<const PreparedText *>> placed;
        for (const PreparedItem &i : doc.pages.first().items)
            if (const auto *t = std::get_if<PreparedText>(&i))
                placed[t->object] << t;
        const QStringList heads = TrafficSummary::trunkColumns();
        // Measures the text in its own font from its left edge. The rectangle's right edge would
        // not show a text that is wider than its box. An empty list gives 0.
        const auto rightEnd = [](const QVector<const PreparedText *> &texts) {
            double right = 0;
            for (const PreparedText *t : texts)
                right = qMax(right, t->rect.left() + TextLayout::Metrics(t->font).width(t->text));
            return right;
        };
        // Object names count from 1 and the list from 0: TrunkHead1 belongs to heads.at(0).
        for (int c = 1; c <= heads.size(); ++c) {
            const QVector<const PreparedText *> head = placed.value(QStringLiteral("TrunkHead%1").arg(c));
            QStringList lines;
            for (const PreparedText *t : head)
                lines << t->text;
            // The header is broken into lines, and joining them with blanks must give back the
            // full title. A word cut in the middle would gain a blank and fail.
            QCOMPARE(lines.join(QLatin1Char(' ')), heads.at(c - 1));
            QVERIFY2(lines.size() <= 4, qPrintable(lines.join(QLatin1Char('|'))));
            const QVector<const PreparedText *> cells = placed.value(QStringLiteral("Trunk%1").arg(c));
            // One cell for each of the two trunks; a cell broken into two lines would make three.
            QCOMPARE(cells.size(), 2);
            // The last column has no neighbour to keep clear of; its limit is the page's width
            // less the 18 units of the right margin.
            if (c == heads.size()) {
                QVERIFY(rightEnd(head) <= 758 - 18 && rightEnd(cells) <= 758 - 18);
                continue;
            }
            // Some 2 mm of white before the next column's texts.
            const double next = placed.value(QStringLiteral("TrunkHead%1").arg(c + 1)).first()->rect.left();
            // Header and cells of the next column begin at the same place, so one limit serves
            // both checks below.
            QCOMPARE(placed.value(QStringLiteral("Trunk%1").arg(c + 1)).first()->rect.left(), next);
            QVERIFY2(rightEnd(head) + 6 <= next, qPrintable(QStringLiteral("%1: %2 + 6 > %3")
                                                             .arg(heads.at(c - 1)).arg(rightEnd(head)).arg(next)));
            QVERIFY2(rightEnd(cells) + 6 <= next, qPrintable(QStringLiteral("%1: %2 + 6 > %3")
                                                              .arg(cells.first()->text).arg(rightEnd(cells)).arg(next)));
        }
    }

    // The page as a PDF file: A4 portrait, its texts readable by a PDF reader.
    void pdf()
    {
        const TrafficResult now = figures(4.5, 3);
        const TrafficResult before = figures(3.6, 4);
        // Compared with an earlier period, so the PDF also has to carry the extra columns, whose
        // heading is looked for in the text.
        const PreparedDocument doc = prepare(now, &before);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("traffic.pdf"));
        QString error;
        QVERIFY2(writePdf(doc, file, &error), qPrintable(error));
#ifdef Q_OS_WIN
        // Poppler's readers are Linux programs here; tests/windows/check.sh compares the
        // Windows program's PDF text with the Linux one's.
        QSKIP("pdftotext and pdfinfo are not there on Windows");
#endif
        QProcess p;
        // -layout keeps texts that stand side by side on one line, and the last argument sends the
        // result to standard output instead of a file.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
        // Also false when the program could not be started, so a missing pdftotext fails the test.
        QVERIFY(p.waitForFinished(30000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(text.contains(QStringLiteral("Анализ нагрузки за период с 01.12.2001 по 31.12.2001")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("12:00–13:00")));
        QVERIFY(text.contains(QStringLiteral("4 недели ранее")));
        QVERIFY(text.contains(QStringLiteral("без номера")));
        // The same QProcess can be started again because the first run has finished.
        p.start(QStringLiteral("pdfinfo"), {file});
        QVERIFY(p.waitForFinished(30000));
        const QString info = QString::fromUtf8(p.readAllStandardOutput());
        // A4 is 595.28 by 841.89 points. The pattern takes the height as 841 or 842, with or
        // without decimals, and the order of the two numbers makes it portrait.
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)"))),
                 qPrintable(info));
        QVERIFY(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
    }

    // The window's printed reports hold the page as one of their templates.
    void registered()
    {
        PrintReports reports(nullptr);
        // Empty when all templates were loaded; checked first, as the rest depends on them.
        QVERIFY2(reports.loadError.isEmpty(), qPrintable(reports.loadError));
        const TrafficResult now = figures(4.5, 3);
        Report &r = reports.traffic(december(), now, nullptr, 4);
        // Compares addresses: the traffic report must be an object of its own and not one that
        // choose() hands out for these two kinds.
        QVERIFY(&r != &reports.choose(PrintReports::HourOfDay));
        QVERIFY(&r != &reports.choose(PrintReports::DayByDay));
        PreparedDocument doc;
        ReportError e;
        QVERIFY2(r.prepare(&doc, &e), qPrintable(e.text()));
        // The same figures prepared the direct way must give the same title, so the two ways to
        // the page agree.
        QCOMPARE(doc.title, prepare(now, nullptr).title);
        QCOMPARE(textOf(doc, QStringLiteral("Trunk1")), (QStringList{QStringLiteral("101"), QStringLiteral("без номера")}));
    }
};

// Creates the application object, which measuring text with fonts needs.
QTEST_MAIN(tst_TrafficPage)
#include "tst_trafficpage.moc"
