#include "data/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

QString Settings::userConfigPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/ats-report/ats-report.ini");
}

QString Settings::demoDatabasePath()
{
    // A build tree keeps the file beside the program; an installed program cannot write
    // beside itself, so its demo file lives in the user's data folder.
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/ats-demo.db");
    if (QFileInfo::exists(beside))
        return beside;
    return userDemoDatabasePath();
}

QString Settings::userDemoDatabasePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/ats-report/ats-demo.db");
}

bool Settings::load(const QString &configFile, ConnectionSettings *out, QString *error)
{
    ConnectionSettings s;
    QString file = configFile;
    if (file.isEmpty() && QFileInfo::exists(userConfigPath()))
        file = userConfigPath();

    if (file.isEmpty()) {
        s.database = demoDatabasePath();
    } else {
        const QFileInfo fi(file);
        if (!fi.exists() || !fi.isFile()) {
            if (error)
                *error = QStringLiteral("Файл настроек не найден: %1").arg(file);
            return false;
        }
        QFile probe(file);
        if (!probe.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("Файл настроек не читается: %1").arg(file);
            return false;
        }
        probe.close();
        QSettings ini(file, QSettings::IniFormat);
        if (ini.status() != QSettings::NoError) {
            if (error)
                *error = QStringLiteral("Файл настроек повреждён: %1").arg(file);
            return false;
        }
        ini.beginGroup(QStringLiteral("database"));
        s.driver = ini.value(QStringLiteral("driver"), s.driver).toString().trimmed();
        s.database = ini.value(QStringLiteral("database")).toString();
        s.user = ini.value(QStringLiteral("user"), s.user).toString();
        s.password = ini.value(QStringLiteral("password")).toString();
        ini.endGroup();
        s.sourceFile = fi.absoluteFilePath();
        if (s.driver.isEmpty())
            s.driver = QStringLiteral("QSQLITE");
        if (s.user.isEmpty())
            s.user = QStringLiteral("vedun");
        if (s.isEmbedded() && !s.database.isEmpty() && QFileInfo(s.database).isRelative())
            s.database = QDir(fi.absolutePath()).absoluteFilePath(s.database);
        if (!s.password.isEmpty()
            && (fi.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther))) {
            s.warning = QStringLiteral("Файл настроек %1 хранит пароль и доступен для чтения "
                                       "другим пользователям; закройте к нему доступ (chmod 600).")
                            .arg(s.sourceFile);
        }
    }
    if (s.password.isEmpty())
        s.password = qEnvironmentVariable(passwordVariable());
    *out = s;
    return true;
}
