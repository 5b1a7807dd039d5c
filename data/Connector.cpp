// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/Connector.h"

#include "data/DatabaseThread.h"
#include "data/SecretText.h"

#include "data/OdbcDataSource.h"
#include "data/LocalPath.h"
#include "data/OracleLogin.h"
#include "data/SqliteFunctions.h"
#include "data/platform/SharedLibrary.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QThreadStorage>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>


#include <algorithm>
#include <memory>

namespace {

// ORA-28002 for an account in its grace period (the password will expire), read from
// Oracle's USER_USERS; nothing for any other account, or where there is no such view.
DbError accountWarning(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT account_status, expiry_date FROM user_users")) || !q.next()
        || !q.value(0).toString().contains(QLatin1String("GRACE"), Qt::CaseInsensitive))
        return DbError();
    const QDate expiry = q.value(1).toDateTime().date();
    return DbError{expiry.isValid() ? QStringLiteral("ORA-28002: срок действия пароля истекает %1")
                                          .arg(expiry.toString(QStringLiteral("dd.MM.yyyy")))
                                    : QStringLiteral("ORA-28002: срок действия пароля скоро истечёт"),
                   QStringLiteral("28002")};
}

// SQLite reads the file in write-ahead-log mode: byte 19 of the header is 2.
bool isWalFile(const QString &path)
{
    const QByteArray header = LocalPath::head(path, 20);
    return header.size() == 20 && header.startsWith(QByteArray("SQLite format 3", 16)) && header.at(19) == 2;
}

// How the embedded file opens without leaving anything beside it. A reader of a WAL
// database needs its -wal and -shm files and makes them when they are missing, which a
// read-only folder forbids and a writable one keeps ever after.
enum class EmbeddedMode {
    Plain,     // no WAL, or its -wal and -shm are there to read through
    Immutable, // WAL without a -wal: the file holds every row, and nothing need be made
    WalNoShm,  // a -wal without its -shm: only a -shm made beside it lets SQLite read the -wal
};

EmbeddedMode embeddedMode(const QString &file)
{
    if (!isWalFile(file))
        return EmbeddedMode::Plain;
    if (!LocalPath::exists(file + QStringLiteral("-wal")))
        return EmbeddedMode::Immutable;
    return LocalPath::exists(file + QStringLiteral("-shm")) ? EmbeddedMode::Plain : EmbeddedMode::WalNoShm;
}

// The file the database's name ends at, every symbolic link followed: SQLite keeps its
// -wal and -shm beside that file, not beside a link's name. Empty when there is none.
QString realFile(const QString &path)
{
    return LocalPath::canonical(path);
}

// An immutable connection sees the file as it was when it opened: SQLite takes no locks
// and keeps no watch on it. What that view rests on, to see whether a writer has been at
// the file since.
struct ImmutableView
{
    QString path; // the real file; empty: the open connection is no immutable one
    qint64 modifiedNs = 0;
    qint64 size = 0;
    ConnectionSettings settings; // the driver and the name it was opened by, to open it again
};
// Of the connection on this thread: each database thread has its own. Held by Qt's thread
// storage rather than thread_local: MinGW's thread_local objects with destructors can leave
// its heap locked when a thread ends.
ImmutableView &threadView()
{
    static QThreadStorage<ImmutableView> views;
    return views.localData();
}

ImmutableView immutableViewOf(const QString &file, const ConnectionSettings &settings)
{
    const LocalPath::Facts fi = LocalPath::facts(file);
    ConnectionSettings again;
    again.driver = settings.driver;
    again.database = settings.database;
    return ImmutableView{file, fi.modifiedNs, fi.size, again};
}

// True when the open connection is an immutable view that a writer has since changed,
// or is changing (a -wal has appeared), or whose name now ends at another file: its reads
// may now be wrong.
bool immutableViewOutdated()
{
    if (threadView().path.isEmpty())
        return false;
    const QString file = realFile(threadView().settings.database);
    if (file != threadView().path)
        return true;
    const LocalPath::Facts fi = LocalPath::facts(file);
    return fi.modifiedNs != threadView().modifiedNs || fi.size != threadView().size
           || LocalPath::exists(file + QStringLiteral("-wal"));
}

