#pragma once

#include "ui/widgets/frame_ticker/frame_ticker.h"

#include <QElapsedTimer>
#include <QImage>
#include <QQuickItem>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

class QSGTexture;

namespace sorvane {

// When an animated picture moves to its next frame: time is accumulated at the speed factor and spent
// frame by frame, so a slow display frame passes several picture frames at once and keeps the rest.
class GifFrameClock {
public:
    // Decoders report 0 or 10 ms for "as fast as possible"; such frames last 100 ms.
    static int frameDurationMs(int declaredMs) { return declaredMs > 10 ? declaredMs : 100; }
    static double clampSpeed(double speed);

    void setDurations(std::vector<int> durationsMs);
    const std::vector<int>& durations() const { return m_durations; }
    // Back to the first frame with nothing accumulated, and the next tick only records its time.
    void reset();
    // The next tick only records its time (after a start or a resume).
    void restartTicks() { m_previousUs = 0; }
    // `elapsedUs` is the ticker's time since it started. True when the frame changed.
    bool tick(qint64 elapsedUs, double speed, bool frozen);

    int index() const { return m_index; }
    double accumulatedMs() const { return m_accumulatedMs; }

private:
    std::vector<int> m_durations;
    int m_index = 0;
    double m_accumulatedMs = 0;
    qint64 m_previousUs = 0;
};

struct GifFrames {
    std::vector<QImage> images;
    std::vector<int> durationsMs;
    QString error;  // empty: decoded (possibly to no frame at all)
    bool missing = false;
};

// Every frame of the file, decoded once at its native size.
GifFrames decodeAnimatedImage(const QString& path);

// Plays an animated picture (a GIF chosen by the user) frame by frame at a speed factor, scaled to
// cover or to fit its box. The file is decoded once off the UI thread; each display frame then only
// picks the texture of the current frame. It holds still under the freeze rule and resumes where it
// stood, without catching up.
class GifFramePlayerItem : public QQuickItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(GifFrameSurface)
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)
    // "cover" or "contain".
    Q_PROPERTY(QString fit READ fit WRITE setFit NOTIFY fitChanged)
    Q_PROPERTY(double playbackSpeed READ playbackSpeed WRITE setPlaybackSpeed NOTIFY playbackSpeedChanged)
    // "loading", "playing", "still" or "failed".
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(int frameIndex READ frameIndex NOTIFY frameChanged)
    Q_PROPERTY(int frameCount READ frameCount NOTIFY statusChanged)
    Q_PROPERTY(bool ticking READ ticking NOTIFY tickingChanged)
    Q_PROPERTY(QSizeF frameSize READ frameSize NOTIFY statusChanged)

public:
    explicit GifFramePlayerItem(QQuickItem* parent = nullptr);
    ~GifFramePlayerItem() override;

    QString path() const { return m_path; }
    void setPath(const QString& path);
    QString fit() const { return m_fit; }
    void setFit(const QString& fit);
    double playbackSpeed() const { return m_speed; }
    void setPlaybackSpeed(double speed);
    QString status() const;
    int frameIndex() const { return m_clock.index(); }
    int frameCount() const { return int(m_frames.size()); }
    bool ticking() const { return m_ticking; }
    QSizeF frameSize() const { return m_frames.empty() ? QSizeF() : QSizeF(m_frames.front().size()); }
    const GifFrameClock& clock() const { return m_clock; }

    // Tests drive time: the ticker's elapsed time comes from here instead of the wall clock.
    void setTimeSource(std::function<qint64()> elapsedUs) { m_timeSource = std::move(elapsedUs); }
    // One display frame, as the ticker calls it.
    void tickNow() { onTick(); }

Q_SIGNALS:
    void pathChanged();
    void fitChanged();
    void playbackSpeedChanged();
    void statusChanged();
    void frameChanged();
    void tickingChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void load();
    void adopt(quint64 generation, GifFrames frames);
    void onTick();
    void updateTicker();
    void releaseFrames();

    QString m_path;
    QString m_loadedPath;  // of the last load that succeeded
    QString m_fit = QStringLiteral("cover");
    double m_speed = 1.0;
    std::vector<QImage> m_frames;
    GifFrameClock m_clock;
    bool m_loading = false;
    bool m_failed = false;
    bool m_ticking = false;
    bool m_texturesStale = true;
    quint64 m_generation = 0;
    FrameTicker m_ticker;
    QElapsedTimer m_wall;
    std::function<qint64()> m_timeSource;
};

}  // namespace sorvane
