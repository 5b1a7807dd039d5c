// SPDX-License-Identifier: GPL-3.0-or-later
// The template XML loader, and for a template it accepts, one layout run over a few rows:
// any input ends in a template or an error, never in a crash.
#include "print/MemoryDataSet.h"
#include "print/PrintReports.h"
#include "print/Report.h"
#include "print/ReportTemplate.h"
#include "print/VariableDictionary.h"

#include <QDate>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

namespace {

void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_template: %s\n", what);
        std::abort();
    }
}

// Bounds one layout run: a template may ask for any number of band runs.
constexpr int MaxBandRuns = 2000;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Text layout measures with real fonts.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray xml(reinterpret_cast<const char *>(data), qsizetype(size));
    ReportTemplate t;
    ReportError error;
    if (!ReportTemplate::parse(xml, QStringLiteral("fuzz.xml"), &t, &error)) {
        check(!error.message.isEmpty(), "a template was refused without a message");
        return 0;
    }
    // Band scripts with loops may run for minutes by design; those templates are only parsed.
    if (xml.toLower().contains("while"))
        return 0;
    Report report;
    check(report.loadTemplate(xml, QStringLiteral("fuzz.xml"), &error), "parse and load disagree");
    MemoryDataSet rows({QStringLiteral("HON"), QStringLiteral("I"), QStringLiteral("CDATE")},
                       {{qlonglong(1), 12.5, QDate(2001, 12, 3)}, {qlonglong(2), QVariant(), QDate(2001, 12, 4)}});
    VariableDictionary scriptVars;
    report.setDataSet(&rows, QString::fromLatin1(PrintReports::dataSetName),
                      QString::fromLatin1(PrintReports::queryName));
    report.setScriptVariables(&scriptVars);
    report.setVariable(QStringLiteral("atDateAt"), QDate(2001, 12, 1));
    PreparedDocument doc;
    ReportError prepareError;
    const bool ok = report.prepare(&doc, &prepareError, [](int done, int) { return done < MaxBandRuns; });
    if (ok)
        check(!doc.pages.isEmpty(), "a prepared document without pages");
    else
        check(!prepareError.message.isEmpty(), "a layout failed without a message");
    return 0;
}
