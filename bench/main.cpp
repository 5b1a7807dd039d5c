// SPDX-License-Identifier: GPL-3.0-or-later
// ats-bench: the cost of a report, measured against what SQLite itself spends.
//
//   ats-bench report DB LABEL [RUNS [CASE]]  floor, count and whole path of the eight report
//                                      cases, or of those whose title contains CASE ("day calls year")
//   ats-bench floor DB [RUNS [CASE]]   the floor alone, without a window in the process
//   ats-bench plans DB                 the query plans of every statement shape
//   ats-bench daycount [RUNS]          the day count over 46,000 days
//   ats-bench pdf OUTDIR [RUNS]        the printed day-by-day document of 366 days, and its PDF
//   ats-bench print DB [RUNS]          the printed day-by-day document of 46,000 days: the window's
//                                      "Печать" up to its preview against the headless prepare and PDF
//   ats-bench print-window DB [PRINTS] "Печать" of those 46,000 days in a new window, once or PRINTS
//                                      times, for timing the whole process beside `ats-report report
//                                      --pdf`; 0 gives the window and its report alone
//   ats-bench startup INI [RUNS]       start-up to the main window beside a bare Qt window
//   ats-bench pair LABEL RUNS -- A... -- B...  two commands as new processes in turn, paired
//   ats-bench traffic DB [RUNS]        the traffic analysis of 2023 against the day-by-day report
//                                      statement of 2023, on the sqlite3 C API and through Qt SQL
//   ats-bench forecast DB [RUNS]       the 24-month capacity forecast of 2022–2023 against one traffic
//                                      analysis of the same 24 months, run in turn
//
// Every figure is the median of RUNS runs after one warm-up run.

#include "SampleSet.h"
#include "StageClock.h"
#include "StepRows.h"

#include "app/window/TForm1.h"
#include "data/Connector.h"
#include "data/ErrorDisplay.h"
#include "data/SqliteFunctions.h"
#include "data/TDMC.h"
#include "print/FontSubstitutes.h"
#include "print/MemoryDataSet.h"
#include "print/PdfExport.h"
#include "print/PrintReports.h"
#include "print/Report.h"
#include "print/preview/ReportPreviewDialog.h"
#include "report/Clock.h"
#include "report/DayCounter.h"
#include "report/DayNumber.h"
#include "data/ResultQuery.h"
#include "report/StatementBuilder.h"
#include "report/traffic/TrafficForecast.h"
#include "report/traffic/TrafficRun.h"

#include "app/window/DateEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QProcess>
#include <QProgressDialog>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryFile>

#include <sqlite3.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// Measured runs per figure. The timing loops count from 0 to g_runs inclusive and drop round 0 as
// the warm-up, so the default 7 means eight executions and seven samples. runsAt() in main() keeps
// it at 1 or more, so that a sample set is not left empty by the dropped round.
int g_runs = 7;

// The attribute has the compiler check the values against the format as it does for printf: the
// format is parameter 1 and the values start at parameter 2.
void say(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Flushes after each call, so that a finished table row appears at once even when standard output
// is a pipe or a file, where stdio would otherwise hold it back.
void say(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
    std::fflush(stdout);
}

// Only writes the message, to standard error, so that the figures on standard output stay free of
// it. It does not end the program: the caller must still return its own failure status.
void fail(const QString &message)
{
    std::fprintf(stderr, "ats-bench: %s\n", message.toLocal8Bit().constData());
}

// Collects messages instead of opening a dialog, which would wait for an operator. The list is not
// emptied between runs, so one message fails the later checks of the same window as well.
class Errors : public ErrorDisplay
{
public:
    QStringList shown;
    void showDbError(const DbError &e) override { shown << e.message; }
    void showMessage(const QString &t) override { shown << t; }
};

// One report to measure: it feeds both choicesOf(), for the statement, and Window::choose(), for
// the controls, so that the two sides run the same report.
struct Case
{
    // Not owned; the cases point it at string literals, which live as long as the program.
    const char *name;
    int kind;
    bool callCount;
    QDate from;
    QDate to;
};

// The benchmark databases hold 2023 for today 31.12.2023 (and December 2001).
const QDate kToday(2024, 1, 15);

// Two kinds by two measures by two periods give eight cases, the month before the year in each
// pair.
QList<Case> reportCases()
{
    QList<Case> cases;
    const QDate monthFrom(2023, 6, 1), monthTo(2023, 6, 30);
    const QDate yearFrom(2023, 1, 1), yearTo(2023, 12, 31);
    for (int kind : {int(ReportChoices::HourOfDay), int(ReportChoices::DayByDay)}) {
        for (bool calls : {false, true}) {
            // The second space in the "day" names lines them up with the "hour" names in the
            // table. The CASE filter therefore compares simplified() titles, where a run of spaces
            // counts as one.
            const char *name = kind == ReportChoices::HourOfDay ? (calls ? "hour calls" : "hour minutes")
                                                                : (calls ? "day  calls" : "day  minutes");
            cases.append({name, kind, calls, monthFrom, monthTo});
            cases.append({name, kind, calls, yearFrom, yearTo});
        }
    }
    return cases;
}

// Turns a case into the choices the statement builder takes. The day count is computed from the
// first day, the last day and the excluded weekdays already in `ch`, so these must be set before
// it.
ReportChoices choicesOf(const Case &c)
{
    ReportChoices ch;
    ch.kind = ReportChoices::Kind(c.kind);
    ch.callCount = c.callCount;
    ch.firstDay = DayNumber::fromDate(c.from);
    ch.lastDay = DayNumber::fromDate(c.to);
    ch.endOfDay = true; // the period ended before today
    ch.companyKey = qlonglong(1);
    ch.dayCount = DayCounter::compute(ch.firstDay, ch.lastDay, ch.excluded).text;
    ch.timeOfDay = QTime(10, 0);
    return ch;
}

// A read-only connection of the sqlite3 C API with the program's functions.
class RawDb
{
public:
    // Leaves the object invalid with the reason in m_error when the open or the registration
    // fails; callers ask isValid() before the first run. The functions belong to a connection in
    // SQLite, so this one needs its own registration.
    explicit RawDb(const QString &file)
    {
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, SQLITE_OPEN_READONLY, nullptr)
            != SQLITE_OK) {
            // SQLite usually hands back a handle even when the open fails, and the message is read
            // from it. A null handle means that it could not allocate one.
            m_error = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("no memory");
            return;
        }
        if (!SqliteFunctions::registerAll(m_db, &m_error))
            return;
        sqlite3_exec(m_db, "PRAGMA query_only = ON", nullptr, nullptr, nullptr);
    }
    // Also closes the handle of a failed open; closing null does nothing. run() and plan()
    // finalize their statements before they return, so no statement holds the connection open
    // here.
    ~RawDb() { sqlite3_close(m_db); }
    // The handle has one owner: a copy would close it a second time.
    RawDb(const RawDb &) = delete;
    RawDb &operator=(const RawDb &) = delete;

    // A failed run() or plan() sets m_error too, so this turns false after one, not only after a
    // failed open.
    bool isValid() const { return m_db && m_error.isEmpty(); }
    QString error() const { return m_error; }

    // Runs the statement and reads every column of every row; returns the rows read or -1.
    qint64 run(const QString &sql, const QList<BoundValue> &binds, double *checksum = nullptr)
    {
        // The statement is prepared anew on each call, so a timed run includes the parsing and
        // planning as well as the reading of the rows.
        sqlite3_stmt *stmt = nullptr;
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK) {
            m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
            return -1;
        }
        bindAll(stmt, binds);
        long long rows = 0;
        double sum = 0;
        const int rc = stepRows(stmt, &rows, &sum);
        // Anything but SQLITE_DONE means that the stepping stopped early, so the rows counted so
        // far are replaced by -1. The message is taken before the statement is finalized, while it
        // still belongs to this failure.
        if (rc != SQLITE_DONE) {
            m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
            rows = -1;
        }
        sqlite3_finalize(stmt);
        // The sum of the values read. For a one-row count statement it is the count itself: a
        // result of 120000 gives 1 row and a checksum of 120000.0, which is how benchReport() gets
        // its number of calls.
        if (checksum)
            *checksum = sum;
        return rows;
    }

    // Returns the plan's lines without running the statement. An empty list means that it could
    // not be prepared, with the reason in error().
    QStringList plan(const QString &sql, const QList<BoundValue> &binds)
    {
        QStringList lines;
        sqlite3_stmt *stmt = nullptr;
        const QByteArray text = "EXPLAIN QUERY PLAN " + sql.toUtf8();
        if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK) {
            m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
            return lines;
        }
        bindAll(stmt, binds);
        // Column 3 of EXPLAIN QUERY PLAN is the readable detail; the columns before it are numbers
        // that link the plan's nodes.
        while (sqlite3_step(stmt) == SQLITE_ROW)
            lines << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 3)));
        sqlite3_finalize(stmt);
        return lines;
    }

