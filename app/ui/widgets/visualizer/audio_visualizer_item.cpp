/*
 * Steps a level model once per paced frame from the player's state and the measured spectrum, then
 * paints the levels. Changes of style, picture, player, pause, window or visibility go through
 * rebuild(), which starts the ticker or, when paused or hidden, stops it. While it runs, onFrame()
 * drops surplus ticks, steps the model and asks for a repaint; it also ends the motion once
 * nothing moves any more. paint() and pulseScale() only read what the last step left in the model,
 * so they don't advance anything themselves.
 */
#include "audio_visualizer_item.h"

#include "core/appearance/background_service.h"
#include "core/player/audio_spectrum_service.h"
#include "core/visualizer/visualizer_geometry.h"
#include "core/visualizer/visualizer_settings.h"

#include <QFileInfo>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <QQuickWindow>

namespace sorvane {

AudioVisualizerItem::AudioVisualizerItem(QQuickItem* parent)
    : QQuickPaintedItem(parent), m_model(32), m_ticker([this] { onFrame(); }) {
    setAntialiasing(true);
    m_paceClock.start();
    connect(&VisualizerSettings::instance(), &VisualizerSettings::changed, this, [this] {
        Q_EMIT configChanged();
        rebuild();
        update();
    });
    connect(&BackgroundService::instance(), &BackgroundService::animationsFrozenChanged, this, [this] { rebuild(); });
    // The user's picture and its pulse.
    connect(&BackgroundService::instance(), &BackgroundService::changed, this, [this] {
        // The signal carries no detail, so the resolved picture and pulse are compared with those
        // seen at the last signal; changes that touch neither cause no rebuild or repaint.
        const QString path = picturePath();
        const bool pulse = picturePulses();
        if (path == m_lastPicture && pulse == m_lastPulse) return;
        m_lastPicture = path;
        m_lastPulse = pulse;
        Q_EMIT configChanged();
        rebuild();
        update();
    });
}

// The ticker's callback captures this, so the ticker is halted before the members are destroyed.
AudioVisualizerItem::~AudioVisualizerItem() { stop(); }

void AudioVisualizerItem::setStyle(const QString& style) {
    if (style == m_style) return;
    m_style = style;
    Q_EMIT configChanged();
    rebuild();
    update();
}

QString AudioVisualizerItem::effectiveStyle() const {
    return m_style.isEmpty() ? VisualizerSettings::instance().style() : m_style;
}

void AudioVisualizerItem::setCustomImagePath(const QString& path) {
    if (path == m_customImagePath) return;
    m_customImagePath = path;
    Q_EMIT configChanged();
    rebuild();
    update();
}

void AudioVisualizerItem::setCustomImagePulse(const QVariant& pulse) {
    if (pulse == m_customImagePulse) return;
    m_customImagePulse = pulse;
    // No rebuild is needed: the pulse only changes pulseScale() and has no say in whether the
    // ticker runs.
    Q_EMIT configChanged();
}

void AudioVisualizerItem::setUseThemeOverrides(bool use) {
    if (use == m_useThemeOverrides) return;
    m_useThemeOverrides = use;
    Q_EMIT configChanged();
    rebuild();
    update();
}

// An own path that names a missing file gives an empty result; it does not fall back to the user's
// picture, which is consulted only when the own path is empty. The disk is asked at each call, so
// a file that vanishes brings the drawn shapes back at the next paint.
QString AudioVisualizerItem::picturePath() const {
    QString path = m_customImagePath;
    if (path.isEmpty() && !m_useThemeOverrides) path = BackgroundService::instance().visualizerImagePathText();
    return !path.isEmpty() && QFileInfo::exists(path) ? path : QString();
}

QUrl AudioVisualizerItem::pictureUrl() const {
    const QString path = picturePath();
    return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
}

bool AudioVisualizerItem::picturePulses() const {
    // Both an invalid variant and a null one count as unset. A stored false is a real answer and
    // ends the lookup here.
    if (m_customImagePulse.isValid() && !m_customImagePulse.isNull()) return m_customImagePulse.toBool();
    return !m_useThemeOverrides && BackgroundService::instance().visualizerImagePulse();
}

double AudioVisualizerItem::pulseScale() const {
    // The play state is the one noted by the last rebuild(), not a live reading.
    if (!picturePulses() || !m_playingAtBuild) return 1.0;
    const auto& levels = m_model.levels();
    if (levels.empty()) return 1.0;
    // The mean of the first two levels drives the scale: 0.5 and 0.7 give 0.6, hence 1.096. The
    // clamp keeps the result between 1.0 and 1.16.
    const double m = levels.size() > 1 ? (levels[0] + levels[1]) / 2 : levels[0];
    return 1.0 + 0.16 * std::clamp(m, 0.0, 1.0);
}

void AudioVisualizerItem::setBarCount(int count) {
    if (count == m_model.barCount()) return;
    m_model.setBarCount(count);
    Q_EMIT configChanged();
    update();
}

void AudioVisualizerItem::setPrimaryColor(const QColor& c) {
    if (c == m_primary) return;
    m_primary = c;
    Q_EMIT configChanged();
    update();
}

void AudioVisualizerItem::setSecondaryColor(const QColor& c) {
    if (c == m_secondary) return;
    m_secondary = c;
    Q_EMIT configChanged();
    update();
}

void AudioVisualizerItem::setPlayer(AudioPlayerService* player) {
    if (player == m_player) return;
    // Without this the former player would go on triggering rebuilds of this item.
    disconnect(m_playerConnection);
    m_player = player;
    // Only a change of the play state restarts the motion; positions are read at each frame.
    if (player) m_playerConnection = connect(player, &AudioPlayerService::isPlayingChanged, this, [this] { rebuild(); });
    Q_EMIT configChanged();
    rebuild();
}

void AudioVisualizerItem::setAnimationsPaused(bool paused) {
    if (paused == m_paused) return;
    m_paused = paused;
    Q_EMIT configChanged();
    rebuild();
}

bool AudioVisualizerItem::frozen() const { return m_paused || BackgroundService::instance().animationsFrozen(); }

QList<double> AudioVisualizerItem::levels() const {
    const auto& v = m_model.levels();
    return QList<double>(v.begin(), v.end());
}

void AudioVisualizerItem::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemSceneChange || change == ItemVisibleHasChanged) {
        // start() does nothing while running, so the motion is stopped first; a new window or a
        // return to view then begins with fresh clocks.
        stop();
        rebuild();
    }
}

