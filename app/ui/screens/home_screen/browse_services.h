#pragma once

#include "core/service_tree/service_tree.h"
#include "core/player/audio_player_service.h"

namespace sorvane {

// The player as the home screen and the platform switcher read it: the service tree makes it at the
// first read, as any view selecting from it would.
inline AudioPlayerService* browsePlayer() {
    if (ServiceTree* tree = ServiceTree::current())
        if (auto* player = tree->get<AudioPlayerService>()) return player;
    return AudioPlayerService::instance();
}

}  // namespace sorvane
