// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/headless/DocumentWriters.h"
#include "app/headless/ReportCommand.h"
#include "app/headless/Startup.h"
#include "app/headless/TrafficCommand.h"
#include "app/window/WindowStartup.h"
#include "data/DatabaseThread.h"
#include "data/LocalPath.h"
#include "data/OutputFile.h"
#include "data/platform/StandardStreams.h"

#include <QApplication>
#include <QGuiApplication>

#include <memory>
#include <new>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

[[noreturn]] void endOutOfMemory()
{
    // Allocates nothing.
    std::fputs("ats-report: Недостаточно памяти: отчёт не построен.\n", stderr);
    std::_Exit(1);
}

// A command without a window: `ats-report report ...` or `ats-report traffic ...`.
int runCommand(int argc, char *argv[], int (*command)(const QStringList &))
{
    const QStringList args = LocalPath::fromArguments(argc, argv, 2);
    // Only a PDF is laid out in fonts; without one the command needs no GUI application and
    // neither the platform plugin nor the system's fonts are read.
    const bool pdf = DocumentWriters::asksForPdf(args);
    // Needs no display: the offscreen platform unless one is chosen.
    if (pdf && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt takes its own options (-platform, -display, ...) from the arguments it is given;
    // the command's are all the command's, so Qt sees the program's name only.
    int qtArgc = 1;
    char *qtArgv[] = {argv[0], nullptr};
    Startup::dropSessionNotices();
    const std::unique_ptr<QCoreApplication> app(pdf ? new QGuiApplication(qtArgc, qtArgv)
                                                    : new QCoreApplication(qtArgc, qtArgv));
    OutputFile::removeNewFileOnSignal();
    // The main thread waits for the statements there: the time limit can stop them.
    DatabaseThread::start(DatabaseThread::Waiting::Blocking);
    int status = 0;
    try {
        status = command(args); // sets up the locale and fonts itself
    } catch (const std::bad_alloc &) {
        // Not after unwinding through Qt, whose state is then not to be relied on, not even
        // to destroy the application.
        endOutOfMemory();
    }
    const bool ended = DatabaseThread::finish();
    // The command writes its output itself, checked; whatever went through stdio is too.
    const int flushed = std::fflush(stdout) == 0 ? 0 : errno;
    if ((flushed != 0 || std::ferror(stdout)) && status == 0) {
        std::fprintf(stderr, "Не удалось записать стандартный вывод: %s\n", std::strerror(flushed ? flushed : EIO));
        status = 1;
    }
    // A statement that could not be stopped still runs there: the process ends without it.
    if (!ended) {
        std::fflush(stderr);
        std::_Exit(status);
    }
    return status;
}

// A long period or a large PDF may need more memory than the process may have (a ulimit, a
// cgroup): the command ends with status 1 and says so, as for any other failure. An output
// is written only once complete, so none is left half written.
int runHeadless(int argc, char *argv[], int (*command)(const QStringList &))
{
    Startup::ignoreBrokenPipe();
    try {
        return runCommand(argc, argv, command);
    } catch (const std::bad_alloc &) {
        endOutOfMemory();
    }
}

// The main window, from the arguments Qt leaves of the command line, names as their bytes,
// to the end of its event loop.
int runWindow(int argc, char *argv[])
{
    StandardStreams::leaveOwnConsole();
    QApplication app(argc, argv);
    return WindowStartup::run(app, LocalPath::fromArguments(argc, argv, 1));
}

} // namespace

int main(int argc, char *argv[])
{
    StandardStreams::holdClosed();
    StandardStreams::carryUtf8();
    if (argc >= 2 && std::strcmp(argv[1], "report") == 0)
        return runHeadless(argc, argv, &ReportCommand::run);
    if (argc >= 2 && std::strcmp(argv[1], "traffic") == 0)
        return runHeadless(argc, argv, &TrafficCommand::run);
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(Startup::programHelp(), stdout);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
        std::fputs("ats-report " ATS_VERSION "\n", stdout);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    if (const char *message = Startup::missingDisplay(argc, argv)) {
        std::fputs(message, stderr);
        return 1;
    }

    return runWindow(argc, argv);
}
