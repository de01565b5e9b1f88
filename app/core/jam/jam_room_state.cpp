#include "jam_room_state.h"

#include "core/platform/outside_number.h"
#include "core/player/stream_resolver.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace sorvane {
namespace {

// A value of the wrong kind; the whole record is then unreadable.
struct ReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const QString& key, const char* expected) {
    throw ReadError(QStringLiteral("\"%1\" is not %2").arg(key, QLatin1String(expected)).toStdString());
}

bool present(const QJsonObject& json, const QString& key) {
    const QJsonValue value = json.value(key);
    return !value.isUndefined() && !value.isNull();
}

std::optional<QString> textOrNone(const QJsonObject& json, const QString& key) {
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull()) return std::nullopt;
    if (!value.isString()) fail(key, "a text");
    return value.toString();
}

std::optional<bool> boolOrNone(const QJsonObject& json, const QString& key) {
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull()) return std::nullopt;
    if (!value.isBool()) fail(key, "a truth value");
    return value.toBool();
}

std::optional<qint64> numberOrNone(const QJsonObject& json, const QString& key) {
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull()) return std::nullopt;
    if (!value.isDouble()) fail(key, "a number");
    const double number = value.toDouble();
    if (!std::isfinite(number)) fail(key, "a finite number");
    return boundedInteger(number);
}

int intOrNone(const QJsonObject& json, const QString& key, int fallback) {
    const std::optional<qint64> number = numberOrNone(json, key);
    if (!number) return fallback;
    return static_cast<int>(qBound<qint64>(qint64(std::numeric_limits<int>::min()), *number, qint64(std::numeric_limits<int>::max())));
}

// Any JSON value as text: 42 → "42", true → "true", a list or object as compact JSON; null is missing.
std::optional<QString> anyAsText(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return std::nullopt;
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        return numberIdText(value.toDouble());
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    return std::nullopt;
}

// The first of `keys` whose value is present and not null.
QJsonValue firstPresent(const QJsonObject& json, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const QString name = QLatin1String(key);
        if (present(json, name)) return json.value(name);
    }
    return QJsonValue(QJsonValue::Undefined);
}

std::optional<QString> firstAsText(const QJsonObject& json, std::initializer_list<const char*> keys) {
    return anyAsText(firstPresent(json, keys));
}

QJsonArray listOrNone(const QJsonObject& json, const QString& key) {
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull()) return {};
    if (!value.isArray()) fail(key, "a list");
    return value.toArray();
}

QString roomName(const QString& name, const QString& code) {
    return name.isEmpty() ? QStringLiteral("Комната ") + code : name;
}

QString displayNameOf(const QString& name, const QString& code) {
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("Комната ") + code : trimmed;
}

template <class F>
auto guarded(QString* error, F read) -> std::optional<decltype(read())> {
    try {
        return read();
    } catch (const ReadError& failure) {
        if (error) *error = QString::fromStdString(failure.what());
        return std::nullopt;
    }
}

JamParticipant readParticipant(const QJsonObject& json) {
    JamParticipant member;
    member.userId = firstAsText(json, {"userId", "user_id", "id"}).value_or(QString());
    if (auto username = firstAsText(json, {"username", "name", "nick"})) member.username = *username;
    member.avatarUrl = firstAsText(json, {"avatarUrl", "avatar_url", "avatar"});
    // The first of the two keys that holds a value decides; each must be a truth value or null.
    std::optional<bool> host = boolOrNone(json, QStringLiteral("isHost"));
    if (!host) host = boolOrNone(json, QStringLiteral("is_host"));
    member.isHost = host.value_or(false);
    if (auto state = firstAsText(json, {"state", "status"})) member.state = *state;
    // Position and latency are carried per member but not kept; they must still be numbers.
    for (const auto& keys : {std::array{"positionMs", "position_ms", "position"},
                             std::array{"latencyMs", "latency_ms", "latency"}}) {
        for (const char* key : keys) {
            if (!present(json, QLatin1String(key))) continue;
            (void)numberOrNone(json, QLatin1String(key));
            break;
        }
    }
    return member;
}

JamRoomState readRoom(const QJsonObject& json) {
    JamRoomState room;
    for (const char* key : {"currentTrack", "current_track", "track"}) {
        const QJsonValue value = json.value(QLatin1String(key));
        if (value.isUndefined() || value.isNull()) continue;
        if (value.isObject()) {
            room.currentTrack = Track::fromJson(QJsonObject(value.toObject()));
            if (room.currentTrack) room.currentTrack = DefaultStreamResolver::fromPeer(std::move(*room.currentTrack));
            if (!room.currentTrack)
                qDebug().noquote() << "[JamRoomState] track parse error across version: unreadable track under"
                                   << QLatin1String(key);
        }
        break;
    }
    const QJsonArray members = listOrNone(json, QStringLiteral("members"));
    for (const QJsonValue& element : members) {
        if (!element.isObject()) fail(QStringLiteral("members"), "a list of objects");
        room.members.append(readParticipant(element.toObject()));
    }
    const QJsonArray buffering = listOrNone(json, QStringLiteral("bufferingUsernames"));
    for (const QJsonValue& element : buffering) {
        if (auto text = anyAsText(element)) room.bufferingUsernames.append(*text);
    }
    room.code = textOrNone(json, QStringLiteral("code")).value_or(QString());
    room.name = roomName(textOrNone(json, QStringLiteral("name")).value_or(QString()), room.code);
    room.hostUserId = textOrNone(json, QStringLiteral("hostUserId")).value_or(QString());
    room.hostUsername = textOrNone(json, QStringLiteral("hostUsername")).value_or(QString());
    room.playbackState = textOrNone(json, QStringLiteral("playbackState")).value_or(QString::fromLatin1(JamRoomState::kIdle));
    room.currentPositionMs = numberOrNone(json, QStringLiteral("currentPositionMs")).value_or(0);
    room.serverTimeMs = numberOrNone(json, QStringLiteral("serverTimeMs")).value_or(0);
    room.allowGuestControl = boolOrNone(json, QStringLiteral("allowGuestControl")).value_or(true);
    room.stalledBy = textOrNone(json, QStringLiteral("stalledBy"));
    room.isPublic = boolOrNone(json, QStringLiteral("isPublic")).value_or(true);
    room.hasPassword = boolOrNone(json, QStringLiteral("hasPassword")).value_or(false);
    room.maxMembers = intOrNone(json, QStringLiteral("maxMembers"), 0);
    (void)boolOrNone(json, QStringLiteral("isBufferingConsensus"));
    return room;
}

