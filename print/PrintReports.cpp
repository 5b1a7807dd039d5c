#include "print/PrintReports.h"

#include "report/DayNumber.h"

#include <QCoreApplication>

static void initTemplateResources()
{
    Q_INIT_RESOURCE(templates);
}

PrintReports::PrintReports(ResultQuery *result)
    : frDBDataSet1(result)
{
    initTemplateResources();
    for (auto [report, path] : {std::pair{&frReport1, QStringLiteral(":/templates/frReport1.xml")},
                                std::pair{&frReport2, QStringLiteral(":/templates/frReport2.xml")}}) {
        ReportError e;
        if (!report->loadTemplate(path, &e))
            loadError = e.text();
        report->setDataSet(&frDBDataSet1);
        report->setScriptVariables(&scriptVariables);
    }
}

void PrintReports::setVariables(Report &report, const QString &number, const QString &trunk, const QDate &dateAt,
                                const QDate &dateTo, bool callCount)
{
    // A date box that holds no valid date gives the null date, 30.12.1899.
    const auto date = [](const QDate &d) { return d.isValid() ? d : DayNumber::epoch(); };
    report.setVariable(QStringLiteral("atNUMBER"), number);
    report.setVariable(QStringLiteral("atTRUNK"), trunk);
    report.setVariable(QStringLiteral("atDateAt"), date(dateAt));
    report.setVariable(QStringLiteral("atDateTo"), date(dateTo));
    report.setVariable(QStringLiteral("atUNIT"), unitLabel(callCount));
}
