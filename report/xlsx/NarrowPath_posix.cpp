// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/xlsx/NarrowPath.h"

#include <QFile>

// An empty path gives an empty result, as on Windows.
QByteArray narrowPath(const QString &path)
{
    return QFile::encodeName(path);
}
