#pragma once

#include "core/models/track.h"
#include "core/player/audio_player_service.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <optional>

namespace sorvane {

// The player as the listening room drives it. Every command here is the room's own (the player's
// fromJam path): it is carried out locally and never turned back into a request to the room.
class JamPlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isPlaying() const = 0;
    virtual qint64 positionMs() const = 0;
    virtual double playbackRate() const = 0;
    virtual std::optional<Track> currentTrack() const = 0;
    virtual bool hasMedia() const = 0;

    // Loads the track at the position and leaves it paused.
    virtual QCoro::Task<> loadPaused(Track track, qint64 positionMs) = 0;
    virtual QCoro::Task<> seek(qint64 positionMs) = 0;
    virtual QCoro::Task<> pause() = 0;
    virtual QCoro::Task<> resume() = 0;
    // Not stored as the user's speed.
    virtual QCoro::Task<> setPlaybackRate(double rate) = 0;

Q_SIGNALS:
    // Each begin and end of buffering, once per change.
    void bufferingStreamChanged(bool buffering);
};

// The application's player service behind JamPlayer.
class AudioPlayerJamPlayer : public JamPlayer {
    Q_OBJECT
public:
    explicit AudioPlayerJamPlayer(AudioPlayerService* player, QObject* parent = nullptr);

    AudioPlayerService* service() const { return m_player; }

    bool isPlaying() const override;
    qint64 positionMs() const override;
    double playbackRate() const override;
    std::optional<Track> currentTrack() const override;
    bool hasMedia() const override;
    QCoro::Task<> loadPaused(Track track, qint64 positionMs) override;
    QCoro::Task<> seek(qint64 positionMs) override;
    QCoro::Task<> pause() override;
    QCoro::Task<> resume() override;
    QCoro::Task<> setPlaybackRate(double rate) override;

private:
    QPointer<AudioPlayerService> m_player;
};

}  // namespace sorvane