private:
    // The statement's values as the program binds them on SQLite.
    static void bindAll(sqlite3_stmt *stmt, const QList<BoundValue> &binds)
    {
        for (const BoundValue &b : binds) {
            // The names in `binds` carry no colon, but SQLite looks a parameter up with its
            // prefix. Index 0 means that the statement has no such parameter, and the value is
            // passed over.
            const int i = sqlite3_bind_parameter_index(stmt, (":" + b.name.toUtf8()).constData());
            if (i == 0)
                continue;
            // Null is tested first, since a null value can still have a type. For text, -1 has
            // SQLite read up to the terminator, and SQLITE_TRANSIENT makes it copy the bytes,
            // which is needed because the UTF-8 temporary is gone once the call ends. Other types
            // are bound as whole numbers.
            if (b.value.isNull())
                sqlite3_bind_null(stmt, i);
            else if (b.value.typeId() == QMetaType::QString)
                sqlite3_bind_text(stmt, i, b.value.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
            else
                sqlite3_bind_int64(stmt, i, b.value.toLongLong());
        }
    }

    // Owned; opened in the constructor and closed in the destructor.
    sqlite3 *m_db = nullptr;
    QString m_error;
};

// The yardstick behind the "f/c" column: the cheapest pass over the calls of the same company and
// period. The dates are written into the text and only the company is bound. The upper bound
// carries 23:59:59 so that the last day counts in full.
QString countStatement(const ReportChoices &c)
{
    return QStringLiteral("SELECT count(*) FROM v_ats_2 WHERE (id_company=:company and start_time BETWEEN "
                          "to_date('%1','DD.MM.YYYY') AND to_date('%2 23:59:59','DD.MM.YYYY HH24:MI:SS'))")
        .arg(DayNumber::text(c.firstDay), DayNumber::text(c.lastDay));
}

// The main window over the file's data module, as the program starts it.
class Window
{
public:
    bool open(const QString &file, QString *why)
    {
        // Only the file name is set and no login prompt is passed. The data module must be loaded
        // before the form is built over it, and FormCreate() is called by hand before the show, as
        // the program's own start does.
        ConnectionSettings s;
        s.database = file;
        m_dmc = std::make_unique<TDMC>();
        if (!m_dmc->load(s, &m_connector, nullptr, &m_errors, why))
            return false;
        m_form = std::make_unique<TForm1>(m_dmc.get(), &m_errors);
        m_form->FormCreate();
        m_form->show();
        // Handles the posted show and paint events now, so that they do not fall into the first
        // timed click.
        QCoreApplication::processEvents();
        // The form may report trouble through m_errors while `why` stays empty, which is why
        // callers print both.
        return m_errors.shown.isEmpty();
    }
    ~Window()
    {
        // The form goes first because it points to the data module. The connection can be removed
        // only after both: Qt wants no user of a connection left when its name is removed. The
        // `false` keeps database() from opening it again just to close it.
        m_form.reset();
        m_dmc.reset();
        QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).close();
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    }

    // Borrowed, like database(): valid only while this Window lives.
    TForm1 *form() const { return m_form.get(); }
    CallDatabase *database() const { return m_dmc.get(); }
    QStringList errors() const { return m_errors.shown; }

    // The state between two clicks: whatever the last report left to paint is painted, as
    // the event loop does while the operator looks at it.
    void settle()
    {
        // Called outside the timed parts, so that painting left over from one click is not charged
        // to the next. processEvents() delivers what is queued, and repaint() then paints the form
        // at once instead of queueing another event.
        QCoreApplication::processEvents();
        m_form->repaint();
    }

    void choose(const Case &c)
    {
        // Sets the controls and calls the type's click handler directly. The report itself runs
        // only with Button2Click(), so this setup stays out of the timing.
        m_form->DateEditAt->setDate(c.from);
        m_form->DateEditTo->setDate(c.to);
        m_form->setTypeRepIndex(c.kind);
        m_form->TypeRepClick();
        m_form->ToCall->setChecked(c.callCount);
    }

private:
    // Members are destroyed in reverse order, so m_errors, declared first, outlives the form and
    // the data module, which were given its address.
    Errors m_errors;
    // The data module keeps using its connector (to open a changed file again).
    SqlConnector m_connector;
    // Declared before m_form for the same reason: the form holds a plain pointer to it.
    std::unique_ptr<TDMC> m_dmc;
    std::unique_ptr<TForm1> m_form;
};

// The median milliseconds of the statement in ats-bench-floor, the floor as a process of its
// own (SQLite and the SQL functions, no Qt): RUNS runs after one warm-up, in that process.
// The statement goes to it as `ats-report report --sql` prints it. -1 when it fails.
double floorProcessMs(const QString &file, const Statement &st)
{
    // Deleted with this object at the end of the function, after the other process has read it.
    QTemporaryFile statement;
    if (!statement.open())
        return -1;
    QString text;
    for (const QString &line : st.lines)
        text += line + QLatin1Char('\n');
    // The empty line ends the statement: the reader takes what follows as `name=value` lines. A
    // null value is written as nothing after the equals sign, which the reader binds as NULL.
    text += QLatin1Char('\n');
    for (const BoundValue &b : st.binds)
        text += b.name + QLatin1Char('=') + (b.value.isNull() ? QString() : b.value.toString()) + QLatin1Char('\n');
    statement.write(text.toUtf8());
    // Without the flush the other process could open the file while part of the text is still in
    // this one's buffer.
    statement.flush();
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Looked for beside this program. One run more than g_runs is asked for, to make up for the
    // warm-up, which that process does not leave out of its median.
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/ats-bench-floor"),
            {file, statement.fileName(), QString::number(g_runs + 1)});
    // Waits up to 600000 ms, ten minutes. A program that could not be started also ends here,
    // since waitForFinished() then returns false.
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return -1;
    // "N rows, checksum C, median M ms of R runs" (the warm-up run is one of them)
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    // Skips the 7 characters of "median " and reads up to the next space: "median 12.34 ms of 8
    // runs" gives 12.34. The median is printed only for more than one run, which g_runs + 1
    // guarantees.
    const qsizetype at = out.indexOf(QLatin1String("median "));
    return at < 0 ? -1 : out.mid(at + 7).section(QLatin1Char(' '), 0, 0).toDouble();
}

