// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/CallDatabase.h"

#include "data/OracleLogin.h"
#include "data/SecretText.h"

#include "data/Connector.h"
#include "data/DatabaseThread.h"
#include "data/ErrorDisplay.h"
#include "data/LoginPrompt.h"
#include "data/ResultGridModel.h"

#include <QSqlDatabase>

// Logs in to the call database, keeps track of whether that login still holds, and runs the trunk,
// result and holdings queries over it. logIn() stores the settings and helpers that later steps
// rely on, so it comes before openAtLoad(), openQueries() and refreshConnection(). Logins go
// through ensureConnected(), except that refreshConnection() asks the connector directly for an
// embedded file. m_connected and m_session carry the state between them: noteError() clears the
// first, and a changed session number makes it stale. The holding lookups only read rows the
// holdings query already has.
CallDatabase::CallDatabase(QObject *parent)
    : QObject(parent)
    , m_trunkRoutes(new ResultQuery(this))
    , m_result(new ResultQuery(this))
    , m_holdings(new ResultQuery(this))
    , m_resultModel(new ResultGridModel(this))
    , m_holdingsModel(new ResultGridModel(this))
{
    m_trunkRoutes->setSql(trunkStatement());
    m_result->setSql(initialStatement().join(QLatin1Char('\n')));
    m_holdings->setSql(holdingsStatement());
    m_resultModel->setQuery(m_result);
    m_holdingsModel->setQuery(m_holdings);
}

CallDatabase::~CallDatabase() = default;

// For example, a sum of 3599.6 seconds is rounded to 3600 before it is split, giving 01:00:00;
// splitting first and rounding each part could show 60 seconds. The minutes column is rounded
// separately and gives 59.99 for the same sum.
QStringList CallDatabase::initialStatement()
{
    // The time texts round the seconds once and give the hours as many digits as they need.
    return {
        QStringLiteral("SELECT CDATE, Round(sum(inp)/60,2) I,to_char( floor(round(sum(inp))/3600),'FM999999999900') || ':' ||"),
        QStringLiteral("to_char(floor((round(sum(inp)) - floor(round(sum(inp))/3600)*3600)/60),'FM00') || ':' ||"),
        QStringLiteral("to_char(round(sum(inp)) - floor(round(sum(inp))/60)*60,'FM00') TMI, Round(sum(outp)/60,2) O,"),
        QString(),
        QStringLiteral("to_char( floor(round(sum(outp))/3600),'FM999999999900') || ':' ||"),
        QStringLiteral("to_char(floor((round(sum(outp)) - floor(round(sum(outp))/3600)*3600)/60),'FM00') || ':' ||"),
        QStringLiteral("to_char(round(sum(outp)) - floor(round(sum(outp))/60)*60,'FM00') TMO"),
        QStringLiteral("FROM v_ats_2"),
        QStringLiteral("WHERE (id_company=1 and start_time BETWEEN to_date('01.12.2001','DD.MM.YYYY') AND to_date('06.12.2001','DD.MM.YYYY'))"),
        QStringLiteral("AND dayofweek <> 7"),
        QStringLiteral("GROUP BY CDATE"),
    };
}

