#pragma once

#include <QString>

// The window's own modules (the charts, the print preview) lie beside the module that holds
// this code: the window's module, installed in lib/ats-report or in the build tree. Never
// found through the working folder or the environment. Loads `fileName` there once and for
// the rest of the process, and returns its `entry`; null with the reason in *why.
void *ownModuleEntry(const char *fileName, const char *entry, QString *why);