// Measures each chosen case in four ways: the statement on the C API, the window's report click,
// the plain count, and the statement in a process without Qt. An empty `only` selects all the
// cases.
int benchReport(const QString &file, const QString &label, const QString &only)
{
    RawDb raw(file);
    if (!raw.isValid()) {
        fail(raw.error());
        return 1;
    }
    Window window;
    QString why;
    if (!window.open(file, &why)) {
        fail(why + window.errors().join(QLatin1Char('\n')));
        return 1;
    }
    // The ratio columns: "p/f" is the path over the floor in this process, "p/fp" the path over
    // the floor in its own process, and "f/c" the floor over the count.
    say("%-6s %-13s %-6s %9s %6s %10s %10s %10s %10s %7s %7s %7s\n", "db", "report", "period", "calls", "rows",
        "count ms", "floor ms", "fl.proc", "path ms", "p/f", "p/fp", "f/c");
    for (const Case &c : reportCases()) {
        // Tells the two periods apart by month number: June to June is a month, January to
        // December a year.
        const bool month = c.from.month() == c.to.month();
        const QString title = QLatin1String(c.name) + (month ? QLatin1String(" month") : QLatin1String(" year"));
        if (!only.isEmpty() && !title.simplified().contains(only.simplified()))
            continue;
        const ReportChoices ch = choicesOf(c);
        const Statement st = StatementBuilder::build(ch);
        const QString count = countStatement(ch);
        const QList<BoundValue> company{BoundValue{QStringLiteral("company"), qlonglong(1)}};
        // The controls must describe the same report as `ch`; the comparison of row counts below
        // depends on it.
        window.choose(c);

        SampleSet floorMs, pathMs, countMs;
        qint64 rows = -1, pathRows = -1, calls = -1;
        double countValue = 0;
        for (int r = 0; r <= g_runs; ++r) {
            // Sets for this round alone. Each takes one time, so its median() is simply that time,
            // and it goes into the totals only when the round is not the warm-up.
            SampleSet f, p, k;
            // Floor, path and count take turns within a round, so that a slow spell of the machine
            // touches all three and not just one column.
            f.time([&] { rows = raw.run(st.text(), st.binds); });
            window.settle();
            // The path ends when the click handler has returned and the result can tell its rows.
            // What is then still queued for painting is handled by settle() in the next round,
            // outside the timing.
            p.time([&] {
                window.form()->Button2Click();
                pathRows = window.database()->result()->rowCount();
            });
            k.time([&] { calls = raw.run(count, company, &countValue); });
            if (r == 0)
                continue; // warm-up
            floorMs.add(f.median());
            pathMs.add(p.median());
            countMs.add(k.median());
        }
        if (rows < 0 || calls < 0) {
            fail(raw.error());
            return 1;
        }
        // Times are compared only when the window and the bare statement gave the same number of
        // rows; otherwise the two sides did not do the same work.
        if (pathRows != rows || !window.errors().isEmpty()) {
            fail(QStringLiteral("%1: the window shows %2 rows, the statement gives %3 %4")
                     .arg(QLatin1String(c.name))
                     .arg(pathRows)
                     .arg(rows)
                     .arg(window.errors().join(QLatin1Char(' '))));
            return 1;
        }
        const double processMs = floorProcessMs(file, st);
        // Covers the -1 of a failure and also a zero, by which the ratio below would divide.
        if (processMs <= 0) {
            fail(QStringLiteral("%1: ats-bench-floor failed").arg(QLatin1String(c.name)));
            return 1;
        }
        // The ratios are quotients of medians. With a path of 12 ms, a floor of 10 ms, 8 ms in the
        // separate process and a count of 5 ms, the row ends in 1.200, 1.500 and 2.00.
        say("%-6s %-13s %-6s %9lld %6lld %10.2f %10.2f %10.2f %10.2f %7.3f %7.3f %7.2f\n", qPrintable(label), c.name,
            month ? "month" : "year", qlonglong(countValue), rows, countMs.median(), floorMs.median(), processMs,
            pathMs.median(), pathMs.median() / floorMs.median(), pathMs.median() / processMs,
            floorMs.median() / countMs.median());
    }
    return 0;
}

// The floor alone, in a process without the window: the statement on the sqlite3 C API.
int benchFloor(const QString &file, const QString &only)
{
    // Only this connection is opened, so no grid, form or Qt SQL connection shares the process's
    // memory with the measured statement.
    RawDb raw(file);
    if (!raw.isValid()) {
        fail(raw.error());
        return 1;
    }
    for (const Case &c : reportCases()) {
        const bool month = c.from.month() == c.to.month();
        const QString title = QLatin1String(c.name) + (month ? QLatin1String(" month") : QLatin1String(" year"));
        if (!only.isEmpty() && !title.simplified().contains(only.simplified()))
            continue;
        const Statement st = StatementBuilder::build(choicesOf(c));
        // Collects the rounds after the warm-up, whose time is dropped here as in benchReport().
        SampleSet ms;
        qint64 rows = 0;
        for (int r = 0; r <= g_runs; ++r) {
            SampleSet s;
            s.time([&] { rows = raw.run(st.text(), st.binds); });
            if (r > 0)
                ms.add(s.median());
        }
        say("%-19s %6lld rows %10.2f ms\n", qPrintable(title.simplified()), rows, ms.median());
    }
    return 0;
}

// Goes through the eight statement shapes: two kinds, two measures, with and without the optional
// conditions. A scan makes the exit status 1, so that a script can use this command as a check.
int benchPlans(const QString &file)
{
    RawDb raw(file);
    if (!raw.isValid()) {
        fail(raw.error());
        return 1;
    }
    int scans = 0;
    for (int kind : {int(ReportChoices::HourOfDay), int(ReportChoices::DayByDay)}) {
        for (bool calls : {false, true}) {
            for (bool filters : {false, true}) {
                Case c{"", kind, calls, QDate(2023, 6, 1), QDate(2023, 6, 30)};
                ReportChoices ch = choicesOf(c);
                // Fills the optional choices at once, so that the planner sees their conditions
                // together. The values need not occur in the database, as the statement is planned
                // and not run.
                if (filters) {
                    ch.trunk = QStringLiteral("101");
                    ch.route = QStringLiteral("1");
                    ch.calling = QStringLiteral("74951234567");
                    ch.called = QStringLiteral("1234567");
                    ch.excluded[5] = ch.excluded[6] = true;
                }
                const Statement st = StatementBuilder::build(ch);
                const QStringList plan = raw.plan(st.text(), st.binds);
                say("%s, %s, %s:\n", kind == ReportChoices::HourOfDay ? "hour of day" : "day by day",
                    calls ? "calls" : "minutes", filters ? "all filters and two weekdays" : "no filter");
                // A statement that was prepared has at least one plan line, so an empty plan is
                // taken as a failure.
                if (plan.isEmpty()) {
                    fail(raw.error());
                    return 1;
                }
                for (const QString &line : plan) {
                    // Counts only lines that begin with "SCAN v_". A scan of a subquery under
                    // another name is not counted, while a scan through a covering index would be,
                    // because SQLite begins that line with the same words.
                    const bool scan = line.startsWith(QLatin1String("SCAN v_"));
                    scans += scan ? 1 : 0;
                    say("  %s%s\n", qPrintable(line), scan ? "   <-- a scan of a table" : "");
                }
            }
        }
    }
    say("%s\n", scans ? "plans: a table is scanned" : "plans: every table read is a search on an index");
    return scans ? 1 : 0;
}

