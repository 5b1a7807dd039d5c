// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/Settings.h"

#include "data/LocalPath.h"
#include "data/RegularFile.h"
#include "data/platform/OthersAccess.h"
#include "data/platform/UserFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

#include <limits>
#include <optional>

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QStringView trimmedBlanks(QStringView s)
{
    while (!s.isEmpty() && isBlank(s.front()))
        s = s.sliced(1);
    while (!s.isEmpty() && isBlank(s.back()))
        s.chop(1);
    return s;
}

// The value as written after "=": the blanks around it do not count, and a value in
// double quotes is what stands between them, taken literally. Commas, semicolons and
// backslashes are ordinary characters: passwords and paths hold them.
QString iniValue(QStringView written)
{
    const QStringView v = trimmedBlanks(written);
    if (v.size() >= 2 && v.front() == u'"' && v.back() == u'"')
        return v.sliced(1, v.size() - 2).toString();
    return v.toString();
}

struct IniEntry
{
    int line;     // its number in the file, from 1
    QString key;
    QString value;
    bool hasValue; // false for a line without "="
};

// The lines of the sections named `group` in an INI text (UTF-8), in file order; names of
// sections and keys are case-sensitive. Blank lines and lines starting with ';' or '#' are
// passed over. False, with its number, at a section header without its "]".
bool readIniGroup(const QByteArray &bytes, QStringView group, QList<IniEntry> *entries, int *badLine)
{
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    bool inGroup = false;
    int number = 0;
    for (QStringView line : QStringView(text).split(u'\n')) {
        ++number;
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QStringView t = trimmedBlanks(line);
        if (t.isEmpty() || t.front() == u';' || t.front() == u'#')
            continue;
        if (t.front() == u'[') {
            const qsizetype close = t.indexOf(u']');
            if (close < 0) {
                *badLine = number;
                return false;
            }
            inGroup = trimmedBlanks(t.sliced(1, close - 1)) == group;
            continue;
        }
        if (!inGroup)
            continue;
        const qsizetype eq = t.indexOf(u'=');
        if (eq < 0)
            *entries << IniEntry{number, t.toString(), QString(), false};
        else
            *entries << IniEntry{number, trimmedBlanks(t.first(eq)).toString(), iniValue(t.sliced(eq + 1)), true};
    }
    return true;
}

// The keys of the sections named `group`, the last one written winning. A line without
// "=" was always passed over; files may hold such lines.
bool readIniValues(const QByteArray &bytes, QStringView group, QHash<QString, QString> *values, int *badLine)
{
    QList<IniEntry> entries;
    if (!readIniGroup(bytes, group, &entries, badLine))
        return false;
    for (const IniEntry &e : std::as_const(entries)) {
        if (e.hasValue)
            values->insert(e.key, e.value);
    }
    return true;
}

std::optional<qint64> decimal(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 v = text.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

// Section [trunks]: "trunk number=installed channels", both decimal, channels at least 1.
// A line that is not of that form is left out and named in the warning, by its number only.
void readTrunks(const QByteArray &bytes, const QString &file, QMap<qint64, int> *channels, QString *warning)
{
    QList<IniEntry> entries;
    int badLine = 0;
    if (!readIniGroup(bytes, u"trunks", &entries, &badLine))
        return; // the file as a whole is refused before this
    QStringList bad;
    for (const IniEntry &e : std::as_const(entries)) {
        const std::optional<qint64> trunk = e.hasValue ? decimal(e.key) : std::nullopt;
        const std::optional<qint64> n = e.hasValue ? decimal(e.value) : std::nullopt;
        if (!trunk || !n || *n < 1 || *n > std::numeric_limits<int>::max()) {
            bad << QString::number(e.line);
            continue;
        }
        channels->insert(*trunk, int(*n));
    }
    if (!bad.isEmpty()) {
        *warning = QStringLiteral("Файл настроек %1: в разделе [trunks] строки вида «номер транка=число "
                                  "каналов» (целые числа, каналов не меньше 1); пропущены строки: %2.")
                       .arg(file, bad.join(QStringLiteral(", ")));
    }
}

QString notRegularFile(const QString &file, RegularFile::Kind kind)
{
    QString what;
    switch (kind) {
    case RegularFile::Kind::Folder:
        what = QStringLiteral("папка");
        break;
    case RegularFile::Kind::Fifo:
        what = QStringLiteral("именованный канал (FIFO)");
        break;
    case RegularFile::Kind::Device:
        what = QStringLiteral("устройство");
        break;
    case RegularFile::Kind::Socket:
        what = QStringLiteral("сокет");
        break;
    default:
        return QStringLiteral("Файл настроек %1 — не обычный файл").arg(file);
    }
    return QStringLiteral("Файл настроек %1 — не обычный файл, а %2").arg(file, what);
}

} // namespace