// The file the embedded connection reads, by its identity. SQLite goes on reading the file
// it opened, through its own descriptor, after another has been renamed over the name or
// the file has been deleted: the name is looked at again before the connection serves on.
struct OpenedFile
{
    QString database; // the name it was opened by; empty: no embedded connection is open
    QString path;     // the real file then
    FileIdentity identity;
};
OpenedFile &threadOpened()
{
    static QThreadStorage<OpenedFile> opened;
    return opened.localData();
}

enum class FileState { Same, Replaced, Gone };

// What the name the embedded connection was opened by ends at now.
FileState openedFileState()
{
    const QString file = realFile(threadOpened().database);
    const LocalPath::Facts fi = LocalPath::facts(file);
    if (file.isEmpty() || !fi.regular)
        return FileState::Gone;
    if (file != threadOpened().path || fi.identity != threadOpened().identity)
        return FileState::Replaced;
    return FileState::Same;
}

// A file: URI of the absolute path, so that nothing in a file name reads as URI syntax.
QString embeddedUri(const QString &file, EmbeddedMode mode)
{
#ifdef Q_OS_WIN
    // A name on a drive goes as "file:///C:/...": the drive is part of the path, not a host.
    const QByteArray path = LocalPath::toBytes(file).toPercentEncoding("/:");
    const QString root = path.startsWith('/') ? QString() : QStringLiteral("/");
#else
    const QByteArray path = LocalPath::toBytes(file).toPercentEncoding("/");
    const QString root;
#endif
    QString uri = QStringLiteral("file://") + root + QString::fromLatin1(path) + QStringLiteral("?mode=ro");
    if (mode == EmbeddedMode::Immutable)
        uri += QStringLiteral("&immutable=1");
    return uri;
}

// SQLITE_BUSY or SQLITE_LOCKED (the primary code of an extended one): another connection
// holds the file, as a writer in EXCLUSIVE locking mode does for as long as it runs.
bool isLocked(const DbError &e)
{
    bool ok = false;
    const int code = e.code.toInt(&ok) & 0xff;
    return ok && (code == SQLITE_BUSY || code == SQLITE_LOCKED);
}

DbError lockedError(const QString &database, const DbError &e)
{
    return DbError{QStringLiteral("База данных %1 заблокирована другой программой, которая пишет в неё. "
                                  "Повторите, когда та программа закончит работу. (%2)")
                       .arg(QDir::toNativeSeparators(database), e.message),
                   e.code};
}

// The program's connection opened again the way the file is now: through SQLite's locks
// while a writer has its -wal there, as it stands once the writer has gone.
bool reopenView(DbError *error)
{
    const ConnectionSettings s = threadView().settings;
    SqlConnector connector;
    DbError e;
    if (connector.connect(s, &e) == Connector::Connected)
        return true;
    if (error)
        *error = e;
    return false;
}

} // namespace

bool SqlConnector::runStatement(const QString &connection, const std::function<bool(DbError *)> &run,
                                DbError *error)
{
    if (connection != DatabaseThread::connectionName())
        return run(error);
    if (immutableViewOutdated() && !reopenView(error))
        return false;
    if (threadView().path.isEmpty())
        return run(error); // SQLite's own locks keep what it reads whole
    DbError e;
    const bool ran = run(&e);
    if (!immutableViewOutdated()) {
        if (!ran && error)
            *error = e;
        return ran;
    }
    // A writer was at the file while the statement read it: neither its rows nor its
    // error ("malformed") say anything about the file.
    if (!reopenView(error) || !run(error))
        return false;
    if (immutableViewOutdated()) {
        if (error)
            *error = DbError{QStringLiteral("База данных %1 изменялась другой программой во время чтения. "
                                            "Повторите запрос.")
                                 .arg(QDir::toNativeSeparators(threadView().settings.database)),
                             QString()};
        return false;
    }
    return true;
}

