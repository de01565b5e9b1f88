/*
 * Forwards room queries and joins to a JamService held through a weak pointer. Each call therefore
 * tests the pointer first, and once the service is gone the answers are no room, false and an
 * empty error text.
 */
#include "jam_room_adapter.h"

#include "core/jam/jam_service.h"

namespace sorvane {

JamServiceRoomLink::JamServiceRoomLink(JamService& service, QObject* parent)
    : social::JamRoomLink(parent), m_service(&service) {
    connect(&service, &JamService::changed, this, &social::JamRoomLink::changed);
}

std::optional<social::JamInviteRoom> JamServiceRoomLink::currentRoom() const {
    if (!m_service || !m_service->isInRoom()) return std::nullopt;
    const JamRoomState& room = *m_service->room();
    return social::JamInviteRoom{room.code, room.displayName(), m_service->roomPassword()};
}

QCoro::Task<bool> JamServiceRoomLink::joinFromInvite(QString roomCode, std::optional<QString> password) {
    if (!m_service) co_return false;
    co_return co_await m_service->joinFromInvite(std::move(roomCode), std::move(password));
}

QString JamServiceRoomLink::error() const { return m_service ? m_service->errorText() : QString(); }

void JamServiceRoomLink::install() {
    // The static is built on the first call only, so later calls hand the same link to
    // setCurrent() again.
    static JamServiceRoomLink* link = new JamServiceRoomLink(JamService::instance());
    social::JamRoomLink::setCurrent(link);
}

}  // namespace sorvane
