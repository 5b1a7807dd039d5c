// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// `path` as the C library's fopen() takes it, for a library that opens its files by narrow
// names (libxlsxwriter). POSIX: the file system's encoding. Windows: the bytes of the system's
// code page, or, for a path with letters that code page lacks, the short (8.3) form of the
// path, which must then exist. Empty when the path has no such form.
QByteArray narrowPath(const QString &path);
