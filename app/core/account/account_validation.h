#pragma once

#include <QString>

// The input rules of the account dialogs, checked before any request. Each answers the message the
// dialog shows, or an empty text when the input may be sent. The messages are Russian in both languages.
namespace sorvane::account {

// Login tab: the login name trimmed and the password as typed must both be non-empty (a password of
// spaces is a password).
QString loginProblem(const QString& login, const QString& password);
// Registration tab: user name (trimmed) and password present, the user name 3 to 30 Latin letters,
// digits or "_", the password at least 6 characters.
QString registrationProblem(const QString& username, const QString& password);
// Profile editor: the user name (trimmed) present and of the same shape as at registration.
QString profileProblem(const QString& username);

// A user name of 3 to 30 Latin letters, digits or "_".
bool isValidUsername(const QString& username);

// The server refuses a blocked computer with an error text holding this phrase.
inline constexpr const char* kDeviceBanPhrase = "устройство заблокировано";
bool isDeviceBanError(const QString& error);

}  // namespace sorvane::account
