// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <initializer_list>

// The system's loader of shared libraries: dlopen on POSIX, LoadLibrary on Windows.
namespace SharedLibrary {

// `function` of the first of `libraries` that the process has loaded already (a driver
// manager that Qt's plugin brought in); nothing is loaded here. Null when none is.
void *loadedFunction(std::initializer_list<const char *> libraries, const char *function);
// `function` of `library`, loaded for the rest of the process's life; null when either is
// missing.
void *keptFunction(const char *library, const char *function);
// Whether the library file loads with what it needs; when it does not, the loader's own
// words in *reason (a library it needs is missing). It is unloaded again.
bool loads(const QString &file, QString *reason);

} // namespace SharedLibrary
