#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace sorvane {

// Where the Yandex Music client gets its OAuth token and the signed-in account's uid: the Yandex
// sign-in service. Calls that need no account (search, tracks by id) go out without a token when
// there is none.
class YandexTokenSource {
public:
    virtual ~YandexTokenSource() = default;

    // The OAuth token in use, trimmed; std::nullopt (or empty) when signed out.
    virtual std::optional<QString> token() const = 0;
    // The uid of the token's account; std::nullopt (or 0) while the profile is not known.
    virtual std::optional<qint64> userId() const = 0;
    // Fetches the profile again and answers the uid then known (std::nullopt when still unknown).
    // Called when an account call needs a uid and has none. Never throws.
    virtual QCoro::Task<std::optional<qint64>> refreshUserId() = 0;
    // The service answered 401 to a call made with the current token.
    virtual void reportRejectedToken() = 0;
};

}  // namespace sorvane
