// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/DbError.h"

#include <QString>

// What an Oracle login's answer means, decided by its ORA- code (in the message, as both
// Oracle routes give it, else the driver's native code).
class OracleLogin
{
public:
    // The ORA- number of the answer; 0 when it carries none.
    static int code(const DbError &error);
    // A wrong or empty password: the login is asked again, within its three attempts.
    static bool asksAgain(int code);
    // For an answer that ends the login (a locked or expired account, a name, listener or
    // network failure): what to tell the operator. Empty for other codes.
    static QString stopMessage(int code);
    // For an answer that lets the login go on with a word to the operator; empty otherwise.
    static QString warning(int code);
    // The session is gone (server restarted, idle timeout, network drop): the connection must
    // be made again before the next statement.
    static bool sessionLost(int code);
};
