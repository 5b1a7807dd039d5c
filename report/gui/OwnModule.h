#pragma once

#include <QString>

// The window's own modules (the charts, the print preview) lie beside the module that holds
// this code: the window's module, installed in lib/ats-report or in the build tree (or the
// program, where this code is linked into it). Never found through the working folder or
// the environment. Loads `fileName` there once and for
// the rest of the process, and returns its `entry`; null with the reason in *why.
void *ownModuleEntry(const char *fileName, const char *entry, QString *why);

// A module's table of functions, or why there is none.
template<typename Parts>
struct OwnParts
{
    const Parts *parts = nullptr;
    QString why;
};

// The table from `linked` where the module's code is linked into the program (tests,
// benchmarks: a weak reference, null otherwise), else from the module's `entry`.
template<typename Parts>
OwnParts<Parts> loadOwnParts(const Parts *(*linked)(), const char *fileName, const char *entry)
{
    OwnParts<Parts> loaded;
    if (linked) {
        loaded.parts = linked();
        return loaded;
    }
    using Entry = const Parts *(*)();
    if (const auto found = reinterpret_cast<Entry>(ownModuleEntry(fileName, entry, &loaded.why)))
        loaded.parts = found();
    return loaded;
}
