// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/platform/SystemError.h"

#include <cerrno>
#include <cstring>

// Turns an errno value into strerror's words and hands out the current errno.
QString SystemError::text(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

int SystemError::last()
{
    return errno;
}
