/*
 * Sets up the locale, fonts and Qt translations that the window and the commands share, and starts
 * the main window. The start goes in a fixed order: arguments, settings, data module, then the
 * form. Bad arguments end it with status 2, and settings or a data module that cannot be loaded
 * end it with 1.
 */
#include "app/Startup.h"

#include "app/TForm1.h"
#include "data/Connector.h"
#include "data/Settings.h"
#include "data/TDMC.h"
#include "data/gui/ErrorDialog.h"
#include "data/gui/LoginDialog.h"
#include "print/FontSubstitutes.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QMessageBox>

#include <cstdio>

const char *Startup::programHelp()
{
    return "Usage: ats-report [--config FILE]\n"
           "       ats-report --version\n"
           "       ats-report report [--config FILE] [options]   (see ats-report report --help)\n"
           "\n"
           "Reports on the calls carried by a telephone exchange. Without a command it opens the\n"
           "main window. The connection settings come from FILE, else from\n"
           "~/.config/ats-report/ats-report.ini, else the demo database beside the program.\n";
}

void Startup::setUpLocaleAndFonts()
{
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    QLocale::setDefault(russian);
    installFontSubstitutes();
    // Qt's own dialogs and buttons in Russian (Debian's qt6-translations-l10n); once.
    static bool translated = false;
    // Without an application object there is nothing to own the translator, so the flag stays
    // false and a later call tries again; the same holds when the translation file fails to load.
    if (!translated && QCoreApplication::instance()) {
        // The application owns the translator; one that failed to load is deleted below rather
        // than kept until exit.
        auto *qt = new QTranslator(QCoreApplication::instance());
        if (qt->load(russian, QStringLiteral("qt"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(qt);
            translated = true;
        } else {
            delete qt;
        }
    }
}

int Startup::runWindow(QApplication &app, Mode mode)
{
    setUpLocaleAndFonts();
    QString configFile;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        // Without a value after it, --config falls through to the unknown argument branch and
        // gives status 2.
        if (args.at(i) == QLatin1String("--config") && i + 1 < args.size()) {
            configFile = args.at(++i);
        } else if (args.at(i).startsWith(QLatin1String("--config="))) {
            // Nine is the length of "--config=", so "--config=/tmp/a.ini" gives "/tmp/a.ini".
            configFile = args.at(i).mid(9);
        } else {
            std::fprintf(stderr, "ats-report: unknown argument %s\n%s", qPrintable(args.at(i)), programHelp());
            return 2;
        }
    }

    ConnectionSettings settings;
    QString why;
    if (!Settings::load(configFile, &settings, &why)) {
        QMessageBox::critical(nullptr, QStringLiteral("Ошибка"), why);
        return 1;
    }
    if (!settings.warning.isEmpty())
        QMessageBox::warning(nullptr, QStringLiteral("Предупреждение"), settings.warning);

    ErrorDialog errors;
    LoginDialog login;
    SqlConnector connector;
    TDMC dmc;
    if (!dmc.load(settings, &connector, &login, &errors, &why)) {
        QMessageBox::critical(nullptr, QStringLiteral("Ошибка"), why);
        return 1;
    }
    TForm1 form(&dmc, &errors);
    errors.setParent(&form);
    form.FormCreate();
    form.show();
    if (mode == ReturnWhenShown) {
        // The show and the first paint are posted events.
        QCoreApplication::processEvents();
        return 0;
    }
    return app.exec();
}
