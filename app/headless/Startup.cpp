// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/headless/Startup.h"

#include "data/platform/EndRequest.h"
#include "print/FontSubstitutes.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>
#include <cstring>

const char *Startup::programHelp()
{
    return "Usage: ats-report [--config FILE]\n"
           "       ats-report --version\n"
           "       ats-report report [--config FILE] [options]   (see ats-report report --help)\n"
           "       ats-report traffic [--config FILE] [options]  (see ats-report traffic --help)\n"
           "\n"
           "Reports on the calls carried by a telephone exchange. Without a command it opens the\n"
           "main window. The connection settings come from FILE, else from\n"
#ifdef Q_OS_WIN
           "%APPDATA%\\ats-report\\ats-report.ini, else the demo database beside the program.\n";
#else
           "~/.config/ats-report/ats-report.ini, else the demo database beside the program.\n";
#endif
}

void Startup::ignoreBrokenPipe()
{
    EndRequest::ignoreBrokenPipe();
}

namespace {

QtMessageHandler g_earlierHandler = nullptr;

void withoutSessionNotices(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    g_earlierHandler(type, context, message);
}

} // namespace

void Startup::dropSessionNotices()
{
#ifdef Q_OS_WIN
    // Windows has no session runtime folder for Qt to miss.
    return;
#endif
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") || g_earlierHandler)
        return;
    g_earlierHandler = qInstallMessageHandler(&withoutSessionNotices);
    if (!g_earlierHandler)
        qInstallMessageHandler(nullptr); // no handler to hand the others to
}

const char *Startup::missingDisplay(int argc, char *argv[])
{
#ifdef Q_OS_WIN
    // A window on Windows always has the user's desktop to go to.
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    return nullptr;
#endif
    // A platform chosen on the command line is Qt's to judge.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return nullptr;
    }
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (platform.isEmpty() && !x11 && !wayland)
        return "ats-report: окно программы открыть нельзя: нет дисплея (не заданы ни DISPLAY, ни WAYLAND_DISPLAY).\n"
               "Отчёт без окна: ats-report report [параметры] (см. ats-report report --help).\n";
    if (platform == "xcb" && !x11)
        return "ats-report: окно программы открыть нельзя: нет дисплея (QT_QPA_PLATFORM=xcb, а DISPLAY не задан).\n"
               "Отчёт без окна: ats-report report [параметры] (см. ats-report report --help).\n";
    return nullptr;
}

void Startup::setUpLocaleAndFonts()
{
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    QLocale::setDefault(russian);
    // Oracle's client takes its character set and language from NLS_LANG, read when the
    // driver connects: UTF-8, so that Cyrillic names survive, and Russian messages. A value
    // the user set stays.
    if (qEnvironmentVariableIsEmpty("NLS_LANG"))
        qputenv("NLS_LANG", "RUSSIAN_RUSSIA.AL32UTF8");
    // Fonts are for a GUI application: the window, or a command writing a PDF.
    QCoreApplication *app = QCoreApplication::instance();
    if (app && app->inherits("QGuiApplication"))
        installFontSubstitutes();
    // Qt's own dialogs and buttons in Russian (Debian's qt6-translations-l10n); once. The
    // program's Qt modules are all Qt Base's: its catalog alone, not "qt", which loads only
    // where every module it names (Qt Multimedia too) has its file, as not in the zip.
    static bool translated = false;
    if (!translated && QCoreApplication::instance()) {
        auto *qt = new QTranslator(QCoreApplication::instance());
        if (qt->load(russian, QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(qt);
            translated = true;
        } else {
            delete qt;
        }
    }
}
