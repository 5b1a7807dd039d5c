// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/platform/SharedLibrary.h"

#include <QFile>

#include <dlfcn.h>

// Looks up functions in shared libraries through dlopen and dlsym. One lookup touches only
// libraries the process already has, one keeps its library loaded for good, and one loads a file
// just to learn whether that works.
void *SharedLibrary::loadedFunction(std::initializer_list<const char *> libraries, const char *function)
{
    for (const char *name : libraries) {
        if (void *lib = ::dlopen(name, RTLD_LAZY | RTLD_NOLOAD))
            return ::dlsym(lib, function);
    }
    return nullptr;
}

void *SharedLibrary::keptFunction(const char *library, const char *function)
{
    void *lib = ::dlopen(library, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    return lib ? ::dlsym(lib, function) : nullptr;
}

bool SharedLibrary::loads(const QString &file, QString *reason)
{
    const QByteArray path = QFile::encodeName(file);
    if (void *handle = ::dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL)) {
        ::dlclose(handle);
        return true;
    }
    // Read straight after the failed dlopen, because a later dl call could replace the message.
    const char *why = ::dlerror();
    if (reason)
        *reason = why ? QString::fromLocal8Bit(why) : QString();
    return false;
}