// Returns at once while m_connected is set, so callers may ask before every statement. Cancelled
// leaves *fatal untouched and the database unconnected, so the next call prompts again.
CallDatabase::Login CallDatabase::ensureConnected(QString *fatal)
{
    if (m_connected)
        return Login::Connected;
    if (m_settings.isEmbedded()) {
        DbError e;
        if (m_connector->connect(m_settings, &e) == Connector::Connected) {
            m_connected = true;
            // Remembered so that refreshConnection() can tell when the database thread has since
            // moved to another session.
            m_session = DatabaseThread::session();
            return Login::Connected;
        }
        *fatal = e.message;
        return Login::Fatal;
    }
    for (int attempt = 1; attempt <= 3; ++attempt) {
        // Without a prompt the stored settings are tried as they are, and only once, because the
        // first failure then ends the loop below.
        if (m_prompt && !m_prompt->ask(m_settings.user, m_settings.password, m_settings.database))
            return Login::Cancelled;
        DbError e;
        const Connector::Result r = m_connector->connect(m_settings, &e);
        // Read before the result is checked, because a successful login can carry a warning code
        // too.
        const int code = OracleLogin::code(e);
        if (r == Connector::Connected) {
            m_connected = true;
            m_session = DatabaseThread::session();
            // The password has served; the next login, if one is ever needed, asks for it.
            wipeSecret(m_settings.password);
            if (m_errors && !OracleLogin::warning(code).isEmpty())
                m_errors->showMessage(OracleLogin::warning(code));
            return Login::Connected;
        }
        // The exact Oracle answer decides; a driver's own judgement only where there is none.
        const QString stop = OracleLogin::stopMessage(code);
        // A code with a stop message ends the login even if attempts remain. Code 0 with
        // BadCredentials asks again; code 0 with another result does not.
        const bool again = stop.isEmpty() && (OracleLogin::asksAgain(code) || (code == 0 && r == Connector::BadCredentials));
        if (!again) {
            wipeSecret(m_settings.password);
            *fatal = stop.isEmpty() ? e.text() : stop + QLatin1Char('\n') + e.message;
            return Login::Fatal;
        }
        // Failures one and two are shown and followed by a new prompt; the third is returned
        // through *fatal instead of being shown here.
        if (attempt == 3 || !m_prompt) {
            wipeSecret(m_settings.password);
            *fatal = m_prompt ? QStringLiteral("Не удалось подключиться к базе данных после трёх попыток: %1").arg(e.message)
                              : e.message;
            return Login::Fatal;
        }
        if (m_errors)
            m_errors->showDbError(e);
    }
    return Login::Fatal;
}

QList<ResultQuery *> CallDatabase::queriesAtLoad() const
{
    // The choice made at login is kept, so a later openQueries() leaves the result query closed as
    // well.
    if (m_initial == InitialResult::LeftClosed)
        return {m_trunkRoutes, m_holdings};
    return {m_trunkRoutes, m_result, m_holdings};
}

bool CallDatabase::load(const ConnectionSettings &settings, Connector *connector, LoginPrompt *prompt,
                ErrorDisplay *errors, QString *fatal, InitialResult initial)
{
    return logIn(settings, connector, prompt, errors, fatal, initial) && openAtLoad(fatal);
}

bool CallDatabase::logIn(const ConnectionSettings &settings, Connector *connector, LoginPrompt *prompt,
                         ErrorDisplay *errors, QString *fatal, InitialResult initial)
{
    m_settings = settings;
    m_initial = initial;
    // An embedded file needs no password: none is kept.
    if (m_settings.isEmbedded())
        wipeSecret(m_settings.password);
    m_connector = connector;
    m_prompt = prompt;
    m_errors = errors;
    QString why;
    // Checked before the login, so nobody is asked for a password that no driver could use.
    const QString missing = connector->missingDriver(settings);
    if (!missing.isEmpty()) {
        *fatal = missing;
        return false;
    }
    // A cancelled login is not a failure here: logIn() returns true with isConnected() still
    // false, and openAtLoad() prompts again.
    if (ensureConnected(&why) == Login::Fatal) {
        *fatal = why;
        return false;
    }
    return true;
}

bool CallDatabase::openAtLoad(QString *fatal, DbError::Stop *stopped)
{
    QString why;
    // One opening per query; a cancelled login leaves that query closed and asks again at
    // the next. A stopped statement leaves its query closed, and is no failure.
    for (ResultQuery *q : queriesAtLoad()) {
        const Login l = ensureConnected(&why);
        if (l == Login::Fatal) {
            *fatal = why;
            return false;
        }
        if (l == Login::Cancelled)
            continue;
        DbError e;
        if (!q->open(&e)) {
            if (e.stop != DbError::Stop::None) {
                // Only the first stop is recorded, so the caller must pass *stopped set to None.
                // The remaining queries are still tried.
                if (stopped && *stopped == DbError::Stop::None)
                    *stopped = e.stop;
                continue;
            }
            *fatal = e.text();
            return false;
        }
    }
    // Set even when cancelled logins or stops left queries closed. If every prompt is cancelled
    // with the result query included, load() asks five times: once in logIn(), three times here
    // and once in openQueries(), and still returns true.
    m_loaded = true;
    // A statement the operator stopped is not run again at once.
    if (!stopped || *stopped == DbError::Stop::None)
        openQueries();
    return true;
}

