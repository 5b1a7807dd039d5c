// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <clocale>
#include <cstdio>
#include <string>

#ifndef Q_OS_WIN
#include <langinfo.h>
#include <locale.h>
#endif

// The C library's ru_RU.UTF-8 locale, as a Russian desktop runs the program in: decimal
// comma in LC_NUMERIC. A system without it (a clean Debian root has only C.UTF-8) gets one
// made by localedef from the `locales` package into the build tree, once for every test,
// and the tests give that folder as LOCPATH; no root needed. On Windows the C runtime
// has the Russian locale under its own name.
namespace RussianLocale {

#ifdef Q_OS_WIN
inline const char *name() { return "Russian_Russia.1251"; }
#else
inline const char *name() { return "ru_RU.UTF-8"; }
#endif

// Whether `locpath` ("" for the system's own) offers the locale with a decimal comma.
inline bool usable(const QString &locpath)
{
#ifdef Q_OS_WIN
    if (!locpath.isEmpty())
        return false;
    const char *before = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = before ? before : "C";
    const bool comma = std::setlocale(LC_NUMERIC, name()) != nullptr
                       && std::string(std::localeconv()->decimal_point) == ",";
    std::setlocale(LC_NUMERIC, saved.c_str());
    return comma;
#else
    const QByteArray saved = qgetenv("LOCPATH");
    const bool hadSaved = qEnvironmentVariableIsSet("LOCPATH");
    if (locpath.isEmpty())
        qunsetenv("LOCPATH");
    else
        qputenv("LOCPATH", QFile::encodeName(locpath));
    const locale_t l = ::newlocale(LC_NUMERIC_MASK, name(), locale_t(0));
    const bool comma = l != locale_t(0) && std::string(::nl_langinfo_l(RADIXCHAR, l)) == ",";
    if (l != locale_t(0))
        ::freelocale(l);
    if (hadSaved)
        qputenv("LOCPATH", saved);
    else
        qunsetenv("LOCPATH");
    return comma;
#endif
}

// The LOCPATH under which the locale is there: "" when the system has it. False, with
// the reason, when it can be neither found nor made.
inline bool path(QString *locpath, QString *error)
{
    if (usable(QString())) {
        locpath->clear();
        return true;
    }
#ifdef Q_OS_WIN
    *error = QStringLiteral("the C runtime has no locale %1").arg(QLatin1String(name()));
    return false;
#else
    // The C library remembers a locale it looked for and did not find, so the folder is
    // asked only once it holds one.
    const QString made = QStringLiteral(ATS_BINARY_DIR "/test-locales");
    const auto there = [&] { return QFileInfo::exists(made + QStringLiteral("/%1/LC_NUMERIC").arg(QLatin1String(name()))); };
    if (there() && usable(made)) {
        *locpath = made;
        return true;
    }
    // Made aside and renamed into place: tests run side by side may both make it.
    QTemporaryDir work(QStringLiteral(ATS_BINARY_DIR "/test-locales-XXXXXX"));
    if (!work.isValid()) {
        *error = QStringLiteral("cannot make a folder in " ATS_BINARY_DIR ": ") + work.errorString();
        return false;
    }
    QProcess localedef;
    localedef.setProcessChannelMode(QProcess::MergedChannels);
    localedef.start(QStringLiteral("localedef"), {QStringLiteral("-i"), QStringLiteral("ru_RU"), QStringLiteral("-f"),
                                                  QStringLiteral("UTF-8"), work.filePath(QString::fromLatin1(name()))});
    // Status 1 is warnings only, with the locale written.
    if (!localedef.waitForFinished(120000) || localedef.exitStatus() != QProcess::NormalExit
        || localedef.exitCode() > 1) {
        *error = QStringLiteral("localedef -i ru_RU -f UTF-8 failed (tools/setup.sh installs the package locales): ")
                 + QString::fromLocal8Bit(localedef.readAll()) + localedef.errorString();
        return false;
    }
    if (!QDir().rename(work.path(), made) && !there()) {
        *error = QStringLiteral("cannot put the locale made by localedef at ") + made;
        return false;
    }
    if (!usable(made)) {
        *error = QStringLiteral("the locale made by localedef at %1 has no decimal comma").arg(made);
        return false;
    }
    *locpath = made;
    return true;
#endif
}

// `env` as a Russian session has it: LANG and LC_ALL ru_RU.UTF-8, LOCPATH where needed.
inline QProcessEnvironment environment(QProcessEnvironment env, const QString &locpath)
{
    env.insert(QStringLiteral("LANG"), QString::fromLatin1(name()));
    env.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(name()));
    if (!locpath.isEmpty())
        env.insert(QStringLiteral("LOCPATH"), locpath);
    return env;
}

// This process in the Russian locale, as the application object takes it from such an
// environment at its start; the locale before it comes back at the end of the scope.
class Scope
{
public:
    explicit Scope(const QString &locpath)
    {
        const char *before = std::setlocale(LC_ALL, nullptr);
        m_before = before ? before : "C";
        m_hadLocpath = qEnvironmentVariableIsSet("LOCPATH");
        m_locpath = qgetenv("LOCPATH");
        if (!locpath.isEmpty())
            qputenv("LOCPATH", QFile::encodeName(locpath));
        m_active = std::setlocale(LC_ALL, name()) != nullptr
                   && std::string(std::localeconv()->decimal_point) == ",";
    }
    ~Scope()
    {
        std::setlocale(LC_ALL, m_before.c_str());
        if (m_hadLocpath)
            qputenv("LOCPATH", m_locpath);
        else
            qunsetenv("LOCPATH");
    }
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;
    bool active() const { return m_active; }

private:
    std::string m_before;
    QByteArray m_locpath;
    bool m_hadLocpath = false;
    bool m_active = false;
};

} // namespace RussianLocale
