#pragma once

#include "core/social/jam_room_link.h"

#include <QPointer>

namespace sorvane {

class JamService;

// The listening-room service as the social views see it.
class JamServiceRoomLink : public social::JamRoomLink {
    Q_OBJECT
public:
    explicit JamServiceRoomLink(JamService& service, QObject* parent = nullptr);

    std::optional<social::JamInviteRoom> currentRoom() const override;
    QCoro::Task<bool> joinFromInvite(QString roomCode, std::optional<QString> password) override;
    QString error() const override;

    // Installs one over the process-wide room service (once).
    static void install();

private:
    QPointer<JamService> m_service;
};

}  // namespace sorvane