bool SqlConnector::isCredentialError(const DbError &error)
{
    // Oracle: ORA-01017 wrong password, ORA-01005 none given; ODBC without an ORA- code:
    // SQLSTATE 28000, invalid authorization.
    const int code = OracleLogin::code(error);
    if (code != 0)
        return OracleLogin::asksAgain(code);
    return error.code.contains(QLatin1String("28000"));
}

namespace {

// Why the plugin that offers `driver` cannot load: the loader's own words (a missing
// library, as Qt's Oracle plugin without Oracle's client library). Empty when no plugin
// file names the driver.
QString pluginLoadError(const QString &driver, QString *file)
{
    for (const QString &dir : QCoreApplication::libraryPaths()) {
        const QDir drivers(dir + QStringLiteral("/sqldrivers"));
        for (const QFileInfo &fi : drivers.entryInfoList(QDir::Files)) {
            QPluginLoader loader(fi.absoluteFilePath());
            const QJsonArray keys = loader.metaData().value(QStringLiteral("MetaData")).toObject()
                                        .value(QStringLiteral("Keys")).toArray();
            if (!keys.contains(QJsonValue(driver)))
                continue;
            // The dynamic loader's own message; Qt's loader may only say "Unknown error"
            // for a file it has failed on before.
            QString reason;
            if (SharedLibrary::loads(fi.absoluteFilePath(), &reason))
                continue; // this one loads; the failure is elsewhere
            *file = fi.absoluteFilePath();
            return !reason.isEmpty() ? reason : loader.errorString();
        }
    }
    return QString();
}

} // namespace

QString SqlConnector::odbcValue(const QString &value, OdbcQuoting quoting, QString *refused)
{
    if (refused)
        refused->clear();
    if (quoting == OdbcQuoting::Braces) {
        // Any text in braces, a "}" in it doubled.
        static const QString special = QStringLiteral(";{}=");
        const bool plain = std::none_of(value.begin(), value.end(), [](QChar c) { return special.contains(c); })
                           && value.trimmed() == value;
        if (plain)
            return value;
        QString v = value;
        v.replace(QLatin1Char('}'), QLatin1String("}}"));
        return QLatin1Char('{') + v + QLatin1Char('}');
    }
    // A driver that reads a value to the next ";" takes the rest as it is: no quoting
    // can carry a ";", and braces or blanks at the ends are read differently by the
    // driver manager and the driver. A data source's name also must not read to Qt as a
    // connection string of its own ("DRIVER=...", "SERVER=...") or a file (".dsn").
    const QString special = quoting == OdbcQuoting::DataSourceName ? QStringLiteral(";{}=") : QStringLiteral(";{}");
    QStringList chars;
    for (const QChar c : special) {
        if (value.contains(c))
            chars << QStringLiteral("«%1»").arg(c);
    }
    QStringList found;
    if (chars.size() == 1)
        found << QStringLiteral("символ ") + chars.first();
    else if (chars.size() > 1)
        found << QStringLiteral("символы ") + chars.mid(0, chars.size() - 1).join(QStringLiteral(", "))
                     + QStringLiteral(" и ") + chars.last();
    if (quoting == OdbcQuoting::DataSourceName && value.contains(QLatin1String(".dsn"), Qt::CaseInsensitive))
        found << QStringLiteral("«.dsn»");
    if (value.trimmed() != value)
        found << QStringLiteral("пробельный символ в начале или в конце");
    if (found.isEmpty())
        return value;
    if (refused)
        *refused = found.join(QStringLiteral(", "));
    return QString();
}

QString SqlConnector::missingDriver(const ConnectionSettings &settings) const
{
    if (!QSqlDatabase::isDriverAvailable(settings.driver))
        return QStringLiteral("Драйвер базы данных %1 не установлен. Установлены: %2")
            .arg(settings.driver, QSqlDatabase::drivers().join(QStringLiteral(", ")));
    // Listed is not loaded: the plugin's metadata can be read while the plugin itself
    // cannot load, for want of the client library it is linked to.
    const QString probeName = QStringLiteral("ats-driver-probe");
    bool valid = false;
    {
        // Qt's own "driver not loaded" warnings would only precede the message below.
        static QtMessageHandler previous = nullptr;
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
            if (!text.startsWith(QLatin1String("QSqlDatabase:")) && previous)
                previous(type, context, text);
        });
        {
            const QSqlDatabase probe = QSqlDatabase::addDatabase(settings.driver, probeName);
            valid = probe.isValid();
        }
        QSqlDatabase::removeDatabase(probeName);
        qInstallMessageHandler(previous);
    }
    if (valid)
        return QString();
    QString file;
    const QString why = pluginLoadError(settings.driver, &file);
    QString hint;
