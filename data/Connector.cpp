#include "data/Connector.h"

#include "data/SqliteFunctions.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

namespace {

DbError fromSql(const QSqlError &e)
{
    DbError d;
    d.message = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    d.code = e.nativeErrorCode();
    return d;
}

} // namespace

bool SqlConnector::isCredentialError(const DbError &error)
{
    // Oracle: ORA-01017 invalid username/password; ODBC: SQLSTATE 28000.
    return error.code.contains(QLatin1String("1017")) || error.code.contains(QLatin1String("28000"))
           || error.message.contains(QLatin1String("ORA-01017"));
}

QString SqlConnector::missingDriver(const ConnectionSettings &settings) const
{
    if (QSqlDatabase::isDriverAvailable(settings.driver))
        return QString();
    return QStringLiteral("Драйвер базы данных %1 не установлен. Установлены: %2")
        .arg(settings.driver, QSqlDatabase::drivers().join(QStringLiteral(", ")));
}

Connector::Result SqlConnector::connect(const ConnectionSettings &s, DbError *error)
{
    const QString name = QLatin1String(QSqlDatabase::defaultConnection);
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase old = QSqlDatabase::database(name, false);
        if (old.isOpen() && old.driverName() == s.driver)
            return Connected;
    }
    QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                   : QSqlDatabase::addDatabase(s.driver);
    if (s.isEmbedded()) {
        if (!QFileInfo(s.database).isFile()) {
            if (error)
                *error = DbError{QStringLiteral("Файл базы данных не найден: %1").arg(s.database), QString()};
            return Failed;
        }
        db.setDatabaseName(s.database);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    } else {
        db.setDatabaseName(s.database);
        db.setUserName(s.user);
        db.setPassword(s.password);
    }
    if (!db.open()) {
        DbError e = fromSql(db.lastError());
        db.setPassword(QString());
        if (error)
            *error = e;
        return isCredentialError(e) ? BadCredentials : Failed;
    }
    db.setPassword(QString());
    if (s.isEmbedded()) {
        const QVariant h = db.driver()->handle();
        sqlite3 *handle = nullptr;
        if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0)
            handle = *static_cast<sqlite3 *const *>(h.constData());
        QString why;
        if (!handle || !SqliteFunctions::registerAll(handle, &why)) {
            db.close();
            if (error)
                *error = DbError{QStringLiteral("Не удалось подготовить соединение: %1").arg(why), QString()};
            return Failed;
        }
        QSqlQuery(db).exec(QStringLiteral("PRAGMA query_only = ON"));
    }
    return Connected;
}
