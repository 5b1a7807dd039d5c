// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/platform/SystemError.h"

#include <windows.h>

QString SystemError::text(int code)
{
    wchar_t *buffer = nullptr;
    const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                         | FORMAT_MESSAGE_IGNORE_INSERTS,
                                     nullptr, DWORD(code), 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    QString text = n ? QString::fromWCharArray(buffer, int(n)).trimmed() : QString();
    if (buffer)
        ::LocalFree(buffer);
    // The system's sentences end with a full stop; the program's messages add their own.
    while (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text.isEmpty() ? QStringLiteral("ошибка %1").arg(code) : text;
}

int SystemError::last()
{
    return int(::GetLastError());
}
