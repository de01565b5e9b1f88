/*
 * Turns SoundCloud comment JSON into a record and derives two texts from its stored values on each
 * call: the position in the track and the age.
 */
#include "core/models/soundcloud_comment.h"

#include "core/models/json_fields.h"

namespace sorvane {

std::optional<SoundCloudComment> SoundCloudComment::fromJson(const QJsonObject& json)
{
    JsonFields f(json);
    SoundCloudComment comment;
    comment.id = f.integer({"id"});
    comment.body = f.text({"body"}, QString(""));
    comment.createdAt = f.dateTime({"created_at", "createdAt"});
    comment.timestamp = f.optionalInteger({"timestamp"});
    if (const auto user = f.optionalObject({"user"})) {
        comment.user = SoundCloudUser::fromJson(*user);
        // An absent user is accepted and leaves the optional empty, but one that is present and
        // unreadable rejects the whole comment.
        if (!comment.user)
            return std::nullopt;
    }
    if (!f.ok())
        return std::nullopt;
    return comment;
}

std::optional<QString> SoundCloudComment::formattedTimestamp() const
{
    if (!timestamp || *timestamp <= 0)
        return std::nullopt;
    // Whole seconds, so 83500 ms gives 83 and "1:23", while 400 ms gives "0:00". Minutes are not
    // folded into hours.
    const qint64 seconds = *timestamp / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString SoundCloudComment::timeAgo(const QDateTime& now) const
{
    if (!createdAt.isValid())
        return {};
    // A creation time later than `now` gives a negative count, which the first test below reports
    // as just now.
    const qint64 seconds = createdAt.toUTC().secsTo(now.toUTC());
    if (seconds < 60)
        return QStringLiteral("только что");
    const qint64 minutes = seconds / 60;
    if (minutes < 60)
        return QString::number(minutes) + QStringLiteral(" мин назад");
    const qint64 hours = minutes / 60;
    if (hours < 24)
        return QString::number(hours) + QStringLiteral(" ч назад");
    const qint64 days = hours / 24;
    if (days < 7)
        return QString::number(days) + QStringLiteral(" дн назад");
    if (days < 30)
        return QString::number(days / 7) + QStringLiteral(" нед назад");
    // Has to be tested before the month line: 364 days read as 12 months, 365 as 1 year.
    if (days >= 365)
        return QString::number(days / 365) + QStringLiteral(" г назад");
    return QString::number(days / 30) + QStringLiteral(" мес назад");
}

}  // namespace sorvane