bool CallDatabase::refreshConnection(QString *why, QString *notice)
{
    if (!m_settings.isEmbedded()) {
        // A server session lost at the last statement: log in again (asking where a
        // password is needed) before the next one.
        if (m_connected && m_session == DatabaseThread::session())
            return true;
        // A session given up with a statement that could not be stopped is gone as well.
        m_connected = false;
        // The flag has to be cleared first, or ensureConnected() would return Connected without
        // logging in.
        const Login l = ensureConnected(why);
        if (l == Login::Cancelled)
            *why = QStringLiteral("Подключение к базе данных отменено.");
        return l == Login::Connected;
    }
    if (!m_connector)
        return true;
    // Asked every time, connected or not: a file that was missing at the last report may
    // be back.
    DbError e;
    // Goes past ensureConnected(), whose early return would skip the look at the file. On success
    // the message in e is a notice, not an error.
    if (m_connector->connect(m_settings, &e) == Connector::Connected) {
        m_connected = true;
        m_session = DatabaseThread::session();
        if (notice)
            *notice = e.message;
        return true;
    }
    m_connected = false;
    *why = e.text();
    return false;
}

void CallDatabase::noteError(const DbError &error)
{
    // An embedded file needs no mark, since refreshConnection() connects to it anew each time.
    if (m_settings.isEmbedded() || !OracleLogin::sessionLost(OracleLogin::code(error)))
        return;
    m_connected = false;
    // Qt lets a connection be used only from the thread that made it, so the closing runs there.
    // Passing false keeps Qt from opening the connection just to close it.
    DatabaseThread::call([] {
        const QString name = DatabaseThread::connectionName();
        if (QSqlDatabase::contains(name))
            QSqlDatabase::database(name, false).close();
    });
}

// Ends at the first cancelled login or failure; queries after it stay closed until a later call,
// which skips those already open.
void CallDatabase::openQueries()
{
    for (ResultQuery *q : queriesAtLoad()) {
        if (q->isOpen())
            continue;
        QString why;
        const Login l = ensureConnected(&why);
        if (l == Login::Cancelled)
            return;
        if (l == Login::Fatal) {
            if (m_errors)
                m_errors->showMessage(why);
            return;
        }
        DbError e;
        if (!q->open(&e)) {
            // A statement with the Stopped mark ends the run silently; other stops are shown like
            // errors.
            if (m_errors && e.stop != DbError::Stop::Stopped)
                m_errors->showDbError(e);
            return;
        }
    }
}

QVariant CallDatabase::holdingKey(const QString &name) const
{
    const int idCol = m_holdings->columnIndex(QStringLiteral("ID"));
    const int nameCol = m_holdings->columnIndex(QStringLiteral("NAME"));
    if (idCol < 0 || nameCol < 0)
        return QVariant();
    for (int r = 0; r < m_holdings->rowCount(); ++r) {
        // The first matching row decides. If its ID is not a whole number the result is null, even
        // when a later row has the same name.
        if (m_holdings->value(r, nameCol).toString().compare(name, Qt::CaseInsensitive) == 0) {
            const QVariant id = m_holdings->value(r, idCol);
            bool ok = false;
            const qlonglong key = id.toLongLong(&ok);
            return ok ? QVariant(key) : QVariant();
        }
    }
    return QVariant();
}

int CallDatabase::holdingRow(qlonglong id) const
{
    const int idCol = m_holdings->columnIndex(QStringLiteral("ID"));
    if (idCol < 0)
        return -1;
    for (int r = 0; r < m_holdings->rowCount(); ++r) {
        bool ok = false;
        // A failed conversion yields 0, so without the ok test a row with an unreadable ID would
        // match id 0.
        if (m_holdings->value(r, idCol).toLongLong(&ok) == id && ok)
            return r;
    }
    return -1;
}

QString CallDatabase::holdingName(qlonglong id) const
{
    const int nameCol = m_holdings->columnIndex(QStringLiteral("NAME"));
    const int row = holdingRow(id);
    return row < 0 || nameCol < 0 ? QString() : m_holdings->value(row, nameCol).toString();
}
