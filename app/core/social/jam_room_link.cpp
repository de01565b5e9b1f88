/*
 * Keeps the installed link in a QPointer, so current() falls back to NoRooms before an adapter is
 * set and again once that adapter is destroyed.
 */
#include "core/social/jam_room_link.h"

#include <QPointer>

namespace sorvane::social {

namespace {

class NoRooms : public JamRoomLink {
public:
    std::optional<JamInviteRoom> currentRoom() const override { return std::nullopt; }
    QCoro::Task<bool> joinFromInvite(QString, std::optional<QString>) override { co_return false; }
    QString error() const override { return QStringLiteral("Jam-комнаты недоступны"); }
};

QPointer<JamRoomLink>& installed() {
    static QPointer<JamRoomLink> link;
    return link;
}

}  // namespace

JamRoomLink& JamRoomLink::current() {
    // Static, so the returned reference outlives the call.
    static NoRooms none;
    JamRoomLink* link = installed();
    return link ? *link : none;
}

void JamRoomLink::setCurrent(JamRoomLink* link) { installed() = link; }

}  // namespace sorvane::social
