/*
 * Stands in for the desktop's media controls in tests: each request from the channel is appended
 * as one text line to a public list, so a test can compare content and order together. Nothing
 * reaches a real desktop.
 */
#pragma once

#include "media_transport_bridge.h"

#include <QString>
#include <QStringList>

namespace sorvane::test {

// Records what the channel asks of the desktop's media controls.
class RecordingBridge final : public runner::MediaTransportBridge {
public:
    // Passing false lets a test see how the channel behaves when the desktop controls cannot
    // start.
    explicit RecordingBridge(bool initializes = true) : m_initializes(initializes) {}

    bool initialize() override { return m_initializes; }
    void updateTrack(const QString& title, const QString& artist, const QString& album, const QString& artworkUrl,
                     qint64 durationMs, qint64 positionMs, bool isPlaying) override {
        // This field belongs to the base class, so the override has to keep it up to date itself.
        m_durationMs = durationMs;
        // Flags are written as 1 or 0, and an empty text leaves two bars side by side:
        // updateTrack|A|B|C||200000|0|1.
        calls << QStringLiteral("updateTrack|%1|%2|%3|%4|%5|%6|%7")
                     .arg(title, artist, album, artworkUrl)
                     .arg(durationMs)
                     .arg(positionMs)
                     .arg(isPlaying);
    }
    void updatePlaybackState(bool isPlaying, qint64 positionMs) override {
        calls << QStringLiteral("updatePlaybackState|%1|%2").arg(isPlaying).arg(positionMs);
    }
    void clear() override { calls << QStringLiteral("clear"); }

    QStringList calls;

private:
    bool m_initializes;
};

}  // namespace sorvane::test
