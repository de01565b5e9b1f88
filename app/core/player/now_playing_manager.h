#pragma once

#include "core/models/track.h"
#include "core/platform/method_channel.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

namespace sorvane {

class AudioPlayerService;

// The application side of the now-playing channel: tells the runner what plays (for the system media
// controls) and carries out the buttons pressed there.
class NowPlayingManager : public QObject {
    Q_OBJECT
public:
    static NowPlayingManager& instance();

    // Keeps `player`; the first call also installs the handler and pings the runner.
    void init(AudioPlayerService* player);
    AudioPlayerService* player() const { return m_player; }
    bool isInitialized() const { return m_channel != nullptr; }

    QCoro::Task<> updateTrack(Track track, bool isPlaying, qint64 positionMs,
                              std::optional<qint64> durationMs = std::nullopt);
    QCoro::Task<> updatePlaybackState(bool isPlaying, qint64 positionMs);

    // Forgets the player and the channel handler (a new process in tests).
    void reset();

private:
    void handleCall(const MethodCall& call, const MethodReply& reply);
    QCoro::Task<> ping();

    QPointer<AudioPlayerService> m_player;
    std::unique_ptr<MethodChannel> m_channel;
};

}  // namespace sorvane
