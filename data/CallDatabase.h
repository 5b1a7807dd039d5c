// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/Settings.h"
#include "data/ResultQuery.h"

#include <QList>
#include <QObject>
#include <QStringList>

class Connector;
class ErrorDisplay;
class LoginPrompt;
class ResultGridModel;

// The program's one connection to the call records and its three queries: the trunk and
// route lists, the result and the holdings behind the company lookup.
class CallDatabase : public QObject
{
    Q_OBJECT
public:
    explicit CallDatabase(QObject *parent = nullptr);
    ~CallDatabase() override;

    ResultQuery *trunkRoutes() const { return m_trunkRoutes; } // trunk list, then route list
    ResultQuery *result() const { return m_result; }
    ResultQuery *holdings() const { return m_holdings; }
    // The grid's model over the result, the company lookup's over the holdings.
    ResultGridModel *resultModel() const { return m_resultModel; }
    ResultGridModel *holdingsModel() const { return m_holdingsModel; }

    // Whether loading runs the result query's stored initial statement. The window shows
    // its rows until the first report; a command without a window runs its own statement
    // and has no use for them, so it leaves the result query closed.
    enum class InitialResult { Opened, LeftClosed };

    // Connects (with the login prompt for server drivers), opens the three queries (the
    // result query unless `initial` leaves it closed) and then openQueries(). Returns
    // false on a start-up failure, with its message: the program then ends with status 1.
    // The connector, prompt and error display are kept for later logins and must outlive
    // the database.
    bool load(const ConnectionSettings &settings, Connector *connector, LoginPrompt *prompt,
              ErrorDisplay *errors, QString *fatal, InitialResult initial = InitialResult::Opened);
    // The two halves of load() (logIn() also fails where the driver is missing), for a window that shows itself between them: the login, then
    // the queries. A statement of openAtLoad() that is stopped (Esc, the time limit) leaves
    // its query closed, with *stopped saying how (the first stop); that is no failure.
    bool logIn(const ConnectionSettings &settings, Connector *connector, LoginPrompt *prompt,
               ErrorDisplay *errors, QString *fatal, InitialResult initial = InitialResult::Opened);
    bool openAtLoad(QString *fatal, DbError::Stop *stopped = nullptr);
    // Whether openAtLoad() has run.
    bool isLoaded() const { return m_loaded; }

    // Opens those of the queries a load opens that are not open yet; a failure is shown,
    // not fatal.
    void openQueries();

    bool isConnected() const { return m_connected; }
    // Before a report: an embedded file that was opened as it stood, and has been written
    // since, is opened again, and so is one that another file has replaced (renamed over
    // it), with *notice saying so; a server session that was lost is logged in again.
    // False, with the reason, when that fails (the file is gone) or the login is cancelled.
    bool refreshConnection(QString *why, QString *notice = nullptr);
    // After a statement failed: an error that says the server session is gone marks the
    // connection for a new login at the next refreshConnection.
    void noteError(const DbError &error);
    const ConnectionSettings &settings() const { return m_settings; }

    // The holding whose NAME equals `name`, letter case ignored; null when none.
    QVariant holdingKey(const QString &name) const;
    // NAME of the holding with this ID; empty when none.
    QString holdingName(qlonglong id) const;
    // The row of the holding with that ID in the holdings, or -1.
    int holdingRow(qlonglong id) const;

    static QStringList initialStatement();
    static QString trunkStatement() { return QStringLiteral("Select distinct TRUNK_NUMBER from ATS_DB"); }
    static QString routeStatement() { return QStringLiteral("Select Distinct trunk_route_number from ATS_DB"); }
    static QString holdingsStatement() { return QStringLiteral("select*from vedun_holding t"); }

private:
    enum class Login { Connected, Cancelled, Fatal };
    Login ensureConnected(QString *fatal);
    // The queries load() and openQueries() open, in their order.
    QList<ResultQuery *> queriesAtLoad() const;

    ResultQuery *m_trunkRoutes;
    ResultQuery *m_result;
    ResultQuery *m_holdings;
    ResultGridModel *m_resultModel;
    ResultGridModel *m_holdingsModel;
    ConnectionSettings m_settings;
    Connector *m_connector = nullptr;
    LoginPrompt *m_prompt = nullptr;
    ErrorDisplay *m_errors = nullptr;
    bool m_connected = false;
    bool m_loaded = false;
    int m_session = 0; // the database thread's session the connection was made in
    InitialResult m_initial = InitialResult::Opened;
};
