// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The login dialog of server connections, filled in from the settings.
class LoginPrompt
{
public:
    virtual ~LoginPrompt() = default;
    // Returns false when the operator cancels; the values may be changed.
    virtual bool ask(QString &user, QString &password, QString &database) = 0;
};
