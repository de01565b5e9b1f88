#include "jam_player.h"

#include "core/player/audio_player_service.h"

namespace sorvane {

AudioPlayerJamPlayer::AudioPlayerJamPlayer(AudioPlayerService* player, QObject* parent)
    : JamPlayer(parent), m_player(player) {
    if (player) connect(player, &AudioPlayerService::bufferingStreamChanged, this, &JamPlayer::bufferingStreamChanged);
}

bool AudioPlayerJamPlayer::isPlaying() const { return m_player && m_player->isPlaying(); }
qint64 AudioPlayerJamPlayer::positionMs() const {
    if (!m_player) return 0;
    // The engine's own reading: the player's copy follows its events, which lag while the event loop
    // is busy, and a stale position would read as drift.
    if (m_player->hasMedia() && m_player->player()) {
        bool ok = false;
        const double seconds = m_player->player()->property("time-pos").toDouble(&ok);
        if (ok && seconds >= 0) return static_cast<qint64>(seconds * 1000.0);
    }
    return m_player->positionMs();
}
double AudioPlayerJamPlayer::playbackRate() const { return m_player ? m_player->playbackRate() : 1.0; }
std::optional<Track> AudioPlayerJamPlayer::currentTrack() const {
    return m_player ? m_player->currentTrack() : std::nullopt;
}
bool AudioPlayerJamPlayer::hasMedia() const { return m_player && m_player->hasMedia(); }

QCoro::Task<> AudioPlayerJamPlayer::loadPaused(Track track, qint64 positionMs) {
    if (!m_player) co_return;
    PlayOptions options;
    options.initialPositionMs = positionMs;
    options.fromJam = true;
    options.autoPlay = false;
    co_await m_player->playTrack(std::move(track), std::move(options));
}

QCoro::Task<> AudioPlayerJamPlayer::seek(qint64 positionMs) {
    if (m_player) co_await m_player->seek(positionMs, true);
}

QCoro::Task<> AudioPlayerJamPlayer::pause() {
    if (m_player) co_await m_player->pause(true);
}

QCoro::Task<> AudioPlayerJamPlayer::resume() {
    if (m_player) co_await m_player->resume();
}

QCoro::Task<> AudioPlayerJamPlayer::setPlaybackRate(double rate) {
    if (m_player) co_await m_player->setPlaybackRate(rate, false);
}

}  // namespace sorvane
