#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QString>

#include <optional>

namespace sorvane {

// The account user of the product's web service. The avatar is stored unresolved; `avatarUrl()`
// resolves it against the active API host.
struct SorvaneUser {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString username MEMBER username)
    Q_PROPERTY(QString email MEMBER email)
    Q_PROPERTY(QString displayName MEMBER displayName)
    Q_PROPERTY(QString avatarUrl READ avatarUrl)
    Q_PROPERTY(QString bio MEMBER bio)
    Q_PROPERTY(QDateTime createdAt MEMBER createdAt)

public:
    QString id;
    QString username;
    QString email;           // null when none
    QString displayName;
    QString rawAvatarUrl;    // as stored (or a local file path); null when none
    QString bio;
    QDateTime createdAt;

    QString avatarUrl() const;
    // A copy with only the stored avatar address replaced.
    SorvaneUser copyWith(const std::optional<QString>& avatarUrl) const;

    // std::nullopt when a member has the wrong type.
    static std::optional<SorvaneUser> fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

}  // namespace sorvane

Q_DECLARE_METATYPE(sorvane::SorvaneUser)
