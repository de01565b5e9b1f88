/*
 * Maps the artist record to and from JSON; toJson() writes snake_case keys that fromJson() reads
 * back, the service name among them.
 */
#include "core/models/soundcloud_user.h"

#include "core/models/json_fields.h"

namespace sorvane {

std::optional<SoundCloudUser> SoundCloudUser::fromJson(const QJsonObject& json)
{
    JsonFields f(json);
    SoundCloudUser user;
    user.id = f.integer({"id"});
    user.username = f.text({"username", "userName"});
    if (user.username.isEmpty())
        user.username = QStringLiteral("Unknown Artist");
    user.avatarUrl = f.text({"avatar_url", "avatarUrl"});
    if (user.avatarUrl.contains(QLatin1String("-large")))
        user.avatarUrl.replace(QLatin1String("-large"), QLatin1String("-t500x500"));
    user.permalinkUrl = f.text({"permalink_url", "permalinkUrl"}, QString(""));
    user.followersCount = f.optionalInteger({"followers_count", "followersCount"});
    user.verified = f.boolean({"verified"});
    // An unknown service name is read as soundCloud and does not reject the record.
    user.source = TrackSourceExtension::fromNameOr(f.text({"source"}));
    if (!f.ok())
        return std::nullopt;
    return user;
}

QJsonObject SoundCloudUser::toJson() const
{
    QJsonObject json{
        {QStringLiteral("id"), id},
        {QStringLiteral("username"), username},
        {QStringLiteral("avatar_url"), textOrNull(avatarUrl)},
        {QStringLiteral("permalink_url"), permalinkUrl},
        {QStringLiteral("verified"), verified},
        {QStringLiteral("source"), TrackSourceExtension::name(source)},
    };
    // Null keeps an unknown count apart from a real count of 0.
    json.insert(QStringLiteral("followers_count"),
                followersCount ? QJsonValue(*followersCount) : QJsonValue(QJsonValue::Null));
    return json;
}

}  // namespace sorvane
