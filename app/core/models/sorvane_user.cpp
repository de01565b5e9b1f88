#include "core/models/sorvane_user.h"

#include "core/models/json_fields.h"
#include "core/server_api/sorvane_api_config.h"

namespace sorvane {

QString SorvaneUser::avatarUrl() const
{
    if (rawAvatarUrl.isNull())
        return {};
    return SorvaneApiConfig::resolveUrl(rawAvatarUrl);
}

SorvaneUser SorvaneUser::copyWith(const std::optional<QString>& avatarUrl) const
{
    SorvaneUser copy = *this;
    if (avatarUrl)
        copy.rawAvatarUrl = *avatarUrl;
    return copy;
}

std::optional<SorvaneUser> SorvaneUser::fromJson(const QJsonObject& json)
{
    JsonFields f(json);
    SorvaneUser user;
    user.id = f.text({"id"}, QString(""), true);
    const auto username = f.optionalText({"username"});
    user.username = username.value_or(QString(""));
    user.email = f.optionalText({"email"}).value_or(QString());
    user.displayName = f.optionalText({"displayName"}).value_or(username.value_or(QStringLiteral("User")));
    user.rawAvatarUrl = f.optionalText({"avatarUrl", "avatar", "avatar_url"}).value_or(QString());
    user.bio = f.text({"bio"}, QString(""));
    const QDateTime created = f.dateTime({"createdAt"});
    user.createdAt = created.isValid() ? created : QDateTime::currentDateTimeUtc();
    if (!f.ok())
        return std::nullopt;
    return user;
}

QJsonObject SorvaneUser::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("username"), username},
        {QStringLiteral("email"), textOrNull(email)},
        {QStringLiteral("displayName"), displayName},
        {QStringLiteral("avatarUrl"), textOrNull(rawAvatarUrl)},
        {QStringLiteral("bio"), bio},
        {QStringLiteral("createdAt"), createdAt.toUTC().toString(Qt::ISODateWithMs)},
    };
}

}  // namespace sorvane