QString Settings::userConfigPath()
{
    return UserFolders::settings() + QStringLiteral("/ats-report/ats-report.ini");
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
    return UserFolders::data() + QStringLiteral("/ats-report/ats-demo.db");
}

std::optional<int> Settings::timeoutValue(const QString &text)
{
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    // Digits only: no sign, blank or other base.
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    if (!ok || n < 0 || n > maxTimeout)
        return std::nullopt;
    return int(n);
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
        const QString absoluteFile = QDir::cleanPath(LocalPath::absolute(file));
        QByteArray bytes;
        RegularFile::Kind kind = RegularFile::Kind::Missing;
        int errorNumber = 0;
        if (!RegularFile::read(file, &bytes, &kind, &errorNumber)) {
            if (error) {
                if (kind == RegularFile::Kind::Missing)
                    *error = QStringLiteral("Файл настроек не найден: %1").arg(file);
                else if (kind == RegularFile::Kind::Regular)
                    *error = QStringLiteral("Файл настроек не читается: %1").arg(file);
                else
                    *error = notRegularFile(file, kind);
            }
            return false;
        }
        // Read by hand rather than with QSettings, which splits a value at commas, cuts
        // it at a semicolon and reads backslashes as escapes.
        QHash<QString, QString> v;
        int badLine = 0;
        if (!readIniValues(bytes, u"database", &v, &badLine)) {
            if (error)
                *error = QStringLiteral("Файл настроек повреждён: %1, строка %2").arg(file).arg(badLine);
            return false;
        }
        // Without it an embedded database would be looked for under an empty name, and a
        // server's connection would go wherever its client sends an empty one.
        if (!v.contains(QStringLiteral("database"))) {
            if (error)
                *error = QStringLiteral("В файле настроек %1 нет ключа database в разделе [database]").arg(file);
            return false;
        }
        s.driver = v.value(QStringLiteral("driver"), s.driver);
        s.database = v.value(QStringLiteral("database"));
        s.user = v.value(QStringLiteral("user"), s.user);
        s.password = v.value(QStringLiteral("password"));
        s.sourceFile = absoluteFile;
        if (v.contains(QStringLiteral("timeout"))) {
            const std::optional<int> limit = timeoutValue(v.value(QStringLiteral("timeout")));
            if (!limit) {
                if (error)
                    *error = QStringLiteral("Файл настроек %1: timeout должен быть целым числом секунд от 0 (без "
                                            "предела) до %2, а не «%3»")
                                 .arg(file)
                                 .arg(maxTimeout)
                                 .arg(v.value(QStringLiteral("timeout")));
                return false;
            }
            s.timeoutSeconds = *limit;
        }
        readTrunks(bytes, s.sourceFile, &s.trunkChannels, &s.trunksWarning);
        if (s.driver.isEmpty())
            s.driver = QStringLiteral("QSQLITE");
        if (s.user.isEmpty())
            s.user = QStringLiteral("vedun");
        if (s.isEmbedded() && !s.database.isEmpty() && QDir::isRelativePath(s.database))
            s.database = QDir::cleanPath(absoluteFile.left(absoluteFile.lastIndexOf(QLatin1Char('/')) + 1) + s.database);
        // One who can write the file can also send the password elsewhere (another
        // database, another driver): as bad as reading it.
        const OthersAccess others = OthersAccess::of(absoluteFile);
        const bool othersRead = others.read;
        const bool othersWrite = others.write;
        if (!s.password.isEmpty() && (othersRead || othersWrite)) {
            const QString access = !othersWrite ? QStringLiteral("чтения")
                                   : !othersRead ? QStringLiteral("записи")
                                                 : QStringLiteral("чтения и записи");
            s.warning = QStringLiteral("Файл настроек %1 хранит пароль и доступен для %2 "
                                       "другим пользователям; закройте к нему доступ (%3).")
                            .arg(s.sourceFile, access, OthersAccess::howToClose());
        }
    }
    if (s.password.isEmpty())
        s.password = qEnvironmentVariable(passwordVariable());
    *out = s;
    return true;
}
