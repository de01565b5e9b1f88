#pragma once

#include "core/player/audio_player_service.h"
#include "core/visualizer/visualizer_model.h"
#include "ui/widgets/frame_ticker/frame_ticker.h"

#include <QColor>
#include <QElapsedTimer>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QUrl>
#include <QVariant>

namespace sorvane {

// The audio visualiser strip: bars with falling caps, a wave, mirrored bars or radial spokes that
// move with the music. Levels come from the measured spectrum of the system output while it is
// available, else from the beat model of the playback position. It advances once per displayed frame
// only while something can still move (playing, or bars still falling) and while it is on screen;
// an idle or hidden strip costs nothing.
class AudioVisualizerItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(AudioVisualizer)
    // Empty: the user's style.
    Q_PROPERTY(QString style READ style WRITE setStyle NOTIFY configChanged)
    Q_PROPERTY(QString effectiveStyle READ effectiveStyle NOTIFY configChanged)
    Q_PROPERTY(int barCount READ barCount WRITE setBarCount NOTIFY configChanged)
    Q_PROPERTY(QColor primaryColor READ primaryColor WRITE setPrimaryColor NOTIFY configChanged)
    Q_PROPERTY(QColor secondaryColor READ secondaryColor WRITE setSecondaryColor NOTIFY configChanged)
    Q_PROPERTY(sorvane::AudioPlayerService* player READ player WRITE setPlayer NOTIFY configChanged)
    // Pauses the motion (the appearance pause or an unfocused window under pause-on-blur).
    Q_PROPERTY(bool animationsPaused READ animationsPaused WRITE setAnimationsPaused NOTIFY configChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    // A picture shown instead of the drawn styles, pulsing with the bass. Empty: the user's visualiser
    // picture, unless useThemeOverrides (a custom theme supplies it, or nothing).
    Q_PROPERTY(QString customImagePath READ customImagePath WRITE setCustomImagePath NOTIFY configChanged)
    // Unset (undefined): the user's pulse setting, or off under useThemeOverrides.
    Q_PROPERTY(QVariant customImagePulse READ customImagePulse WRITE setCustomImagePulse NOTIFY configChanged)
    Q_PROPERTY(bool useThemeOverrides READ useThemeOverrides WRITE setUseThemeOverrides NOTIFY configChanged)
    // The picture to show (its file exists), else empty; and its scale about its centre at this frame.
    Q_PROPERTY(QString picturePath READ picturePath NOTIFY configChanged)
    Q_PROPERTY(QUrl pictureUrl READ pictureUrl NOTIFY configChanged)
    Q_PROPERTY(double pulseScale READ pulseScale NOTIFY ticked)
    Q_PROPERTY(int tickCount READ tickCount NOTIFY ticked)

public:
    explicit AudioVisualizerItem(QQuickItem* parent = nullptr);
    ~AudioVisualizerItem() override;

    QString style() const { return m_style; }
    void setStyle(const QString& style);
    QString effectiveStyle() const;
    int barCount() const { return m_model.barCount(); }
    void setBarCount(int count);
    QColor primaryColor() const { return m_primary; }
    void setPrimaryColor(const QColor& c);
    QColor secondaryColor() const { return m_secondary; }
    void setSecondaryColor(const QColor& c);
    AudioPlayerService* player() const { return m_player; }
    void setPlayer(AudioPlayerService* player);
    bool animationsPaused() const { return m_paused; }
    void setAnimationsPaused(bool paused);
    bool running() const { return m_running; }
    int tickCount() const { return m_ticks; }
    QString customImagePath() const { return m_customImagePath; }
    void setCustomImagePath(const QString& path);
    QVariant customImagePulse() const { return m_customImagePulse; }
    void setCustomImagePulse(const QVariant& pulse);
    bool useThemeOverrides() const { return m_useThemeOverrides; }
    void setUseThemeOverrides(bool use);
    QString picturePath() const;
    QUrl pictureUrl() const;
    bool picturePulses() const;
    double pulseScale() const;
    const visualizer::VisualizerModel& model() const { return m_model; }

    Q_INVOKABLE QList<double> levels() const;

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void configChanged();
    void runningChanged();
    void ticked();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void rebuild();  // the build's start rule
    void start();
    void stop();
    void onFrame();
    visualizer::TickInputs inputs() const;
    bool playing() const { return m_player && m_player->isPlaying(); }
    // The caller's pause or the freeze rule of the background service.
    bool frozen() const;

    visualizer::VisualizerModel m_model;
    QString m_style;
    QColor m_primary = QColor::fromRgba(0xFF2ED970);
    QColor m_secondary = QColor::fromRgba(0xFF1DB954);
    QPointer<AudioPlayerService> m_player;
    QMetaObject::Connection m_playerConnection;
    QElapsedTimer m_clock;
    QElapsedTimer m_paceClock;
    FrameTicker m_ticker;
    qint64 m_lastRequestNs = -1;
    bool m_firstFrame = true;
    bool m_paused = false;
    bool m_running = false;
    int m_ticks = 0;
    QString m_customImagePath;
    QVariant m_customImagePulse;
    bool m_useThemeOverrides = false;
    bool m_playingAtBuild = false;
    QString m_lastPicture;
    bool m_lastPulse = true;
};

}  // namespace sorvane
