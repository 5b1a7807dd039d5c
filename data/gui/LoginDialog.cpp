// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/gui/LoginDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

// Asks for a user, password and database in a modal form that can be used again for the next
// login. The constructor builds the fields and ties the two buttons to accept and reject, which
// decide what exec() returns in ask(). The widgets are children of the dialog, which deletes them.
LoginDialog::LoginDialog(QWidget *parent)
    : QDialog(parent)
    , m_user(new QLineEdit(this))
    , m_password(new QLineEdit(this))
    , m_database(new QLineEdit(this))
{
    setObjectName(QStringLiteral("LoginDialog"));
    setWindowTitle(QStringLiteral("Вход в базу данных"));
    m_password->setEchoMode(QLineEdit::Password);
    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("Пользователь:"), m_user);
    form->addRow(QStringLiteral("Пароль:"), m_password);
    form->addRow(QStringLiteral("База данных:"), m_database);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Вход"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// The arguments go both ways: their values prefill the fields, and accepted input overwrites them.
// Focus starts on the password when a user name is already known.
bool LoginDialog::ask(QString &user, QString &password, QString &database)
{
    m_user->setText(user);
    m_password->setText(password);
    m_database->setText(database);
    (m_user->text().isEmpty() ? m_user : m_password)->setFocus();
    const bool ok = exec() == QDialog::Accepted;
    // After Cancel or Escape the caller's strings keep the values they came with.
    if (ok) {
        user = m_user->text();
        password = m_password->text();
        database = m_database->text();
    }
    // The field lets go of the text, which it shares with the copy handed out (wiped once it
    // has served), and of its undo history.
    m_password->setText(QString());
    return ok;
}
