/*
 * Checks the text typed into the account forms and answers a message, or a null text when nothing
 * is wrong. A check returns at the first problem it finds, with missing input tested before shape.
 */
#include "core/account/account_validation.h"

#include <QRegularExpression>

namespace sorvane::account {

bool isValidUsername(const QString& username) {
    // Compiled once and then reused. The anchors hold the whole name to the class, so "ab" and
    // "a-b" both fail.
    static const QRegularExpression shape(QStringLiteral("^[a-zA-Z0-9_]{3,30}$"));
    return shape.match(username).hasMatch();
}

QString loginProblem(const QString& login, const QString& password) {
    if (login.trimmed().isEmpty() || password.isEmpty()) return QStringLiteral("Пожалуйста, заполните все поля");
    return {};
}

QString registrationProblem(const QString& username, const QString& password) {
    const QString name = username.trimmed();
    if (name.isEmpty() || password.isEmpty()) return QStringLiteral("Укажите имя пользователя и пароль");
    if (!isValidUsername(name)) return QStringLiteral("Логин должен быть от 3 до 30 латинских букв, цифр или _");
    // size() counts UTF-16 units, so a character outside the basic plane counts as two.
    if (password.size() < 6) return QStringLiteral("Пароль должен быть не менее 6 символов");
    return {};
}

QString profileProblem(const QString& username) {
    const QString name = username.trimmed();
    if (name.isEmpty()) return QStringLiteral("Имя пользователя не может быть пустым");
    if (!isValidUsername(name)) return QStringLiteral("Юзернейм должен содержать 3-30 латинских букв, цифр или _");
    return {};
}

bool isDeviceBanError(const QString& error) { return error.contains(QString::fromUtf8(kDeviceBanPhrase)); }

}  // namespace sorvane::account
