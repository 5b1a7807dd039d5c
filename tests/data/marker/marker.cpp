// SPDX-License-Identifier: GPL-3.0-or-later
// A library that says it was loaded: its constructor makes the file named by
// ATS_TEST_MARKER. Offered to the SQLite ODBC driver as an extension, it shows whether
// a value in the connection string made the driver load it.
#include <fcntl.h>
#include <stdlib.h>
#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#else
#include <unistd.h>
#endif

namespace {

__attribute__((constructor)) void markLoaded()
{
    const char *path = getenv("ATS_TEST_MARKER");
    if (!path || !*path)
        return;
#ifdef _WIN32
    const int fd = _open(path, _O_WRONLY | _O_CREAT | _O_TRUNC | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    if (fd >= 0)
        _close(fd);
#else
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0)
        close(fd);
#endif
}

} // namespace

// The entry point SQLite looks for in an extension: refuses to load, so that nothing of
// it stays in use.
extern "C"
#ifdef _WIN32
    __declspec(dllexport)
#endif
    int sqlite3_extension_init(void *, char **, const void *)
{
    return 1; // SQLITE_ERROR
}
