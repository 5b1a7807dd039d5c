// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The system's own words for an error number of its calls: errno's value on POSIX,
// GetLastError()'s on Windows.
namespace SystemError {

QString text(int code);
// The error number the last failed call of the system left on this thread.
int last();

} // namespace SystemError
