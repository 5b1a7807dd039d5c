#include "print/PrintReports.h"

#include "report/DayNumber.h"

#include <QCoreApplication>

#include <iterator>

static void initTemplateResources()
{
    Q_INIT_RESOURCE(templates);
}

PrintReports::PrintReports(ResultQuery *result)
    : frDBDataSet1(result)
    , m_reports(std::size(templates))
{
    initTemplateResources();
    for (std::size_t i = 0; i < std::size(templates); ++i) {
        Report &report = m_reports[i];
        ReportError e;
        if (!report.loadTemplate(QString::fromLatin1(templates[i].resource), &e))
            loadError = e.text();
        report.setDataSet(&frDBDataSet1, QString::fromLatin1(dataSetName), QString::fromLatin1(queryName));
        report.setScriptVariables(&scriptVariables);
    }
}

Report &PrintReports::choose(int kind)
{
    std::size_t fallback = 0;
    for (std::size_t i = 0; i < std::size(templates); ++i) {
        if (templates[i].kind == kind)
            return m_reports[i];
        if (templates[i].kind == ReportChoices::DayByDay)
            fallback = i;
    }
    return m_reports[fallback];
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