int benchDayCount()
{
    // The count alone, without the window's controls and caption.
    const QDate from(1950, 1, 1);
    // Both ends belong to the period, so 45,999 days are added to get 46,000.
    const QDate to = from.addDays(45999);
    std::array<bool, 7> excluded{};
    excluded[0] = excluded[2] = excluded[4] = true;
    const qint64 a = DayNumber::fromDate(from), b = DayNumber::fromDate(to);
    // One call is too short for a single reading, so 1000 are timed together and the sample is
    // divided by 1000: 2 ms for the lot is 0.002 ms a call.
    const int inner = 1000;
    SampleSet computeMs;
    QString text;
    for (int r = 0; r <= g_runs; ++r) {
        SampleSet s;
        s.time([&] {
            // The last day alternates between `b` and the day after, so that two calls in a row do
            // not get the same arguments.
            for (int i = 0; i < inner; ++i)
                text = DayCounter::compute(a, b + (i & 1), excluded).text;
        });
        if (r > 0)
            computeMs.add(s.median() / inner);
    }
    say("DayCounter::compute over 46,000 days, three weekdays out: %.4f ms (days %s)\n", computeMs.median(),
        qPrintable(text));
    return 0;
}

// The same length of period as benchDayCount(), but through the form's own method, so the cost of
// reading the controls and showing the caption is included.
int benchUpdateDayCount(const QString &file)
{
    Window window;
    QString why;
    if (!window.open(file, &why)) {
        fail(why + window.errors().join(QLatin1Char('\n')));
        return 1;
    }
    TForm1 *f = window.form();
    const QDate from(1950, 1, 1);
    // The dates and check boxes are set before the clock starts, so whatever their changes set off
    // is left out and only the direct calls below are timed.
    f->DateEditAt->setDate(from);
    f->DateEditTo->setDate(from.addDays(45999));
    f->Monday->setChecked(true);
    f->Wednesday->setChecked(true);
    f->Friday->setChecked(true);
    const int inner = 200;
    SampleSet ms;
    for (int r = 0; r <= g_runs; ++r) {
        SampleSet s;
        s.time([&] {
            for (int i = 0; i < inner; ++i)
                f->UpdateDayCount();
        });
        if (r > 0)
            ms.add(s.median() / inner);
    }
    say("TForm1::UpdateDayCount over 46,000 days, three weekdays checked: %.4f ms (%s, DayCount %s)\n",
        ms.median(), qPrintable(f->lblInfoDays->text()), qPrintable(f->DayCount));
    return 0;
}

// Made-up rows for 2024, a leap year, hence 366. They depend only on the day's number, so that
// each run lays out the same document and needs no database.
MemoryDataSet dayRows366()
{
    QVector<QVector<QVariant>> rows;
    const QDate first(2024, 1, 1);
    for (int d = 0; d < 366; ++d) {
        // `in` stays within 900 to 1399 and `out` within 700 to 1099. Day 20 gives 740 % 500 =
        // 240, so 1140 minutes in, and 1060 % 400 = 260, so 960 minutes out.
        const double in = 900 + (d * 37) % 500, out = 700 + (d * 53) % 400;
        // Minutes as HH:MM:SS, with 0.5 added to round to the nearest second: 1140 minutes are
        // 68,400 seconds, "19:00:00". The hours are not wrapped at 24, but the largest value here,
        // 1399 minutes, gives 23:19:00.
        const auto tm = [](double minutes) {
            const qint64 s = qint64(minutes * 60 + 0.5);
            return QStringLiteral("%1:%2:%3")
                .arg(s / 3600, 2, 10, QLatin1Char('0'))
                .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
                .arg(s % 60, 2, 10, QLatin1Char('0'));
        };
        rows.append({first.addDays(d), in, tm(in), out, tm(out)});
    }
    return MemoryDataSet({QStringLiteral("cdate"), QStringLiteral("I"), QStringLiteral("TM I"),
                          QStringLiteral("O"), QStringLiteral("TM O")},
                         rows);
}

// Times the layout and the PDF writing separately, with no window and no database: the template
// comes from the program's resources and the rows from dayRows366().
int benchPdf(const QString &outDir)
{
    installFontSubstitutes();
    Report report;
    ReportError error;
    if (!report.loadTemplate(QStringLiteral(":/templates/frReport2.xml"), &error)) {
        fail(QStringLiteral("the day-by-day template: %1").arg(error.text()));
        return 1;
    }
    // Given to the report by address, as the rows are below, so both stay in this scope for all
    // the rounds.
    VariableDictionary store;
    report.setScriptVariables(&store);
    report.setVariable(QStringLiteral("atNUMBER"), QString());
    report.setVariable(QStringLiteral("atTRUNK"), QString());
    // The period printed must fit the rows: dayRows366() runs from 1 January to 31 December 2024.
    report.setVariable(QStringLiteral("atDateAt"), QDate(2024, 1, 1));
    report.setVariable(QStringLiteral("AtDateTo"), QDate(2024, 12, 31));
    report.setVariable(QStringLiteral("atUNIT"), QStringLiteral("мин."));
    MemoryDataSet rows = dayRows366();
    report.setDataSet(&rows, QString::fromLatin1(PrintReports::dataSetName),
                      QString::fromLatin1(PrintReports::queryName));
    const QString file = QDir(outDir).filePath(QStringLiteral("days-366.pdf"));
    SampleSet prepareMs, pdfMs, bothMs;
    int pages = 0;
    for (int r = 0; r <= g_runs; ++r) {
        // A new document in each round, so that no layout starts with the pages of the one before.
        PreparedDocument doc;
        SampleSet p, w;
        bool ok = true;
        QString why;
        p.time([&] { ok = report.prepare(&doc, &error); });
        if (!ok) {
            fail(error.text());
            return 1;
        }
        // Each round writes to the same file name, so the size reported at the end is that of the
        // last round's file.
        w.time([&] { ok = writePdf(doc, file, &why); });
        if (!ok) {
            fail(why);
            return 1;
        }
        pages = int(doc.pages.size());
        if (r == 0)
            continue;
        prepareMs.add(p.median());
        pdfMs.add(w.median());
        // Summed within the round, since the median of sums is not the sum of medians. Prepare
        // times of 10, 20 and 30 with PDF times of 9, 1 and 5 give sums of 19, 21 and 35, so 21,
        // while the medians add up to 25.
        bothMs.add(p.median() + w.median());
    }
    say("day-by-day document of 366 rows (%d page(s), %lld bytes): prepare %.2f ms, PDF %.2f ms, "
        "both %.2f ms\n",
        pages, qlonglong(QFileInfo(file).size()), prepareMs.median(), pdfMs.median(), bothMs.median());
    return 0;
}

