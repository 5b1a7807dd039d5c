// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/gui/ErrorDialog.h"

#include <QMessageBox>

// Reports errors and notices in modal message boxes over m_parent, each call returning once its
// box is closed. The show methods differ in icon, title and object name, and showDbError alone
// builds its text with dbErrorText. That one adds the code after a blank line, or returns the bare
// message when the code is empty.
QString ErrorDialog::dbErrorText(const DbError &error)
{
    QString text = error.message;
    if (!error.code.isEmpty())
        text += QStringLiteral("\n\nКод ошибки: %1").arg(error.code);
    return text;
}

void ErrorDialog::showDbError(const DbError &error)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Ошибка базы данных"), dbErrorText(error),
                    QMessageBox::Ok, m_parent);
    box.setObjectName(QStringLiteral("DbErrorDialog"));
    // exec() runs a nested event loop, so timers and queued slots may run before this returns.
    box.exec();
}

void ErrorDialog::showMessage(const QString &text)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Ошибка"), text, QMessageBox::Ok, m_parent);
    box.setObjectName(QStringLiteral("ErrorMessageBox"));
    box.exec();
}

void ErrorDialog::showReportError(const QString &text)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Ошибка отчёта"), text, QMessageBox::Ok, m_parent);
    box.setObjectName(QStringLiteral("ReportErrorBox"));
    box.exec();
}

void ErrorDialog::showInputError(const QString &text)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Ошибка ввода"), text, QMessageBox::Ok, m_parent);
    box.setObjectName(QStringLiteral("InputErrorBox"));
    box.exec();
}

void ErrorDialog::showInformation(const QString &text)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("Информация"), text, QMessageBox::Ok, m_parent);
    box.setObjectName(QStringLiteral("InformationBox"));
    box.exec();
}
