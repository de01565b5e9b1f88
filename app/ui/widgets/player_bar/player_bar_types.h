/*
 * Registers the player bar's core state classes with the QML type system. Each struct is an empty
 * gadget that holds no state: its macros point the registration at a class from the core headers
 * and give the name QML uses for it. PlayerUiSettings is the one singleton here, so it also
 * supplies a factory.
 */
#pragma once

// The player bar's C++ state objects as QML types.
#include "core/platform/qml_singleton.h"
#include "core/player_ui/mini_download_state.h"
#include "core/player_ui/playback_progress.h"
#include "core/player_ui/player_chrome.h"
#include "core/player_ui/player_ui_settings.h"
#include "core/player_ui/seek_gesture.h"
#include "core/player_ui/swipe_controller.h"
#include "core/player_ui/track_like_state.h"

#include <QJSEngine>
#include <QQmlEngine>

namespace sorvane::qml {

struct PlayerChromeForeign {
    Q_GADGET
    QML_FOREIGN(sorvane::PlayerChrome)
    QML_NAMED_ELEMENT(PlayerChrome)
};

struct PlaybackProgressForeign {
    Q_GADGET
    QML_FOREIGN(sorvane::PlaybackProgress)
    QML_NAMED_ELEMENT(PlaybackProgress)
};

struct SwipeControllerForeign {
    Q_GADGET
    QML_FOREIGN(sorvane::SwipeController)
    QML_NAMED_ELEMENT(SwipeController)
};

struct SeekGestureForeign {
    Q_GADGET
    QML_FOREIGN(sorvane::SeekGesture)
    QML_NAMED_ELEMENT(SeekGesture)
};

struct MiniDownloadStateForeign {
    Q_GADGET
    QML_FOREIGN(sorvane::MiniDownloadState)
    QML_NAMED_ELEMENT(MiniDownloadState)
};

struct TrackLikeStateForeign {
    Q_GADGET
    QML_FOREIGN(sorvane::TrackLikeState)
    QML_NAMED_ELEMENT(TrackLikeState)
};

struct PlayerUiSettingsForeign {
    Q_GADGET
    QML_FOREIGN(sorvane::PlayerUiSettings)
    QML_NAMED_ELEMENT(PlayerUiSettings)
    QML_SINGLETON
public:
    // The QML engine calls this factory for the singleton instead of constructing the object
    // itself, so the name and signature must stay as Qt expects them.
    static sorvane::PlayerUiSettings* create(QQmlEngine*, QJSEngine*) {
        return qmlSingleton<sorvane::PlayerUiSettings>();
    }
};

}  // namespace sorvane::qml
