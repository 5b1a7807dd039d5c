// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Puts a complete new file in the place of another in one step: a reader sees the old file
// or the new one, never a part. Both are in the same folder and named as LocalPath holds
// names.
namespace AtomicReplace {

// Has every byte written to `file` so far on disk. False with the system's error number.
bool flushToDisk(const QString &file, int *errorNumber);

// Renames `newFile` over `target` (made when it is not there) and has the rename on disk
// before it returns. False with the system's error number (SystemError) in *errorNumber;
// `newFile` is then still there.
bool replace(const QString &newFile, const QString &target, int *errorNumber);

} // namespace AtomicReplace
