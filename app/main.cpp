#include "app/ReportCommand.h"
#include "app/Startup.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>
#include <cstring>

namespace {

int runReport(int argc, char *argv[])
{
    // Needs no display: the offscreen platform unless one is chosen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Startup::setUpLocaleAndFonts();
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
        std::fputs(Startup::programHelp(), stdout);
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
        std::fputs("ats-report " ATS_VERSION "\n", stdout);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }

    QApplication app(argc, argv);
    return Startup::runWindow(app);
}
