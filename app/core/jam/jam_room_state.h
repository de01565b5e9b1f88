#pragma once

#include "core/models/track.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

namespace sorvane {

// What the room server says about rooms. The three records are values: built once by their readers
// and replaced whole when newer data arrives.
//
// Reading is tolerant about which key carries a value and strict about its kind: a text, truth value
// or number of the wrong JSON kind fails the whole reading (the message is then dropped), while an
// unreadable track leaves the room without a track. Numbers are truncated to integers.

// One member of the room the user is in.
struct JamParticipant {
    Q_GADGET
    Q_PROPERTY(QString userId MEMBER userId)
    Q_PROPERTY(QString username MEMBER username)
    Q_PROPERTY(QString avatarUrl READ avatarUrlText)
    Q_PROPERTY(bool isHost MEMBER isHost)
    Q_PROPERTY(QString state MEMBER state)
    Q_PROPERTY(bool isWaiting READ isWaiting)

public:
    QString userId;
    QString username = QStringLiteral("Слушатель");
    std::optional<QString> avatarUrl;
    bool isHost = false;
    // "buffering" and "stalled" (waiting), "playing", anything else paused or ready.
    QString state = QStringLiteral("ready");

    QString avatarUrlText() const { return avatarUrl.value_or(QString()); }
    bool isWaiting() const { return state == QLatin1String("buffering") || state == QLatin1String("stalled"); }

    // Keys in order of preference: "userId"/"user_id"/"id", "username"/"name"/"nick",
    // "avatarUrl"/"avatar_url"/"avatar", "isHost"/"is_host", "state"/"status".
    static std::optional<JamParticipant> fromJson(const QJsonObject& json, QString* error = nullptr);

    bool operator==(const JamParticipant& other) const = default;
};

// The full snapshot of the room the user is in (the payload of ROOM_STATE).
struct JamRoomState {
    Q_GADGET
    Q_PROPERTY(QString code MEMBER code)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString displayName READ displayName)
    Q_PROPERTY(QString hostUserId MEMBER hostUserId)
    Q_PROPERTY(QString hostUsername MEMBER hostUsername)
    Q_PROPERTY(QString playbackState MEMBER playbackState)
    Q_PROPERTY(bool hasTrack READ hasTrack)
    Q_PROPERTY(sorvane::Track currentTrack READ currentTrackValue)
    Q_PROPERTY(qint64 currentPositionMs MEMBER currentPositionMs)
    Q_PROPERTY(qint64 serverTimeMs MEMBER serverTimeMs)
    Q_PROPERTY(bool allowGuestControl MEMBER allowGuestControl)
    Q_PROPERTY(QString stalledBy READ stalledByText)
    Q_PROPERTY(QStringList bufferingUsernames MEMBER bufferingUsernames)
    Q_PROPERTY(QList<sorvane::JamParticipant> members MEMBER members)
    Q_PROPERTY(bool isPublic MEMBER isPublic)
    Q_PROPERTY(bool hasPassword MEMBER hasPassword)
    Q_PROPERTY(int maxMembers MEMBER maxMembers)

public:
    static constexpr const char* kPlaying = "playing";
    static constexpr const char* kBuffering = "buffering";
    static constexpr const char* kIdle = "idle";

    QString code;
    // Empty in the message: "Комната " and the code.
    QString name;
    QString hostUserId;
    QString hostUsername;
    // "playing", "buffering", "idle"; anything else is shown as paused.
    QString playbackState = QString::fromLatin1(kIdle);
    std::optional<Track> currentTrack;
    // The track's position at the server time serverTimeMs (the sync anchor).
    qint64 currentPositionMs = 0;
    qint64 serverTimeMs = 0;
    bool allowGuestControl = true;
    // The member whose stall stopped the room.
    std::optional<QString> stalledBy;
    // The members the room waits for.
    QStringList bufferingUsernames;
    QList<JamParticipant> members;
    bool isPublic = true;
    bool hasPassword = false;
    int maxMembers = 0;  // 0: no limit

    bool hasTrack() const { return currentTrack.has_value(); }
    Track currentTrackValue() const { return currentTrack.value_or(Track{}); }
    QString stalledByText() const { return stalledBy.value_or(QString()); }
    bool isPlaying() const { return playbackState == QLatin1String(kPlaying); }
    bool isBuffering() const { return playbackState == QLatin1String(kBuffering); }
    // The trimmed name, else "Комната " and the code.
    QString displayName() const;

    // The track is looked up under "currentTrack", "current_track" and "track".
    static std::optional<JamRoomState> fromJson(const QJsonObject& json, QString* error = nullptr);

    bool operator==(const JamRoomState& other) const = default;
};

// One entry of the list of public rooms.
struct JamPublicRoom {
    Q_GADGET
    Q_PROPERTY(QString code MEMBER code)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString displayName READ displayName)
    Q_PROPERTY(QString displayMembers READ displayMembers)
    Q_PROPERTY(QString hostUserId MEMBER hostUserId)
    Q_PROPERTY(QString hostUsername MEMBER hostUsername)
    Q_PROPERTY(QString hostAvatarUrl READ hostAvatarUrlText)
    Q_PROPERTY(bool isPublic MEMBER isPublic)
    Q_PROPERTY(bool hasPassword MEMBER hasPassword)
    Q_PROPERTY(int memberCount MEMBER memberCount)
    Q_PROPERTY(int maxMembers MEMBER maxMembers)
    Q_PROPERTY(bool hasTrack READ hasTrack)
    Q_PROPERTY(sorvane::Track currentTrack READ currentTrackValue)
    Q_PROPERTY(QString playbackState MEMBER playbackState)

public:
    QString code;
    QString name;
    QString hostUserId;
    QString hostUsername = QStringLiteral("Слушатель");
    std::optional<QString> hostAvatarUrl;
    bool isPublic = true;
    bool hasPassword = false;
    int memberCount = 1;
    int maxMembers = 0;  // 0: no limit
    std::optional<Track> currentTrack;
    QString playbackState = QString::fromLatin1(JamRoomState::kIdle);
    std::optional<QDateTime> createdAt;

    QString hostAvatarUrlText() const { return hostAvatarUrl.value_or(QString()); }
    bool hasTrack() const { return currentTrack.has_value(); }
    Track currentTrackValue() const { return currentTrack.value_or(Track{}); }
    QString displayName() const;
    // "3", or "3 / 10" when there is a limit.
    QString displayMembers() const;

    // The JSON keys are the field names; the track is read from "currentTrack" alone.
    static std::optional<JamPublicRoom> fromJson(const QJsonObject& json, QString* error = nullptr);
    // The entry for the room the user is in; created now.
    static JamPublicRoom fromRoomState(const JamRoomState& room);
    // Every field, "currentTrack" and "createdAt" (ISO-8601) null when absent; fromJson reads it back.
    QJsonObject toJson() const;

    bool operator==(const JamPublicRoom& other) const = default;
};

}  // namespace sorvane

Q_DECLARE_METATYPE(sorvane::JamParticipant)
Q_DECLARE_METATYPE(sorvane::JamRoomState)
Q_DECLARE_METATYPE(sorvane::JamPublicRoom)
