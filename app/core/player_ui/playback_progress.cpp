/*
 * Copies position, duration and playing flag out of the attached player and tells its readers when
 * one of them differs. setPlayer wires the player's signals to refresh, refresh stores the three
 * values, and the getters work from the stored copy. Seeks go the other way, straight to the
 * player, and the copy catches up on the player's next signal.
 */
#include "playback_progress.h"

#include "core/player/audio_player_service.h"
#include "core/player_ui/seek_math.h"

#include <algorithm>

namespace sorvane {

PlaybackProgress::PlaybackProgress(QObject* parent) : ObservableService(parent) {}

PlaybackProgress::~PlaybackProgress() {
    // Cut while the members still exist: the QObject destructor would drop these connections only
    // after they are gone.
    for (const auto& c : m_connections) disconnect(c);
}

void PlaybackProgress::setPlayer(AudioPlayerService* player) {
    if (player == m_player) return;
    for (const auto& c : m_connections) disconnect(c);
    m_connections.clear();
    m_player = player;
    if (player) {
        using Signal = void (AudioPlayerService::*)();
        for (Signal signal : {Signal(&AudioPlayerService::changed), &AudioPlayerService::positionChanged,
                              &AudioPlayerService::durationChanged, &AudioPlayerService::currentTrackChanged})
            m_connections << connect(player, signal, this, &PlaybackProgress::refresh);
        m_connections << connect(player, &AudioPlayerService::isPlayingChanged, this, &PlaybackProgress::refresh);
        // A QPointer is already null when destroyed() is emitted, so this refresh finds no player
        // and resets the triple to 0, 0 and false.
        m_connections << connect(player, &QObject::destroyed, this, [this] {
            m_connections.clear();
            refresh();
        });
    }
    // The stored triple still belongs to the previous player here; the refresh below replaces it.
    Q_EMIT playerChanged();
    refresh();
}

double PlaybackProgress::progress() const { return player_ui::progressOf(m_positionMs, m_durationMs); }
QString PlaybackProgress::positionText() const { return player_ui::formatDuration(m_positionMs); }
QString PlaybackProgress::durationText() const { return player_ui::formatDuration(m_durationMs); }

void PlaybackProgress::refresh() {
    const qint64 position = m_player ? m_player->positionMs() : 0;
    qint64 duration = m_player ? m_player->durationMs() : 0;
    // A track restored at launch is not loaded until it plays: its own length stands in, never 0:00
    // behind a position.
    if (duration <= 0 && m_player && m_player->currentTrack()) duration = std::max<qint64>(0, m_player->currentTrack()->duration);
    const bool playing = m_player && m_player->isPlaying();
    if (position == m_positionMs && duration == m_durationMs && playing == m_isPlaying) return;
    // Stored before the signal, so a handler of changed() that calls the getters reads the new
    // values.
    m_positionMs = position;
    m_durationMs = duration;
    m_isPlaying = playing;
    ++m_notifyCount;
    Q_EMIT changed();
}

void PlaybackProgress::seekFraction(double fraction) {
    if (m_player) m_player->seek(player_ui::barSeekTargetMs(fraction, m_player->durationMs()));
}

void PlaybackProgress::seekFractionRounded(double fraction) {
    if (m_player) m_player->seek(player_ui::timelineSeekTargetMs(fraction, m_player->durationMs()));
}

}  // namespace sorvane
