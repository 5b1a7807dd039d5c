// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/ErrorDisplay.h"

#include <QWidget>

// Database errors in a dialog with the database's message and code; other errors
// in a plain message box.
class ErrorDialog : public ErrorDisplay
{
public:
    explicit ErrorDialog(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }
    void showDbError(const DbError &error) override;
    void showMessage(const QString &text) override;
    void showReportError(const QString &text) override;
    void showInputError(const QString &text) override;
    void showInformation(const QString &text) override;

    static QString dbErrorText(const DbError &error);

private:
    QWidget *m_parent;
};
