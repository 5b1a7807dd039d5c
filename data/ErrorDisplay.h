// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/DbError.h"

// Where errors are shown: the error dialog in the window, standard error without one.
class ErrorDisplay
{
public:
    virtual ~ErrorDisplay() = default;
    virtual void showDbError(const DbError &error) = 0; // the database's message and code
    virtual void showMessage(const QString &text) = 0;   // any other error
    // A printed report that could not be prepared (a template or its script failed).
    virtual void showReportError(const QString &text) { showMessage(text); }
    // What the operator typed or chose cannot make a report; no database was asked.
    virtual void showInputError(const QString &text) { showMessage(text); }
    // No error: what to do first.
    virtual void showInformation(const QString &text) { showMessage(text); }
};
