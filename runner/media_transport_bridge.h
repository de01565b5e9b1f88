#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

class QWindow;

namespace sorvane::runner {

// Button numbers of the system media controls, as they travel from the controls to the window.
enum class MediaButton : int {
    Play = 0,
    Pause = 1,
    Stop = 2,
    Record = 3,
    FastForward = 4,
    Rewind = 5,
    Next = 6,
    Previous = 7,
    ChannelUp = 8,
    ChannelDown = 9,
};

// A position request from a control that seeks to a point of its own choice rather than by a button.
struct MediaSeekRequest {
    qint64 positionMs = 0;
    bool relative = false;  // positionMs is an offset from the current position
};

// The desktop's media controls (overlay, lock screen, media keys) for the main window. The window
// shows the playing track in them and receives the buttons the user presses there. Failures of the
// controls are never reported back: updates just do not show.
class MediaTransportBridge {
public:
    using ButtonCallback = std::function<void(int button)>;
    using SeekCallback = std::function<void(MediaSeekRequest request)>;

    virtual ~MediaTransportBridge() = default;

    // Connects to the controls and enables play, pause, next, previous, fast forward and rewind.
    // False when any step fails; updates then reach the controls only as far as they were obtained.
    virtual bool initialize() = 0;
    virtual void updateTrack(const QString& title, const QString& artist, const QString& album,
                             const QString& artworkUrl, qint64 durationMs, qint64 positionMs, bool isPlaying) = 0;
    virtual void updatePlaybackState(bool isPlaying, qint64 positionMs) = 0;
    virtual void clear() = 0;

    void setButtonCallback(ButtonCallback callback) { m_buttonCallback = std::move(callback); }
    void setSeekCallback(SeekCallback callback) { m_seekCallback = std::move(callback); }
    // Main thread only: the controls' own events are posted here, never called from their thread.
    void dispatchButton(int button) {
        if (m_buttonCallback) m_buttonCallback(button);
    }
    void dispatchSeek(MediaSeekRequest request) {
        if (m_seekCallback) m_seekCallback(request);
    }

    // The duration of the last updateTrack that reached the controls; the timeline of later state
    // updates ends there.
    qint64 durationMs() const { return m_durationMs; }

protected:
    qint64 m_durationMs = 0;

private:
    ButtonCallback m_buttonCallback;
    SeekCallback m_seekCallback;
};

// The platform's controls for `window`.
std::unique_ptr<MediaTransportBridge> createMediaTransportBridge(QWindow* window);

}  // namespace sorvane::runner
