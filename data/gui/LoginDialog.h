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

    QLineEdit *userEdit() const { return m_user; }
    QLineEdit *passwordEdit() const { return m_password; }
    QLineEdit *databaseEdit() const { return m_database; }

private:
    QLineEdit *m_user;
    QLineEdit *m_password;
    QLineEdit *m_database;
};