// A text object in a visible data band over 10,000 rows: what a row costs the layout
// when the band prints a line for it (the built-in templates' data bands are hidden).
int benchTextRows()
{
    installFontSubstitutes();
    // The names in the template must agree with setDataSet() below: the band reads from
    // frDBDataSet1 and the fields are taken from OCIQuery2. At the end of the text line the first
    // bracket closes the field and the next two, with the angle bracket, close the CDATA section.
    const QByteArray xml = R"(<?xml version="1.0"?>
<template version="1">
  <page width="758" height="1071"/>
  <band kind="masterData" name="Rows" height="18" dataSource="frDBDataSet1">
    <text name="Row" left="28" top="0" width="680" height="18" hideZeros="true">
      <format kind="date" pattern="DD.MM.YYYY"/>
      <lines><![CDATA[[OCIQuery2."CDATE"]: [OCIQuery2."I" #6.0]]]></lines>
    </text>
  </band>
</template>
)";
    Report report;
    ReportError error;
    if (!report.loadTemplate(xml, QStringLiteral("rows.xml"), &error)) {
        fail(error.text());
        return 1;
    }
    constexpr int rowCount = 10000;
    // Column order matters: the values of a row are matched by position with the names given to
    // `rows` below.
    QVector<QVector<QVariant>> data;
    for (int r = 0; r < rowCount; ++r)
        data.append({QDate(2001, 1, 1).addDays(r), double(r % 97) * 1.5, double(r % 13)});
    MemoryDataSet rows({QStringLiteral("CDATE"), QStringLiteral("I"), QStringLiteral("O")}, data);
    VariableDictionary store;
    report.setScriptVariables(&store);
    report.setDataSet(&rows, QStringLiteral("frDBDataSet1"), QStringLiteral("OCIQuery2"));
    SampleSet prepareMs;
    int pages = 0;
    for (int r = 0; r <= g_runs; ++r) {
        PreparedDocument doc;
        SampleSet p;
        bool ok = true;
        p.time([&] { ok = report.prepare(&doc, &error); });
        if (!ok) {
            fail(error.text());
            return 1;
        }
        // Kept outside the loop because the document itself ends with the round.
        pages = int(doc.pages.size());
        if (r > 0)
            prepareMs.add(p.median());
    }
    // The cost of a row is the median in milliseconds times 1000, divided by the 10,000 rows: 50
    // ms comes to 5.00 us.
    say("text rows: %d rows of a visible data band with one text object (%d pages): prepare %.2f ms, "
        "%.2f us a row\n",
        rowCount, pages, prepareMs.median(), prepareMs.median() * 1000.0 / rowCount);
    return 0;
}

// 01.01.1900 to 10.12.2025: 46,000 days, one row each in the day-by-day report.
const Case kLongDays{"day  minutes", int(ReportChoices::DayByDay), false, QDate(1900, 1, 1), QDate(2025, 12, 10)};

// Closes each preview as soon as it is shown, and counts what the print repaints on the way.
class PreviewCloser : public QObject
{
public:
    // Installed on the application, so it sees the events of its widgets without knowing them
    // beforehand. It counts from its construction to its destruction, so its scope sets what is
    // counted.
    explicit PreviewCloser(QWidget *grid) : m_grid(grid) { qApp->installEventFilter(this); }
    ~PreviewCloser() override { qApp->removeEventFilter(this); }
    int previews = 0;
    int progressPaints = 0;
    int gridPaints = 0;

protected:
    // Lets Button6Click() return without an operator: a preview that opens is told to close, and
    // the counters record what was shown and painted on the way.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *d = qobject_cast<ReportPreviewDialog *>(watched)) {
                ++previews;
                // Queued, because the Show event arrives while the dialog is still being shown.
                // The rejection is then delivered by the event loop that runs next, after the show
                // is complete.
                QMetaObject::invokeMethod(d, &QDialog::reject, Qt::QueuedConnection);
            }
        } else if (event->type() == QEvent::Paint) {
            if (qobject_cast<QProgressDialog *>(watched))
                ++progressPaints;
            else if (watched == m_grid)
                ++gridPaints;
        }
        // Only watches: false lets the event go on to its receiver, so the paints still cost what
        // they cost the operator.
        return false;
    }

private:
    // The grid's viewport, not the grid: a scroll area's contents are painted through its
    // viewport, which is where those paint events go.
    QWidget *m_grid;
};

// The window on the file with the result of kLongDays.
bool openLongDays(Window *window, const QString &file)
{
    // Brings the window to the state from which a print starts. A false return means that the
    // message has already been written.
    QString why;
    if (!window->open(file, &why)) {
        fail(why + window->errors().join(QLatin1Char('\n')));
        return false;
    }
    window->choose(kLongDays);
    window->form()->Button2Click();
    const int rows = window->database()->result()->rowCount();
    // The print figures hold for 46,000 rows, so any other number ends the benchmark here and no
    // different document gets measured.
    if (rows != 46000 || !window->errors().isEmpty()) {
        fail(QStringLiteral("the result of 01.01.1900-10.12.2025 holds %1 rows, not 46000 %2")
                 .arg(rows)
                 .arg(window->errors().join(QLatin1Char(' '))));
        return false;
    }
    // Paints the new result now, so that the first print does not pay for it.
    window->settle();
    return true;
}

