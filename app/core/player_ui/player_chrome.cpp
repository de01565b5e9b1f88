/*
 * Keeps a snapshot of the player's state and signals only when a new snapshot differs. The
 * player's signals lead to refresh, which has read build a Record and compares it with the stored
 * one. The actions only forward to the player and leave the Record alone, so their effect appears
 * once the player signals back.
 */
#include "player_chrome.h"

#include "core/player/audio_player_service.h"

namespace sorvane {

PlayerChrome::PlayerChrome(QObject* parent) : ObservableService(parent) {}

PlayerChrome::~PlayerChrome() {
    for (const auto& c : m_connections) disconnect(c);
}

void PlayerChrome::setPlayer(AudioPlayerService* player) {
    if (player == m_player) return;
    for (const auto& c : m_connections) disconnect(c);
    m_connections.clear();
    m_player = player;
    if (player) {
        // Some changes (a new current track, the queue) come without the general notification.
        using Signal = void (AudioPlayerService::*)();
        // positionChanged is left out because Record holds no position; connecting it would build
        // and compare a Record on every position update for nothing.
        for (Signal signal : {Signal(&AudioPlayerService::changed), &AudioPlayerService::currentTrackChanged,
                              &AudioPlayerService::queueChanged, &AudioPlayerService::volumeChanged,
                              &AudioPlayerService::durationChanged})
            m_connections << connect(player, signal, this, &PlayerChrome::refresh);
        m_connections << connect(player, &AudioPlayerService::isPlayingChanged, this, &PlayerChrome::refresh);
        m_connections << connect(player, &AudioPlayerService::isBufferingChanged, this, &PlayerChrome::refresh);
        // The QPointer is already null at this point, so refresh stores the default Record and
        // hasTrack turns false.
        m_connections << connect(player, &QObject::destroyed, this, [this] {
            m_connections.clear();
            refresh();
        });
    }
    Q_EMIT playerChanged();
    refresh();
}

// Without a player the result is the default Record: no track, all flags off, volume and lengths
// 0.
PlayerChrome::Record PlayerChrome::read(const AudioPlayerService* player) {
    Record r;
    if (!player) return r;
    r.track = player->currentTrack();
    r.isPlaying = player->isPlaying();
    r.isBuffering = player->isBuffering();
    r.isShuffle = player->isShuffle();
    r.isRepeatOne = player->isRepeatOne();
    r.volume = player->volume();
    r.durationMs = player->durationMs();
    const TrackList queue = player->queue();
    r.queueLength = static_cast<int>(queue.size());
    if (!queue.isEmpty()) r.firstQueueItem = queue.first();
    return r;
}

void PlayerChrome::refresh() {
    Record next = read(m_player);
    // Only the queue's length and first item are compared: with the same current track, reordering
    // A, B, C to A, C, B brings no notification.
    if (next == m_record) return;
    // The new record is in place before changed() goes out, so handlers read current values.
    m_record = std::move(next);
    ++m_notifyCount;
    Q_EMIT changed();
}

void PlayerChrome::playOrPause() {
    if (m_player) m_player->playOrPause();
}
void PlayerChrome::next() {
    if (m_player) m_player->next();
}
void PlayerChrome::previous() {
    if (m_player) m_player->previous();
}
void PlayerChrome::toggleShuffle() {
    if (m_player) m_player->toggleShuffle();
}
void PlayerChrome::toggleRepeat() {
    if (m_player) m_player->toggleRepeat();
}
void PlayerChrome::setVolume(double volume) {
    if (m_player) m_player->setVolume(volume);
}

}  // namespace sorvane
