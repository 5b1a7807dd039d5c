// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/MemoryDataSet.h"
#include "print/Report.h"
#include "print/gui/PreparationProgress.h"

#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// One hidden band a row: a document that reports progress once a row and prints nothing.
const QByteArray kRowsOnly = R"(<?xml version="1.0"?>
<template version="1">
<page width="758" height="1071"/>
<band kind="masterData" name="Rows" height="6" dataSource="frDBDataSet1" visible="false"/>
</template>
)";

} // namespace

class tst_PreparationProgress : public QObject
{
    Q_OBJECT

    static constexpr int Rows = 10000;
    VariableDictionary m_store;
    MemoryDataSet m_rows;
    Report m_report;

private slots:
    void initTestCase()
    {
        QVector<QVector<QVariant>> rows;
        for (int i = 0; i < Rows; ++i)
            rows.append(QVector<QVariant>{qlonglong(i)});
        m_rows = MemoryDataSet({"N"}, rows);
        ReportError error;
        QVERIFY2(m_report.loadTemplate(kRowsOnly, "rows.xml", &error), qPrintable(error.text()));
        m_report.setDataSet(&m_rows, "frDBDataSet1", "OCIQuery2");
        m_report.setScriptVariables(&m_store);
    }

    // However often the engine reports, the window takes a new value once an interval
    // of the clock, and the first report at once.
    void updatesOnceAnInterval_data()
    {
        QTest::addColumn<qint64>("msPerBand");
        QTest::newRow("the clock stands still") << qint64(0);
        QTest::newRow("a millisecond a band") << qint64(1);
        QTest::newRow("a band takes an interval") << PreparationProgress::IntervalMs;
    }

    void updatesOnceAnInterval()
    {
        QFETCH(qint64, msPerBand);
        qint64 now = 0;
        PreparationProgress progress(nullptr, [&now, msPerBand] { return now += msPerBand; });
        QSignalSpy values(progress.dialog()->findChild<QProgressBar *>(), &QProgressBar::valueChanged);
        PreparedDocument doc;
        ReportError error;
        QVERIFY2(m_report.prepare(&doc, &error, [&progress](int done, int total) { return progress.update(done, total); }),
                 qPrintable(error.text()));
        const qint64 intervals = now / PreparationProgress::IntervalMs;
        QVERIFY2(values.size() >= 1 && values.size() <= intervals + 1, qPrintable(QString::number(values.size())));
        QCOMPARE(values.first().first().toInt(), 1);
        if (msPerBand > 0)
            QVERIFY(values.size() >= intervals);
        QCOMPARE(progress.dialog()->maximum(), Rows);
    }

    // A click on the cancel button, handled while a new value is shown, stops the walk at
    // the next band.
    void cancelStopsTheWalk()
    {
        qint64 now = 0;
        PreparationProgress progress(nullptr, [&now] { return ++now; });
        progress.dialog()->setMinimumDuration(0); // shown at the first value, so later ones handle events
        auto *cancel = progress.dialog()->findChild<QPushButton *>();
        QVERIFY(cancel);
        QMetaObject::invokeMethod(cancel, &QPushButton::click, Qt::QueuedConnection);
        PreparedDocument doc;
        ReportError error;
        QVERIFY(!m_report.prepare(&doc, &error, [&progress](int done, int total) { return progress.update(done, total); }));
        QVERIFY(error.cancelled);
        QVERIFY(doc.pages.isEmpty());
        // The first value shows the window; the second, an interval later, handles the click.
        QCOMPARE(m_rows.currentRow(), int(PreparationProgress::IntervalMs));
        progress.finish();
        QVERIFY(!progress.dialog()->isVisible());
    }
};

QTEST_MAIN(tst_PreparationProgress)
#include "tst_preparationprogress.moc"
