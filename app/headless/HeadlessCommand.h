// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/Connector.h"
#include "data/ErrorDisplay.h"
#include "data/Settings.h"
#include "data/CallDatabase.h"
#include "report/ReportChoices.h"
#include "report/ReportSession.h"
#include "report/Statement.h"
#include "report/StatementBuilder.h"
#include "report/TableExport.h"

#include <QByteArray>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>

// Errors of a command without a window go to standard error, control characters replaced
// (report/TerminalText.h).
class StderrErrors : public ErrorDisplay
{
public:
    static void write(const QString &text);
    void showDbError(const DbError &e) override { write(e.text() + QLatin1Char('\n')); }
    void showMessage(const QString &text) override { write(text + QLatin1Char('\n')); }
};

// What the commands without a window (`report`, `traffic`) share: the options that choose
// the selection and the outputs, and the steps from the settings to the statement. A
// command adds its own options and steps. A step that ends the command returns its exit
// status; one that lets it go on returns nothing.
class HeadlessCommand
{
public:
    using Status = std::optional<int>;

    // name: the command's word, which begins its usage errors; usage: its --help text.
    HeadlessCommand(QString name, QString usage);
    HeadlessCommand(const HeadlessCommand &) = delete;
    HeadlessCommand &operator=(const HeadlessCommand &) = delete;

    Status loadSettings();
    Status checkOutputs();
    Status connect();
    Status chooseCompany();
    // Begins the session's report: the choices completed once, its statement written.
    Status completeChoices();
    // --sql: prints the statements (each followed by a blank line and its bound values,
    // statements apart by a blank line) and ends the command.
    Status printStatements(const QList<Statement> &statements);
    int finish();

    // The lines of the usage texts that both commands share: the period, the filters and
    // the company, and the closing lines.
    static QString periodUsage();
    static QString filtersUsage();
    static QString closingUsage();

    // Runs `first`, then each step in turn while none ends the command; then finish().
    template<class C>
    static int run(C &command, Status first, std::initializer_list<Status (C::*)()> steps)
    {
        Status status = first;
        for (const auto step : steps) {
            if (status)
                return *status;
            status = (command.*step)();
        }
        return status ? *status : command.finish();
    }

protected:
    // Parses the shared options and `own`, checks that none is given twice and answers
    // --help. The values are read by readChoices() and by the command.
    Status parseOptions(const QStringList &args, const QList<QCommandLineOption> &own);
    // The shared options' values into the choices and the outputs.
    Status readChoices();
    // --csv, --pdf, --xlsx and --csv-dialect; called by readChoices().
    Status readOutputs();

    // Bad usage: the reason, then how the command is used.
    int bad(const QString &why) const;
    // A value the settings or the database rule out: the reason alone.
    int refused(const QString &why) const;
    static int failed(const QString &why);
    // The dates a period may hold, as the usage errors name them.
    static QString writableDates();
    // An operator's or the database's text in a message: quoted, on one line, a pasted page
    // by its beginning only.
    static QString quoted(const QString &text);

    // Standard output carries the command's own texts unless --csv -, --pdf - or --xlsx -
    // took it.
    bool textsToStdout() const { return !m_csvToStdout && !m_pdfToStdout && !m_xlsxToStdout; }
    // The option that took standard output from the texts, without its dashes.
    QString stdoutOption() const;
    // The command's text lines for standard output, control characters replaced; the CSV,
    // JSON, PDF and workbook go there as they are.
    void setTexts(const QString &text);
    // Writes `bytes` to the --csv or --pdf target, or keeps them for standard output.
    Status writeOutput(const QString &target, const QByteArray &bytes);
    // Writes `book` as a workbook to the --xlsx target.
    Status writeXlsxBook(const TableExport::Book &book);

    QCommandLineParser m_parser;
    QString m_config, m_company, m_csv, m_pdf, m_xlsx;
    std::optional<int> m_timeout; // --timeout, over the settings' own
    bool m_companyGiven = false, m_sql = false;
    bool m_csvToStdout = false, m_pdfToStdout = false, m_xlsxToStdout = false;
    TableExport::Dialect m_csvDialect = TableExport::Dialect::Rfc;
    QDate m_firstDay, m_lastDay;
    ReportChoices m_choices;
    // The values of the filter texts, read once when the options are.
    StatementBuilder::FilterValues m_filters;
    ConnectionSettings m_settings;
    StderrErrors m_errors;
    SqlConnector m_connector;
    CallDatabase m_database;
    ReportSession m_session{&m_database, m_database.result()};
    QByteArray m_stdout; // what goes to standard output, written at the end in one checked write

private:
    // The holdings as a message names them: each while they are few, else their number.
    QString holdingsText() const;

    QString m_name;
    QString m_usage;
};
