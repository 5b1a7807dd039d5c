// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/LoginPrompt.h"

#include <QDialog>

class QLineEdit;

// The login dialog of server connections; the password field is masked.
class LoginDialog : public QDialog, public LoginPrompt
{
    Q_OBJECT
public:
    explicit LoginDialog(QWidget *parent = nullptr);
    bool ask(QString &user, QString &password, QString &database) override;

    QLineEdit *passwordEdit() const { return m_password; }

private:
    QLineEdit *m_user;
    QLineEdit *m_password;
    QLineEdit *m_database;
};
