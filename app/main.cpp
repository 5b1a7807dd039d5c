#include "app/DocumentWriters.h"
#include "app/ReportCommand.h"
#include "app/Startup.h"
#include "app/TrafficCommand.h"
#include "app/window/WindowModule.h"
#include "data/LocalPath.h"
#include "data/OutputFile.h"

#include <QCoreApplication>

#include <memory>
#include <new>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dlfcn.h>
#ifdef ATS_MEASURED_WINDOW
#include "bench/StageClock.h"
#endif
#include <fcntl.h>
#include <unistd.h>

namespace {

// A standard descriptor the caller left closed would go to the next file the program
// opens (the database, an output's new file), and the report's texts into that file.
// /dev/null opened the other way round keeps its place and fails every use of it, so a
// closed standard output is still reported as a failed write.
void holdClosedStandardDescriptors()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int held = ::open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
        if (held >= 0 && held != fd) {
            ::dup2(held, fd);
            ::close(held);
        }
    }
}

// The program's own files are found from the program's file, never from the working folder
// or the environment, and in one folder only, ATS_OWN_FILES_DIR relative to the program's:
// lib/ats-report for an installed program, its own folder in the build tree. A build tree's
// program never looks in ../lib/ats-report, which anyone may make beside a build folder in
// /tmp. Empty when the file is not there; `tried` is where it was looked for.
std::string ownFile(const char *name, std::string *tried)
{
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string folder = length > 0 ? std::string(self, size_t(length)) : std::string();
    folder.erase(folder.find_last_of('/') == std::string::npos ? 0 : folder.find_last_of('/'));
    std::string own = ATS_OWN_FILES_DIR;
    // ../lib/ats-report from /usr/bin is /usr/lib/ats-report, as the messages name it.
    while (own.compare(0, 3, "../") == 0 && folder.find_last_of('/') != std::string::npos) {
        folder.erase(folder.find_last_of('/'));
        own.erase(0, 3);
    }
    *tried = folder + (own == "." ? std::string() : "/" + own) + "/" + name;
    if (!folder.empty() && ::access(tried->c_str(), F_OK) == 0)
        return *tried;
    return std::string();
}

// A PDF or a workbook needs Qt GUI and libxlsxwriter, which this program does not load (a
// report without them starts in half the time): the program that has them runs the same
// command line in this process's place.
int runWithDocumentWriters(char *argv[])
{
    std::string tried;
    const std::string program = ownFile(ATS_DOCUMENTS_PROGRAM_NAME, &tried);
    if (!program.empty())
        ::execv(program.c_str(), argv);
    std::fprintf(stderr, "ats-report: PDF и книгу Excel пишет %s, а он не запускается: %s\n",
                 program.empty() ? tried.c_str() : program.c_str(), std::strerror(program.empty() ? ENOENT : errno));
    return 1;
}

[[noreturn]] void endOutOfMemory()
{
    // Allocates nothing.
    std::fputs("ats-report: Недостаточно памяти: отчёт не построен.\n", stderr);
    std::_Exit(1);
}

// A command without a window: `ats-report report ...` or `ats-report traffic ...`.
int runCommand(int argc, char *argv[], int (*command)(const QStringList &))
{
    QStringList args;
    for (int i = 2; i < argc; ++i)
        args << LocalPath::fromBytes(argv[i]); // file names among them, kept as the bytes they are
    const DocumentWriters &writers = DocumentWriters::installed();
    if (!writers.complete() && DocumentWriters::asksForDocument(args))
        return runWithDocumentWriters(argv);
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
    const std::unique_ptr<QCoreApplication> app(pdf ? writers.guiApplication(qtArgc, qtArgv)
                                                    : new QCoreApplication(qtArgc, qtArgv));
    OutputFile::removeNewFileOnSignal();
    int status = 0;
    try {
        status = command(args); // sets up the locale and fonts itself
    } catch (const std::bad_alloc &) {
        // Not after unwinding through Qt, whose state is then not to be relied on, not even
        // to destroy the application.
        endOutOfMemory();
    }
    // The command writes its output itself, checked; whatever went through stdio is too.
    const int flushed = std::fflush(stdout) == 0 ? 0 : errno;
    if ((flushed != 0 || std::ferror(stdout)) && status == 0) {
        std::fprintf(stderr, "Не удалось записать стандартный вывод: %s\n", std::strerror(flushed ? flushed : EIO));
        status = 1;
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

// The window's module: only its entry point is looked up.
int runWindowModule(int argc, char *argv[])
{
#ifdef ATS_MEASURED_WINDOW
    printStageClock("main");
#endif
    std::string tried;
    const std::string found = ownFile(ATS_WINDOW_MODULE_NAME, &tried);
    void *module = !found.empty() ? ::dlopen(found.c_str(), RTLD_NOW | RTLD_LOCAL) : nullptr;
#ifdef ATS_MEASURED_WINDOW
    // The start-up benchmark: this file built as ats-bench-startup, `--complete` first for mode 2.
    const bool complete = argc > 1 && std::strcmp(argv[1], "--complete") == 0;
    if (complete) {
        argv[1] = argv[0];
        ++argv;
        --argc;
    }
    const auto measured =
        module ? reinterpret_cast<AtsWindowMeasured>(::dlsym(module, ATS_WINDOW_MODULE_MEASURED_ENTRY)) : nullptr;
    const auto entry = [measured, complete](int c, char **v) { return measured(c, v, complete ? 2 : 1); };
    const bool present = measured != nullptr;
    printStageClock("loaded");
#else
    const auto entry = module ? reinterpret_cast<AtsWindowMain>(::dlsym(module, ATS_WINDOW_MODULE_ENTRY)) : nullptr;
    const bool present = entry != nullptr;
#endif
    if (!present) {
        const char *why = module || !found.empty() ? ::dlerror() : nullptr;
        std::fprintf(stderr, "ats-report: окно программы открыть нельзя: не загружается %s: %s\n",
                     !found.empty() ? found.c_str() : tried.c_str(), why ? why : std::strerror(ENOENT));
        return 1;
    }
    // The module stays loaded to the end of the process.
    return entry(argc, argv);
}

} // namespace

int main(int argc, char *argv[])
{
    holdClosedStandardDescriptors();
#if ATS_DOCUMENT_WRITERS
    installDocumentWriters();
#endif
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

    return runWindowModule(argc, argv);
}
