#pragma once

#include "core/models/track.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace sorvane {

// The listening room as the player sees it. In a room the room server is the only authority: the
// player turns transport actions into requests and carries out the room's commands (fromJam).
class JamBridge {
public:
    virtual ~JamBridge() = default;
    virtual bool isInRoom() const = 0;
    virtual bool isHost() const = 0;
    virtual void requestPlayTrack(const Track& track, qint64 positionMs) = 0;
    virtual void requestPause() = 0;
    virtual void requestResume() = 0;
    virtual void requestSeek(qint64 positionMs) = 0;
};

enum class WaveEngine;  // audio_player_service.h

// My Wave as the player sees it: it keeps the queue filled while wave mode is on.
class WaveHooks {
public:
    virtual ~WaveHooks() = default;
    // The player's wave operations (AudioPlayerService::startMyWave …) are carried out here.
    virtual QCoro::Task<> startMyWave(WaveEngine, std::optional<Track>) { co_return; }
    virtual void stopMyWave() {}
    virtual QCoro::Task<> setWaveEngine(WaveEngine) { co_return; }
    virtual QCoro::Task<> toggleWaveSource(TrackSource) { co_return; }
    virtual QCoro::Task<> configureWave(QString) { co_return; }
    virtual QCoro::Task<> resetWaveProfile() { co_return; }
    // The enabled sources of the own engine, in the order of the source chips.
    virtual QList<TrackSource> waveSources() const { return {}; }
    // Appends more tracks after the current one (called when few remain).
    virtual QCoro::Task<> topUp() = 0;
    // Called at the end of the queue in wave mode: appends tracks; the player then moves on.
    virtual QCoro::Task<> fillAtEnd() = 0;
    // The track `track` was played from the wave (it joins the wave's played set).
    virtual void trackPlayed(const Track& track) { (void)track; }
};

// The amplitude envelope the views draw for the current track.
struct WaveformData {
    QList<double> samples;  // 0..1 in playback order

    // A stable envelope for tracks without waveform data of their own: 260 values within 0.05..1,
    // derived from the track id with a fixed hash so each track keeps its shape across runs.
    static WaveformData generated(const QString& trackId);
};

}  // namespace sorvane
