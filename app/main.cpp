#include "app/ReportCommand.h"
#include "app/TForm1.h"
#include "data/Connector.h"
#include "data/Settings.h"
#include "data/TDMC.h"
#include "data/gui/ErrorDialog.h"
#include "data/gui/LoginDialog.h"

#include <QApplication>
#include <QFont>
#include <QLocale>
#include <QMessageBox>
#include <QTextStream>

#include <cstdio>
#include <cstring>

namespace {

const char *programHelp =
    "Usage: ats-report [--config FILE]\n"
    "       ats-report report [--config FILE] [options]   (see ats-report report --help)\n"
    "\n"
    "Reports on the calls carried by a telephone exchange. Without a command it opens the\n"
    "main window. The connection settings come from FILE, else from\n"
    "~/.config/ats-report/ats-report.ini, else the demo database beside the program.\n";

void setUpLocaleAndFonts()
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // Faces with Cyrillic glyphs where the designed ones are not installed.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Comic Sans MS"), QStringLiteral("DejaVu Sans"));
}

int runReport(int argc, char *argv[])
{
    // Needs no display: the offscreen platform unless one is chosen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    setUpLocaleAndFonts();
    QStringList args = app.arguments();
    args.removeFirst(); // program
    args.removeFirst(); // "report"
    QTextStream out(stdout);
    QTextStream err(stderr);
    return ReportCommand::run(args, out, err);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc >= 2 && std::strcmp(argv[1], "report") == 0)
        return runReport(argc, argv);
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(programHelp, stdout);
        return 0;
    }

    QApplication app(argc, argv);
    setUpLocaleAndFonts();
    QString configFile;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--config") && i + 1 < args.size()) {
            configFile = args.at(++i);
        } else if (args.at(i).startsWith(QLatin1String("--config="))) {
            configFile = args.at(i).mid(9);
        } else {
            std::fprintf(stderr, "ats-report: unknown argument %s\n%s", qPrintable(args.at(i)), programHelp);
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
    return app.exec();
}