// Compares the window's print click with the same layout done without a window. The window's time
// ends with its preview closed and writes no PDF, while the headless time includes one.
int benchPrint(const QString &file, const QString &outDir)
{
    installFontSubstitutes();
    Window window;
    if (!openLongDays(&window, file))
        return 1;
    TForm1 *form = window.form();
    ResultQuery *result = window.database()->result();
    // Counts how often the result changes its current row during a print; the window follows those
    // moves, the headless copy has nobody to tell.
    int gridMoves = 0;
    QObject::connect(result, &ResultQuery::currentRowChanged, form, [&gridMoves] { ++gridMoves; });

    // The headless command's objects over a copy of the same rows, connected to nothing.
    ResultQuery copy;
    {
        QVector<QVector<QVariant>> rows;
        // Copied cell by cell through the result's own interface, in its column order, so that
        // both sides print equal rows.
        rows.reserve(result->rowCount());
        for (int r = 0; r < result->rowCount(); ++r) {
            QVector<QVariant> row;
            for (int c = 0; c < result->columnCount(); ++c)
                row << result->value(r, c);
            rows << row;
        }
        copy.setRows(result->columnNames(), rows);
    }
    PrintReports headless(&copy);
    // The same kind and dates as the window's report. The report is chosen once and prepared again
    // in each round.
    Report &report = headless.choose(kLongDays.kind);
    PrintReports::setVariables(report, PageTitle{QString(), QString(), kLongDays.from, kLongDays.to, false});
    const QString pdf = QDir(outDir).filePath(QStringLiteral("days-46000.pdf"));

    SampleSet windowMs, headlessPrepareMs, headlessMs;
    int pages = 0, moves = 0, progressPaints = 0, gridPaints = 0;
    for (int r = 0; r <= g_runs; ++r) {
        SampleSet w, p, h;
        // The operator has looked at the first row before printing.
        result->setCurrentRow(0);
        window.settle();
        // Made after settle(), so that its counters hold the print's own paints and not those of
        // the move to the first row.
        PreviewCloser closer(form->DBGridEh1->viewport());
        // Reset after setCurrentRow(0), whose own move must not be counted.
        gridMoves = 0;
        w.time([&] { form->Button6Click(); });
        // Exactly one preview proves that the print got through: with none, the time would be that
        // of a print that stopped early.
        if (closer.previews != 1 || !window.errors().isEmpty()) {
            fail(QStringLiteral("the window's print opened %1 previews %2")
                     .arg(closer.previews)
                     .arg(window.errors().join(QLatin1Char(' '))));
            return 1;
        }
        // Ending on the last row shows that the layout went through the window's own result to its
        // end.
        if (result->currentRow() != result->rowCount() - 1) {
            fail(QStringLiteral("the print left the result on row %1").arg(result->currentRow()));
            return 1;
        }
        moves = gridMoves;
        progressPaints = closer.progressPaints;
        gridPaints = closer.gridPaints;
        // Finishes the window's painting before the headless part is timed.
        window.settle();

        PreparedDocument doc;
        ReportError error;
        QString why;
        bool ok = true;
        // The clocks are nested: `h` covers the layout and the PDF, `p` only the layout inside it.
        // When the layout fails, the && skips the PDF and `error` holds the reason.
        h.time([&] {
            p.time([&] { ok = report.prepare(&doc, &error); });
            ok = ok && writePdf(doc, pdf, &why);
        });
        if (!ok) {
            fail(error.text() + why);
            return 1;
        }
        pages = int(doc.pages.size());
        if (r == 0)
            continue;
        windowMs.add(w.median());
        headlessPrepareMs.add(p.median());
        headlessMs.add(h.median());
    }
    say("day-by-day document of 46,000 rows (%d page(s), PDF %lld bytes)\n", pages,
        qlonglong(QFileInfo(pdf).size()));
    say("window \"Печать\" up to the preview: %.1f ms (in the last run the grid moved %d times and was painted "
        "%d times, the progress window painted %d times)\n",
        windowMs.median(), moves, gridPaints, progressPaints);
    say("headless prepare: %.1f ms, prepare and PDF: %.1f ms\n", headlessPrepareMs.median(), headlessMs.median());
    // A quotient of medians; a value below 1 means that the window reached and closed its preview
    // in less time than the headless layout and PDF took.
    say("window / headless: %.2f\n", windowMs.median() / headlessMs.median());
    return 0;
}

// Prints in a new window, for a whole-process timing; no print gives the window and its
// report alone.
int benchPrintWindow(const QString &file, int prints)
{
    // Writes nothing when all goes well, as the timing is done from outside on the whole process.
    installFontSubstitutes();
    Window window;
    if (!openLongDays(&window, file))
        return 1;
    // One closer serves all the prints, so its counter must reach `prints` at the end. With 0
    // prints it stays 0 and the check still holds.
    PreviewCloser closer(window.form()->DBGridEh1->viewport());
    for (int i = 0; i < prints; ++i)
        window.form()->Button6Click();
    if (closer.previews != prints || !window.errors().isEmpty()) {
        fail(QStringLiteral("%1 prints opened %2 previews").arg(prints).arg(closer.previews));
        return 1;
    }
    return 0;
}

// The stages a started program printed (bench/StageClock.h), each "NAME NS", in order.
std::vector<std::pair<QByteArray, qint64>> stageClocks(const QByteArray &out)
{
    // "painted 123456" becomes the pair painted and 123456. A line without a space, with nothing
    // before it or with no whole number after it is dropped, and so is the empty piece after the
    // last line break.
    std::vector<std::pair<QByteArray, qint64>> stages;
    for (const QByteArray &line : out.split('\n')) {
        const qsizetype space = line.indexOf(' ');
        bool number = false;
        const qint64 ns = space > 0 ? line.mid(space + 1).trimmed().toLongLong(&number) : 0;
        if (number)
            stages.emplace_back(line.left(space), ns);
    }
    return stages;
}

// The medians of the stages of one program's start, in the order it reaches them: each from
// the stage before (the first from the launch), the last to the process's end.
class StagePhases
{
public:
    // Splits one run into consecutive pieces that add up to its whole time. Launched at 10 ms,
    // with "main" at 15, "painted" at 40 and the end at 50, it adds 5 to main, 25 to painted and
    // 10 to "end".
    void add(const std::vector<std::pair<QByteArray, qint64>> &stages, qint64 launchedNs, qint64 endedNs)
    {
        qint64 before = launchedNs;
        for (const auto &[name, ns] : stages) {
            phase(name).add(double(ns - before) / 1e6);
            before = ns;
        }
        phase("end").add(double(endedNs - before) / 1e6);
    }

    QString text() const
    {
        // Gives the medians in the order of m_phases, one decimal place each.
        QStringList parts;
        for (const auto &[name, times] : m_phases)
            parts << QStringLiteral("%1 %2").arg(QString::fromLatin1(name)).arg(times.median(), 0, 'f', 1);
        return parts.join(QStringLiteral(", "));
    }

private:
    // Finds the stage's samples or starts a new set. The reference is good only until another
    // stage is added, which may move the vector's contents, so callers use it at once.
    SampleSet &phase(const QByteArray &name)
    {
        for (auto &[n, times] : m_phases) {
            if (n == name)
                return times;
        }
        m_phases.emplace_back(name, SampleSet());
        return m_phases.back().second;
    }

    // A vector and not a map, since a map would sort the stages by name and lose the order in
    // which they were reached.
    std::vector<std::pair<QByteArray, SampleSet>> m_phases;
};