#ifdef Q_OS_WIN
    if (settings.driver == QLatin1String("QOCI"))
        hint = QStringLiteral("Установите Oracle Instant Client (пакет Basic) и добавьте его папку в переменную PATH.");
    else if (settings.driver == QLatin1String("QODBC"))
        hint = QStringLiteral("Установите драйвер ODBC базы данных.");
    else
#else
    if (settings.driver == QLatin1String("QOCI"))
        hint = QStringLiteral("Установите Oracle Instant Client (пакет Basic) и сделайте его библиотеки видимыми "
                              "загрузчику (ldconfig или LD_LIBRARY_PATH).");
    else if (settings.driver == QLatin1String("QODBC"))
        hint = QStringLiteral("Установите unixODBC (пакет unixodbc) и драйвер ODBC базы данных.");
    else
#endif
        hint = QStringLiteral("Установите библиотеки, которых ему недостаёт.");
    return QStringLiteral("Драйвер базы данных %1 установлен%2, но не загружается%3. %4")
        .arg(settings.driver, file.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(QDir::toNativeSeparators(file)),
             why.isEmpty() ? QString() : QStringLiteral(": %1").arg(why), hint);
}

Connector::Result SqlConnector::connect(const ConnectionSettings &settings, DbError *error)
{
    // On the database thread, from a copy whose password is wiped there once it has served.
    struct Login
    {
        ConnectionSettings settings;
        DbError error;
        Result result = Failed;
    };
    const auto login = std::make_shared<Login>();
    login->settings = settings;
    // A copy of its own: wiping it leaves the caller's as it is.
    login->settings.password = QString(settings.password.constData(), settings.password.size());
    const DatabaseThread::End end = DatabaseThread::call([login] {
        login->result = connectHere(login->settings, &login->error);
        wipeSecret(login->settings.password);
    });
    wipeSecret(login->settings.password);
    if (end != DatabaseThread::End::Done) {
        if (error)
            *error = DatabaseThread::stopError(end);
        return Failed;
    }
    if (error)
        *error = login->error;
    return login->result;
}