JamPublicRoom readPublicRoom(const QJsonObject& json) {
    JamPublicRoom entry;
    entry.code = textOrNone(json, QStringLiteral("code")).value_or(QString());
    entry.name = roomName(textOrNone(json, QStringLiteral("name")).value_or(QString()), entry.code);
    entry.hostUserId = textOrNone(json, QStringLiteral("hostUserId")).value_or(QString());
    if (auto host = textOrNone(json, QStringLiteral("hostUsername"))) entry.hostUsername = *host;
    entry.hostAvatarUrl = textOrNone(json, QStringLiteral("hostAvatarUrl"));
    entry.isPublic = boolOrNone(json, QStringLiteral("isPublic")).value_or(true);
    entry.hasPassword = boolOrNone(json, QStringLiteral("hasPassword")).value_or(false);
    entry.memberCount = intOrNone(json, QStringLiteral("memberCount"), 1);
    entry.maxMembers = intOrNone(json, QStringLiteral("maxMembers"), 0);
    const QJsonValue track = json.value(QStringLiteral("currentTrack"));
    if (track.isObject()) entry.currentTrack = Track::fromJson(QJsonObject(track.toObject()));
    if (entry.currentTrack) entry.currentTrack = DefaultStreamResolver::fromPeer(std::move(*entry.currentTrack));
    entry.playbackState = textOrNone(json, QStringLiteral("playbackState")).value_or(QString::fromLatin1(JamRoomState::kIdle));
    if (auto created = anyAsText(json.value(QStringLiteral("createdAt")))) {
        const QDateTime at = QDateTime::fromString(*created, Qt::ISODate);
        if (at.isValid()) entry.createdAt = at;
    }
    return entry;
}

}  // namespace

std::optional<JamParticipant> JamParticipant::fromJson(const QJsonObject& json, QString* error) {
    return guarded(error, [&] { return readParticipant(json); });
}

QString JamRoomState::displayName() const { return displayNameOf(name, code); }

std::optional<JamRoomState> JamRoomState::fromJson(const QJsonObject& json, QString* error) {
    return guarded(error, [&] { return readRoom(json); });
}

QString JamPublicRoom::displayName() const { return displayNameOf(name, code); }

QString JamPublicRoom::displayMembers() const {
    if (maxMembers >= 1) return QStringLiteral("%1 / %2").arg(memberCount).arg(maxMembers);
    return QString::number(memberCount);
}

std::optional<JamPublicRoom> JamPublicRoom::fromJson(const QJsonObject& json, QString* error) {
    return guarded(error, [&] { return readPublicRoom(json); });
}

JamPublicRoom JamPublicRoom::fromRoomState(const JamRoomState& room) {
    JamPublicRoom entry;
    entry.code = room.code;
    entry.name = room.name;
    entry.hostUserId = room.hostUserId;
    entry.hostUsername = room.hostUsername;
    entry.isPublic = room.isPublic;
    entry.hasPassword = room.hasPassword;
    entry.maxMembers = room.maxMembers;
    entry.currentTrack = room.currentTrack;
    entry.playbackState = room.playbackState;
    for (const JamParticipant& member : room.members) {
        if (member.isHost && member.avatarUrl && !member.avatarUrl->isEmpty()) {
            entry.hostAvatarUrl = member.avatarUrl;
            break;
        }
    }
    entry.memberCount = static_cast<int>(room.members.size());
    entry.createdAt = QDateTime::currentDateTime();
    return entry;
}

QJsonObject JamPublicRoom::toJson() const {
    QJsonObject json;
    json.insert(QStringLiteral("code"), code);
    json.insert(QStringLiteral("name"), name);
    json.insert(QStringLiteral("hostUserId"), hostUserId);
    json.insert(QStringLiteral("hostUsername"), hostUsername);
    json.insert(QStringLiteral("hostAvatarUrl"), hostAvatarUrl ? QJsonValue(*hostAvatarUrl) : QJsonValue());
    json.insert(QStringLiteral("isPublic"), isPublic);
    json.insert(QStringLiteral("hasPassword"), hasPassword);
    json.insert(QStringLiteral("memberCount"), memberCount);
    json.insert(QStringLiteral("maxMembers"), maxMembers);
    json.insert(QStringLiteral("currentTrack"), currentTrack ? QJsonValue(currentTrack->toJson()) : QJsonValue());
    json.insert(QStringLiteral("playbackState"), playbackState);
    json.insert(QStringLiteral("createdAt"),
                createdAt ? QJsonValue(createdAt->toString(Qt::ISODateWithMs)) : QJsonValue());
    return json;
}

}  // namespace sorvane