int benchStartup(const QString &ini)
{
    // Each a new process, in turn, after one warm-up round: the program up to its first paint
    // and up to the chart drawn after it, a bare Qt Widgets window, and the same bare window
    // loading every library the program's window loads to its first paint. Medians of wall
    // times and of the ratios round by round. The whole process is timed, as everywhere
    // here; the time to the first paint itself and to each stage before it is read too, from
    // the clock each program prints as it reaches them (bench/StageClock.h).
    const QString dir = QCoreApplication::applicationDirPath();
    // The order is relied on below, where the results are read by index: 0 is the program up to
    // its first paint, 1 the program up to the chart, 2 the bare window and 3 the bare window with
    // the libraries.
    const struct { QString program; QStringList args; } runs[] = {
        {dir + QStringLiteral("/../ats-bench-startup"), {QStringLiteral("--config"), ini}},
        {dir + QStringLiteral("/../ats-bench-startup"), {QStringLiteral("--complete"), QStringLiteral("--config"), ini}},
        {dir + QStringLiteral("/ats-bench-bare-window"), {}},
        {dir + QStringLiteral("/ats-bench-bare-window-linked"), {}},
    };
    constexpr int kinds = int(sizeof runs / sizeof runs[0]);
    SampleSet ms[kinds], toBare, toLinked, completeToBare, paintMs[kinds], paintToBare;
    StagePhases phases[kinds];
    for (int r = 0; r <= g_runs; ++r) {
        // This round's figures, kept together so that the ratios can be taken within the round.
        double round[kinds] = {};
        double painted[kinds] = {};
        for (int k = 0; k < kinds; ++k) {
            QProcess p;
            p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            int code = -1;
            SampleSet one;
            qint64 launchedNs = 0;
            qint64 endedNs = 0;
            one.time([&] {
                // Read from CLOCK_MONOTONIC, which is one clock for the whole system, so times
                // printed by the started process can be subtracted from it directly.
                launchedNs = stageClockNs();
                p.start(runs[k].program, runs[k].args);
                p.waitForFinished(60000);
                endedNs = stageClockNs();
                code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
            });
            const auto stages = stageClocks(p.readAllStandardOutput());
            // The stages are searched by name, as the programs print different ones before
            // "painted". A run without that line has no time to the paint and ends the benchmark.
            const auto paint = std::find_if(stages.begin(), stages.end(),
                                            [](const auto &stage) { return stage.first == "painted"; });
            if (code != 0 || paint == stages.end()) {
                fail(QStringLiteral("%1 ended with %2%3")
                         .arg(runs[k].program)
                         .arg(code)
                         .arg(paint == stages.end() ? QStringLiteral(", no painted clock") : QString()));
                return 1;
            }
            round[k] = one.median();
            painted[k] = double(paint->second - launchedNs) / 1e6;
            // The warm-up is left out here, since StagePhases keeps whatever it is given.
            if (r > 0)
                phases[k].add(stages, launchedNs, endedNs);
        }
        if (r == 0)
            continue;
        for (int k = 0; k < kinds; ++k) {
            ms[k].add(round[k]);
            paintMs[k].add(painted[k]);
        }
        // Both times come from the same round, so a slow spell of the machine largely cancels out
        // in the ratio, which it would not do between medians from different rounds.
        toBare.add(round[0] / round[2]);
        toLinked.add(round[0] / round[3]);
        completeToBare.add(round[1] / round[2]);
        // Uses the times to the paint, so how long either process takes to shut down does not
        // enter.
        paintToBare.add(painted[0] / painted[2]);
    }
    say("start-up to the first paint: %.1f ms; to the chart drawn: %.1f ms; a bare Qt Widgets window: %.1f ms; "
        "the bare window with the program's libraries: %.1f ms\n",
        ms[0].median(), ms[1].median(), ms[2].median(), ms[3].median());
    say("ratios (medians round by round): first paint / bare %.2f, first paint / bare with the libraries %.2f, "
        "chart drawn / bare %.2f\n",
        toBare.median(), toLinked.median(), completeToBare.median());
    say("to the paint itself, the process's end left out: the program %.1f ms, the bare window %.1f ms, "
        "the bare window with the libraries %.1f ms; program / bare %.2f\n",
        paintMs[0].median(), paintMs[2].median(), paintMs[3].median(), paintToBare.median());
    say("stages, ms from the one before (medians): the program: %s\n", qPrintable(phases[0].text()));
    say("  the bare window: %s\n", qPrintable(phases[2].text()));
    say("  the bare window with the libraries: %s\n", qPrintable(phases[3].text()));
    return 0;
}

// Two commands, each a new process, in turn (A B A B ...) after one warm-up run of each; the
// medians of their wall times and of the ratio A/B pair by pair. Standard output is thrown
// away; a command that fails ends the measurement.
int benchPair(const QString &label, const QStringList &a, const QStringList &b)
{
    // Index 0 is command A and index 1 command B; the output calls them "program" and "floor".
    SampleSet times[2], ratios;
    for (int r = 0; r <= g_runs; ++r) {
        double round[2] = {};
        for (int k = 0; k < 2; ++k) {
            const QStringList &command = k == 0 ? a : b;
            QProcess p;
            p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            // Sent to the null device, so that the time does not include passing a command's
            // output through this process.
            p.setStandardOutputFile(QProcess::nullDevice());
            int code = -1;
            SampleSet one;
            one.time([&] {
                // The first word is the program and the rest its arguments, started without a
                // shell. The list must not be empty, which main() checks before the call.
                p.start(command.first(), command.mid(1));
                p.waitForFinished(600000);
                code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
            });
            if (code != 0) {
                fail(QStringLiteral("%1 ended with %2").arg(command.join(QLatin1Char(' '))).arg(code));
                return 1;
            }
            round[k] = one.median();
        }
        if (r == 0)
            continue;
        times[0].add(round[0]);
        times[1].add(round[1]);
        // A pair of 30 ms and 20 ms adds 1.5. The printed ratio is the median of these and need
        // not equal the quotient of the two printed medians.
        ratios.add(round[0] / round[1]);
    }
    say("%-24s program %9.1f ms  floor %9.1f ms  program/floor %5.2f\n", qPrintable(label), times[0].median(),
        times[1].median(), ratios.median());
    return 0;
}

// The traffic analysis of a year streams every selected call through the analysis; the
// day-by-day report of the same year reads the same calls once for its groups.
int benchTraffic(const QString &file)
{
    const Case year{"day  minutes", int(ReportChoices::DayByDay), false, QDate(2023, 1, 1), QDate(2023, 12, 31)};
    const ReportChoices c = choicesOf(year);
    const Statement day = StatementBuilder::build(c);
    RawDb raw(file);
    if (!raw.isValid()) {
        fail(raw.error());
        return 1;
    }
    // A connection name of its own. The analysis is given this name and not a handle.
    const QString name = QStringLiteral("bench-traffic");
    {
        // The handle lives only in this block: removeDatabase() at the end expects that no
        // QSqlDatabase object for the name is left.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            fail(db.lastError().text());
            return 1;
        }
        QString error;
        // The driver's handle is a QVariant that contains an sqlite3 pointer, so constData() is
        // the address of that pointer and one dereference gives the connection. Registering on
        // `raw` does not cover this second connection.
        if (!SqliteFunctions::registerAll(*static_cast<sqlite3 *const *>(db.driver()->handle().constData()), &error)) {
            fail(error);
            return 1;
        }
    }
    const Statement traffic = TrafficRun::statement(c);
    // Four views of the same year: the day statement on the C API and through Qt SQL, the whole
    // analysis, and the analysis's statement alone. The last shows how much of the analysis is
    // spent in SQLite.
    SampleSet floorMs, qtMs, trafficMs, trafficFloorMs;
    qint64 dayRows = 0, trafficRows = 0;
    TrafficRun::Outcome out;
    for (int r = 0; r <= g_runs; ++r) {
        SampleSet f, q, t;
        f.time([&] { dayRows = raw.run(day.text(), day.binds); });
        SampleSet tf;
        tf.time([&] { trafficRows = raw.run(traffic.text(), traffic.binds); });
        q.time([&] {
            // The query is made inside the timed part, so preparing and binding count, as they do
            // in RawDb::run(). Forward-only spares Qt from caching the rows already passed.
            QSqlQuery query(QSqlDatabase::database(name));
            query.setForwardOnly(true);
            query.prepare(day.text());
            for (const BoundValue &b : day.binds)
                query.bindValue(QLatin1Char(':') + b.name, b.value);
            query.exec();
            while (query.next()) {
                // Fetches the day-by-day report's five columns, so that the values are converted
                // and not merely stepped over.
                for (int i = 0; i < 5; ++i)
                    query.value(i);
            }
        });
        t.time([&] { out = TrafficRun::run(name, c, {}); });
        if (r > 0) {
            floorMs.add(f.median());
            qtMs.add(q.median());
            trafficMs.add(t.median());
            trafficFloorMs.add(tf.median());
        }
    }
    // The outcome is that of the last round. Its result is printed only if that analysis ran.
    if (!out.ran) {
        fail(out.error.text());
        return 1;
    }
    // The busy hour is optional; -1 is printed when the analysis found none.
    say("2023, company 1: day-by-day statement %.2f ms on the C API (%lld rows), %.2f ms through Qt SQL;\n"
        "traffic analysis %.2f ms (%lld trunks, busy hour %d h, %.4f E); analysis / C API %.2f, / Qt SQL %.2f\n",
        floorMs.median(), qlonglong(dayRows), qtMs.median(), trafficMs.median(), qlonglong(out.result.trunks.size()),
        out.result.busyHour.value_or(-1), out.result.busyHourErlangs, trafficMs.median() / floorMs.median(),
        trafficMs.median() / qtMs.median());
    say("the traffic statement alone on the C API: %.2f ms (%lld rows)\n", trafficFloorMs.median(),
        qlonglong(trafficRows));
    // The query and its handle ended inside the timed lambda, so the name is free to be removed.
    QSqlDatabase::removeDatabase(name);
    return 0;
}

