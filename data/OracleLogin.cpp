// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/OracleLogin.h"

#include <QRegularExpression>

int OracleLogin::code(const DbError &error)
{
    static const QRegularExpression ora(QStringLiteral("ORA-(\\d{4,5})"));
    const QRegularExpressionMatch m = ora.match(error.message);
    if (m.hasMatch())
        return m.captured(1).toInt();
    // QOCI gives the bare number as the native code. Five digits alone may also be an ODBC
    // SQLSTATE (28000 is "invalid authorization" there), so only a code that the message
    // does not contradict is taken.
    bool ok = false;
    const int n = error.code.trimmed().toInt(&ok);
    return ok && n > 0 && n != 28000 ? n : 0;
}

bool OracleLogin::asksAgain(int code)
{
    return code == 1017 || code == 1005;
}

QString OracleLogin::stopMessage(int code)
{
    switch (code) {
    case 28000:
        return QStringLiteral("Учётная запись заблокирована (ORA-28000). Обратитесь к администратору базы данных.");
    case 28001:
        return QStringLiteral("Срок действия пароля истёк (ORA-28001). Смените пароль у администратора базы "
                              "данных.");
    case 12154:
        return QStringLiteral("Имя базы данных не найдено (ORA-12154): проверьте параметр database в файле "
                              "настроек и файл tnsnames.ora.");
    case 12514:
        return QStringLiteral("Сервер не знает такой службы базы данных (ORA-12514): проверьте имя службы.");
    case 12541:
        return QStringLiteral("По этому адресу сервер базы данных не принимает подключений (ORA-12541): нет "
                              "прослушивателя (listener).");
    case 12170:
        return QStringLiteral("Сервер базы данных не ответил: истекло время подключения (ORA-12170). Проверьте "
                              "сеть и адрес сервера.");
    default:
        return QString();
    }
}

QString OracleLogin::warning(int code)
{
    if (code == 28002)
        return QStringLiteral("Срок действия пароля скоро истечёт (ORA-28002). Смените пароль.");
    return QString();
}

bool OracleLogin::sessionLost(int code)
{
    switch (code) {
    case 3113: // end-of-file on communication channel
    case 3114: // not connected to ORACLE
    case 1012: // not logged on
    case 2396: // exceeded maximum idle time
    case 3135: // connection lost contact
        return true;
    default:
        return false;
    }
}
