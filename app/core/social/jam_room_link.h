#pragma once

#include "core/platform/observable_service.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace sorvane::social {

// The room the user is in, as invitations carry it.
struct JamInviteRoom {
    QString code;
    QString displayName;            // the trimmed name, else "Комната " and the code
    std::optional<QString> password;  // the one the user created or joined the room with
};

// What the chat and the friend views need of the listening rooms: the current room for invitations
// and joining a room from a received one. The application hands in the adapter over its room
// service; without one there is never a room and every join fails.
class JamRoomLink : public sorvane::ObservableService {
    Q_OBJECT
public:
    using ObservableService::ObservableService;

    // None, or a room with a non-empty code.
    virtual std::optional<JamInviteRoom> currentRoom() const = 0;
    // False for an empty code, a failed connection, the room server's refusal or no answer in time;
    // error() then says why.
    virtual QCoro::Task<bool> joinFromInvite(QString roomCode, std::optional<QString> password) = 0;
    virtual QString error() const = 0;

    // The one in use; never null.
    static JamRoomLink& current();
    // Not owned; null restores the one that has no rooms.
    static void setCurrent(JamRoomLink* link);
};

}  // namespace sorvane::social