void AudioVisualizerItem::rebuild() {
    // Noted before the early return, so that pulseScale() has the current play state even when the
    // strip is paused.
    m_playingAtBuild = playing();
    const bool paused = frozen() || !isVisible() || !window();
    if (paused) {
        stop();
        return;
    }
    // A ticker that already runs is left alone here; ending it for lack of movement is the job of
    // onFrame().
    if (!m_running && visualizer::shouldRun(false, playing(), m_model.settled())) start();
}

void AudioVisualizerItem::start() {
    if (m_running || !window()) return;
    m_model.resetClock();
    // Makes the next frame count as time zero, so the time spent stopped does not reach the model
    // as one large jump.
    m_firstFrame = true;
    m_running = true;
    m_ticker.setRunning(true);
    Q_EMIT runningChanged();
    update();
}

void AudioVisualizerItem::stop() {
    if (!m_running) return;
    m_ticker.setRunning(false);
    m_running = false;
    m_model.resetClock();
    Q_EMIT runningChanged();
}

visualizer::TickInputs AudioVisualizerItem::inputs() const {
    visualizer::TickInputs in;
    // The pointer is a QPointer, so a destroyed player reads as null and the fields keep their
    // defaults.
    if (m_player) {
        in.playing = m_player->isPlaying();
        in.positionMs = m_player->positionMs();
        in.durationMs = m_player->durationMs();
        in.volume = m_player->volume();
        in.rate = m_player->playbackRate();
        if (m_player->waveform()) in.waveform = m_player->waveform()->samples;
    }
    // The lyric line being sung would lift the middle bars; no lyrics service is running yet.
    in.lyricBoost = 0;
    AudioSpectrumService& spectrum = AudioSpectrumService::instance();
    in.spectrumUnavailable = spectrum.isUnavailable();
    // The spectrum is handed over as callbacks, so building the inputs polls nothing by itself.
    in.pollSpectrum = [&spectrum] { spectrum.poll(); };
    in.spectrumPresent = [&spectrum] { return !spectrum.spectrum().isEmpty(); };
    in.spectrumBand = [&spectrum](int i, int n) { return spectrum.sampleBand(i, n); };
    return in;
}

void AudioVisualizerItem::onFrame() {
    if (!m_running) return;
    // One step per refresh period: a second tick within half a period (a driver ticking faster than the
    // screen) is dropped.
    const double rate = window() && window()->screen() ? window()->screen()->refreshRate() : 60.0;
    // The clamp also rules out a division by a zero refresh rate. At 60 Hz the period is about
    // 16.7 ms, so a tick less than 8.3 ms after the last accepted one is dropped.
    const qint64 period = qint64(1e9 / std::clamp(rate, 30.0, 240.0));
    const qint64 now = m_paceClock.nsecsElapsed();
    if (m_lastRequestNs >= 0 && now - m_lastRequestNs < period / 2) {
        return;
    }
    m_lastRequestNs = now;
    // The ticker's first callback after a start reports no elapsed time.
    const double elapsed = m_firstFrame ? 0.0 : m_clock.nsecsElapsed() / 1e9;
    // The clock starts at the first accepted frame and is not restarted later, so elapsed is the
    // total time since then, not the step between two frames.
    if (m_firstFrame) {
        m_clock.start();
        m_firstFrame = false;
    }
    // A picture keeps the ticker going whatever the style: it pulses with the levels.
    const bool drawsNothing = visualizer::modeForStyle(effectiveStyle()) == visualizer::Mode::none && picturePath().isEmpty();
    if (visualizer::stopsAtTick(frozen(), drawsNothing, playing(), m_model.settled())) {
        stop();
        // One more repaint, so that the strip shows the levels as the model left them.
        update();
        return;
    }
    // Only a step the model reports as taken is counted and announced; pulseScale is bound to that
    // signal.
    if (m_model.tick(elapsed, inputs())) {
        ++m_ticks;
        Q_EMIT ticked();
    }
    update();
}

void AudioVisualizerItem::paint(QPainter* painter) {
    // The picture is drawn over this item by its view; the shapes give way to it.
    if (!picturePath().isEmpty()) return;
    visualizer::paint(*painter, QRectF(0, 0, width(), height()), visualizer::modeForStyle(effectiveStyle()),
                      m_model.levels(), m_model.peaks(), m_primary, m_secondary);
}

}  // namespace sorvane
