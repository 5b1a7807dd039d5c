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

// The data module: the program's one connection and its three queries.
class TDMC : public QObject
{
    Q_OBJECT
public:
    explicit TDMC(QObject *parent = nullptr);
    ~TDMC() override;

    ResultQuery *QTRN;      // trunk list, then route list
    ResultQuery *OCIQuery2; // the result query
    ResultQuery *QHoldings; // the holdings behind the company lookup
    ResultGridModel *dtsrcOCIQuery2;
    ResultGridModel *DSHoldings;

    // Whether loading runs the result query's stored initial statement. The window shows
    // its rows until the first report; a command without a window runs its own statement
    // and has no use for them, so it leaves the result query closed.
    enum class InitialResult { Opened, LeftClosed };

    // Connects (with the login prompt for server drivers), opens the three queries (the
    // result query unless `initial` leaves it closed) and runs DataModuleCreate. Returns
    // false on a start-up failure, with its message: the program then ends with status 1.
    // The connector, prompt and error display are kept for later logins and must outlive
    // the module.
    bool load(const ConnectionSettings &settings, Connector *connector, LoginPrompt *prompt,
              ErrorDisplay *errors, QString *fatal, InitialResult initial = InitialResult::Opened);

    void DataModuleCreate();

    bool isConnected() const { return m_connected; }
    // Before a report: an embedded file that was opened as it stood, and has been written
    // since, is opened again; a server session that was lost is logged in again. False, with
    // the reason, when that fails or the login is cancelled.
    bool refreshConnection(QString *why);
    // After a statement failed: an error that says the server session is gone marks the
    // connection for a new login at the next refreshConnection.
    void noteError(const DbError &error);
    const ConnectionSettings &settings() const { return m_settings; }

    // The holding whose NAME equals `name`, letter case ignored; null when none.
    QVariant holdingKey(const QString &name) const;
    // NAME of the holding with this ID; empty when none.
    QString holdingName(qlonglong id) const;
    // The row of the holding with that ID in QHoldings, or -1.
    int holdingRow(qlonglong id) const;

    static QStringList initialStatement();
    static QString trunkStatement() { return QStringLiteral("Select distinct TRUNK_NUMBER from ATS_DB"); }
    static QString routeStatement() { return QStringLiteral("Select Distinct trunk_route_number from ATS_DB"); }
    static QString holdingsStatement() { return QStringLiteral("select*from vedun_holding t"); }

private:
    enum class Login { Connected, Cancelled, Fatal };
    Login ensureConnected(QString *fatal);
    // The queries load() and DataModuleCreate open, in their order.
    QList<ResultQuery *> queriesAtLoad() const;

    ConnectionSettings m_settings;
    Connector *m_connector = nullptr;
    LoginPrompt *m_prompt = nullptr;
    ErrorDisplay *m_errors = nullptr;
    bool m_connected = false;
    InitialResult m_initial = InitialResult::Opened;
};