Connector::Result SqlConnector::connectHere(const ConnectionSettings &s, DbError *error)
{
    const QString name = DatabaseThread::connectionName();
    bool replaced = false;
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase old = QSqlDatabase::database(name, false);
        if (old.isOpen() && old.driverName() == s.driver) {
            if (!s.isEmbedded())
                return Connected;
            const FileState state = threadOpened().database == s.database ? openedFileState() : FileState::Same;
            if (state == FileState::Same && !immutableViewOutdated())
                return Connected;
            // Opened again below, the way the file is now; a name that ends at nothing
            // fails there as a missing file does at start-up.
            replaced = state == FileState::Replaced;
            old.close();
        }
    }
    threadView() = ImmutableView{};
    threadOpened() = OpenedFile{};
    QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                   : QSqlDatabase::addDatabase(s.driver, name);
    EmbeddedMode mode = EmbeddedMode::Plain;
    // Every decision below, and the URI SQLite opens, rest on the one file the name ends at.
    const QString file = s.isEmbedded() ? realFile(s.database) : QString();
    if (s.isEmbedded()) {
        if (file.isEmpty() || !LocalPath::facts(file).regular) {
            if (error)
                *error = DbError{QStringLiteral("Файл базы данных не найден: %1").arg(s.database), QString()};
            return Failed;
        }
        mode = embeddedMode(file);
        db.setDatabaseName(embeddedUri(file, mode));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
    } else if (s.driver == QLatin1String("QODBC")) {
        // Qt joins these into "DSN=...;UID=...;PWD=..." and the driver reads that itself.
        // Oracle's driver takes a value in braces whole; any other, as the SQLite ODBC
        // driver, reads each to the next ";", braces and all, so that a password
        // "x};LoadExt=lib.so" would have it load a library. Such a value is refused
        // before anything connects. A server that cannot be reached must not hold the
        // start-up for minutes either.
        QString refused;
        const QString dsn = odbcValue(s.database, OdbcQuoting::DataSourceName, &refused);
        if (!refused.isEmpty()) {
            if (error)
                *error = DbError{QStringLiteral("Имя источника данных (database) содержит %1, а такое имя источника "
                                                "данных ODBC нельзя передать в строке подключения. Подключение не "
                                                "выполнено.").arg(refused),
                                 QString()};
            return Failed;
        }
        const OdbcQuoting quoting = OdbcDataSource(s.database).readsBraces() ? OdbcQuoting::Braces : OdbcQuoting::Plain;
        QStringList why;
        const QString driverRefuses = QStringLiteral("%1 содержит %2, а драйвер ODBC этого источника данных не может "
                                                     "принять такое значение в строке подключения.");
        const QString user = odbcValue(s.user, quoting, &refused);
        if (!refused.isEmpty())
            why << driverRefuses.arg(QStringLiteral("Имя пользователя (user)"), refused);
        const QString password = odbcValue(s.password, quoting, &refused);
        if (!refused.isEmpty())
            why << driverRefuses.arg(QStringLiteral("Пароль (password)"), refused);
        if (!why.isEmpty()) {
            if (error)
                *error = DbError{why.join(QLatin1Char(' ')) + QStringLiteral(" Подключение не выполнено."), QString()};
            return Failed;
        }
        db.setDatabaseName(dsn);
        db.setUserName(user);
        db.setPassword(password);
        db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(loginTimeoutSeconds));
    } else {
        db.setDatabaseName(s.database);
        db.setUserName(s.user);
        db.setPassword(s.password);
    }
    if (!db.open()) {
        DbError e = DbError::fromSql(db.lastError());
        db.setPassword(QString());
        if (error)
            *error = e;
        return isCredentialError(e) ? BadCredentials : Failed;
    }
    db.setPassword(QString());
    // A login that went through with a word from the server (ORA-28002, the password will
    // expire) leaves it as the connection's last error.
    if (!s.isEmbedded() && error && db.lastError().isValid())
        *error = DbError::fromSql(db.lastError());
    // Neither QOCI nor QODBC keeps that word: both take a login that succeeded with
    // information as plain success. The account says it itself.
    if (!s.isEmbedded() && error && !error->isValid())
        *error = accountWarning(db);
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
        if (mode == EmbeddedMode::Immutable) {
            threadView() = immutableViewOf(file, s);
        } else {
            // SQLite opens the -wal at the first read: where it cannot make the -shm, or
            // another program holds the file, say why now rather than with a bare "unable
            // to open" or "locked" at the first report.
            QSqlQuery probe(db);
            if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
                const DbError e = DbError::fromSql(probe.lastError());
                probe.finish();
                db.close();
                if (error && isLocked(e))
                    *error = lockedError(s.database, e);
                else if (error && (mode != EmbeddedMode::WalNoShm || LocalPath::exists(file + QStringLiteral("-shm"))))
                    *error = e; // the -shm was made, or none was needed: something else is wrong
                else if (error)
                    *error = DbError{QStringLiteral("Не удалось открыть базу данных %1: рядом с ней есть файл "
                                                    "-wal с записями, ещё не перенесёнными в базу, но нет файла "
                                                    "-shm, а создать его в этой папке нельзя. Скопируйте базу "
                                                    "вместе с её файлом -wal в папку, доступную для записи. (%2)")
                                         .arg(QDir::toNativeSeparators(s.database), e.message),
                                     e.code};
                return Failed;
            }
        }
        const LocalPath::Facts fi = LocalPath::facts(file);
        threadOpened() = OpenedFile{s.database, file, fi.identity};
        if (replaced && error)
            *error = DbError{replacedNotice(), QString()};
    }
    return Connected;
}