// The forecast of 24 months reads the months once, as one traffic analysis of them does,
// and then takes each month's busy hour from the analysis: measured side by side with that
// analysis, in turn, the ratio round by round.
int benchForecast(const QString &file)
{
    const QString name = QStringLiteral("bench-forecast");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            fail(db.lastError().text());
            return 1;
        }
        QString error;
        if (!SqliteFunctions::registerAll(*static_cast<sqlite3 *const *>(db.driver()->handle().constData()), &error)) {
            fail(error);
            return 1;
        }
    }
    // Only the company is chosen here; the period is filled in by TrafficForecast::months() from
    // the fixed date, so the computer's date does not change the work.
    ReportChoices company;
    company.companyKey = qlonglong(1);
    const ReportChoices months = TrafficForecast::months(company, 24, kToday);
    // The same options go to both runs, so that the ratio compares the forecast's extra work and
    // not different settings.
    TrafficRun::Options options;
    options.channels = {{1, 30}, {2, 30}, {3, 30}};
    SampleSet trafficMs, forecastMs, ratios;
    TrafficRun::Outcome traffic;
    TrafficForecast::Outcome forecast;
    for (int r = 0; r <= g_runs; ++r) {
        SampleSet t, f;
        t.time([&] { traffic = TrafficRun::run(name, months, options); });
        f.time([&] { forecast = TrafficForecast::run(name, months, options); });
        if (r > 0) {
            trafficMs.add(t.median());
            forecastMs.add(f.median());
            ratios.add(f.median() / t.median());
        }
    }
    // Either failure ends the benchmark; when the analysis did run, the error printed is the
    // forecast's.
    if (!traffic.ran || !forecast.ran) {
        fail(traffic.ran ? forecast.error.text() : traffic.error.text());
        return 1;
    }
    // The last figure is the median of the ratios taken round by round, not the quotient of the
    // two times printed before it.
    say("%s – %s, company 1: traffic analysis %.1f ms, forecast of its %lld months %.1f ms "
        "(%lld trunks, %.4f E a month); forecast / analysis %.2f\n",
        qPrintable(DayNumber::text(months.firstDay)), qPrintable(DayNumber::text(months.lastDay)),
        trafficMs.median(), qlonglong(forecast.result.months.size()), forecastMs.median(),
        qlonglong(forecast.result.trunks.size()), forecast.result.fit.slope, ratios.median());
    QSqlDatabase::removeDatabase(name);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // Must come before the QApplication, which picks its platform plugin as it is constructed. A
    // value already set is kept, so the same commands can be run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // Fixes the program's date and time, so that the window behaves alike on any day the benchmark
    // is run and its date agrees with the databases.
    Clock::set(QDateTime(kToday, QTime(10, 0)));
    // QApplication has already taken out Qt's own options. After the program's name is removed,
    // the command is argument 0 and the database, directory or label follows from 1.
    QStringList args = app.arguments();
    args.removeFirst();
    // value() gives an empty string when there is no argument, which matches no command and ends
    // at the usage text.
    const QString command = args.value(0);
    // Leaves the default when the argument is absent. Text that is not a number converts to 0, and
    // qMax raises that to 1.
    const auto runsAt = [&](int i) {
        if (args.size() > i)
            g_runs = qMax(1, args.at(i).toInt());
    };
    if (command == QLatin1String("report") && args.size() >= 3) {
        runsAt(3);
        // A missing CASE comes back as an empty string, which selects all the cases.
        return benchReport(args.at(1), args.at(2), args.value(4));
    }
    if (command == QLatin1String("floor") && args.size() >= 2) {
        runsAt(2);
        return benchFloor(args.at(1), args.value(3));
    }
    if (command == QLatin1String("plans") && args.size() >= 2)
        return benchPlans(args.at(1));
    if (command == QLatin1String("daycount") && args.size() >= 2) {
        runsAt(2);
        // The bitwise | calls both benchmarks even when one fails, where || could skip the second;
        // the status is 1 if either returned 1.
        return benchDayCount() | benchUpdateDayCount(args.at(1));
    }
    if (command == QLatin1String("pdf") && args.size() >= 2) {
        runsAt(2);
        return benchPdf(args.at(1));
    }
    if (command == QLatin1String("text-rows")) {
        runsAt(1);
        return benchTextRows();
    }
    if (command == QLatin1String("print") && args.size() >= 2) {
        runsAt(2);
        // The PDF is written into the directory of the database file, which must therefore be
        // writable.
        return benchPrint(args.at(1), QFileInfo(args.at(1)).absolutePath());
    }
    // Unlike RUNS, the number of prints may be 0: that gives the window and its report alone, to
    // be subtracted from a run with prints.
    if (command == QLatin1String("print-window") && args.size() >= 2)
        return benchPrintWindow(args.at(1), args.size() > 2 ? qMax(0, args.at(2).toInt()) : 1);
    if (command == QLatin1String("startup") && args.size() >= 2) {
        runsAt(2);
        return benchStartup(args.at(1));
    }
    if (command == QLatin1String("traffic") && args.size() >= 2) {
        runsAt(2);
        return benchTraffic(args.at(1));
    }
    if (command == QLatin1String("forecast") && args.size() >= 2) {
        runsAt(2);
        return benchForecast(args.at(1));
    }
    if (command == QLatin1String("pair") && args.size() >= 6) {
        runsAt(2);
        // Looks for the second separator from argument 4 on. In "pair x 5 -- a b -- c d" it is
        // argument 6, so A is the two words from 4 and B the words from 7. The first "--" after A
        // ends it, so only B may contain one of its own.
        const qsizetype second = args.indexOf(QStringLiteral("--"), 4);
        // Both commands must have at least one word: `second > 4` makes sure of A and `second + 1
        // < args.size()` of B. Otherwise control falls through to the usage text.
        if (args.at(3) == QLatin1String("--") && second > 4 && second + 1 < args.size())
            return benchPair(args.at(1), args.mid(4, second - 4), args.mid(second + 1));
    }
    std::fputs("usage: ats-bench report DB LABEL [RUNS [CASE]] | floor DB [RUNS [CASE]] | plans DB | daycount DB [RUNS] | pdf OUTDIR [RUNS] | text-rows [RUNS]"
               " | print DB [RUNS] | print-window DB [PRINTS] | startup INI [RUNS] | traffic DB [RUNS]"
               " | forecast DB [RUNS]"
               " | pair LABEL RUNS -- A... -- B...\n",
               stderr);
    // Status 2 means a wrong command line; the benchmarks themselves return 1 when they fail.
    return 2;
}
