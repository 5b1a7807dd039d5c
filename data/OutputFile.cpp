// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/OutputFile.h"

#include "data/LocalPath.h"
#include "data/OdbcDataSource.h"
#include "data/Settings.h"
#include "data/platform/FileIdentity.h"
#include "data/platform/SystemError.h"

namespace {

constexpr int standardOutput = 1;

QString nameOf(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

QString OutputFile::systemReason(int errorNumber)
{
    return SystemError::text(errorNumber);
}

QStringList OutputFile::protectedFiles(const ConnectionSettings &settings)
{
    QStringList files;
    // An SQLite database with its companions; SQLite names them after the file it opened,
    // which may be a link's end.
    const auto addDatabase = [&files](const QString &database) {
        static const char *const suffixes[] = {"", "-journal", "-wal", "-shm"};
        QStringList names = {database};
        const QString landed = landingPath(database);
        if (landed != database)
            names << landed;
        for (const QString &name : names) {
            for (const char *suffix : suffixes)
                files << name + QLatin1String(suffix);
        }
    };
    if (settings.isEmbedded() && !settings.database.isEmpty())
        addDatabase(settings.database);
    // The file behind an ODBC data source of the SQLite ODBC driver.
    if (settings.driver == QLatin1String("QODBC") && !settings.database.isEmpty()) {
        const QString file = OdbcDataSource(settings.database).databaseFile();
        if (!file.isEmpty())
            addDatabase(file);
    }
    if (!settings.sourceFile.isEmpty())
        files << settings.sourceFile;
    return files;
}

QString OutputFile::protectedMatch(const QString &target, const QStringList &protectedFiles)
{
    if (target == QLatin1String("-"))
        return protectedMatch(standardOutput, protectedFiles);
    const QString landed = landingPath(target);
    const FileIdentity t = FileIdentity::of(landed);
    const FileIdentity tFolder = FileIdentity::of(LocalPath::folderOf(landed));
    for (const QString &file : protectedFiles) {
        const QString fileLanded = landingPath(file);
        if (LocalPath::sameName(fileLanded, landed))
            return file;
        if (t.known) {
            if (FileIdentity::of(fileLanded) == t)
                return file;
        } else if (tFolder.known && LocalPath::sameName(nameOf(fileLanded), nameOf(landed))) {
            // The same folder reached another way (a bind mount).
            if (FileIdentity::of(LocalPath::folderOf(fileLanded)) == tFolder)
                return file;
        }
    }
    return QString();
}

QString OutputFile::protectedMatch(int fd, const QStringList &protectedFiles)
{
    const FileIdentity t = FileIdentity::ofRegular(fd);
    if (!t.known)
        return QString();
    for (const QString &file : protectedFiles) {
        if (FileIdentity::of(file) == t)
            return file;
    }
    return QString();
}
