#include "audio_visualizer_item.h"

#include "core/player/audio_spectrum_service.h"
#include "core/visualizer/visualizer_geometry.h"
#include "core/visualizer/visualizer_settings.h"

#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <QQuickWindow>

namespace sorvane {

AudioVisualizerItem::AudioVisualizerItem(QQuickItem* parent) : QQuickPaintedItem(parent), m_model(32) {
    setAntialiasing(true);
    m_paceClock.start();
    m_pace.setSingleShot(true);
    m_pace.setTimerType(Qt::PreciseTimer);
    // A deferred frame advances the strip itself, whether or not the window draws a frame for it.
    connect(&m_pace, &QTimer::timeout, this, &AudioVisualizerItem::onFrame);
    connect(&VisualizerSettings::instance(), &VisualizerSettings::changed, this, [this] {
        Q_EMIT configChanged();
        rebuild();
        update();
    });
}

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

QList<double> AudioVisualizerItem::levels() const {
    const auto& v = m_model.levels();
    return QList<double>(v.begin(), v.end());
}

void AudioVisualizerItem::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemSceneChange || change == ItemVisibleHasChanged) {
        stop();
        rebuild();
    }
}

void AudioVisualizerItem::rebuild() {
    const bool paused = m_paused || !isVisible() || !window();
    if (paused) {
        stop();
        return;
    }
    if (!m_running && visualizer::shouldRun(false, playing(), m_model.settled())) start();
}

void AudioVisualizerItem::start() {
    if (m_running || !window()) return;
    m_model.resetClock();
    m_firstFrame = true;
    m_running = true;
    m_frameConnection = connect(window(), &QQuickWindow::afterAnimating, this, &AudioVisualizerItem::onFrame);
    Q_EMIT runningChanged();
    update();
}

void AudioVisualizerItem::stop() {
    if (!m_running) return;
    disconnect(m_frameConnection);
    m_pace.stop();
    m_running = false;
    m_model.resetClock();
    Q_EMIT runningChanged();
}

visualizer::TickInputs AudioVisualizerItem::inputs() const {
    visualizer::TickInputs in;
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
    in.pollSpectrum = [&spectrum] { spectrum.poll(); };
    in.spectrumPresent = [&spectrum] { return !spectrum.spectrum().isEmpty(); };
    in.spectrumBand = [&spectrum](int i, int n) { return spectrum.sampleBand(i, n); };
    return in;
}

void AudioVisualizerItem::onFrame() {
    if (!m_running) return;
    // At most one step per refresh period: a display without vsync (a virtual X server) would
    // otherwise draw as fast as it can go.
    const double rate = window() && window()->screen() ? window()->screen()->refreshRate() : 60.0;
    const qint64 period = qint64(1e9 / std::clamp(rate, 30.0, 240.0));
    const qint64 now = m_paceClock.nsecsElapsed();
    if (m_lastRequestNs >= 0 && now - m_lastRequestNs < period - 1'000'000) {
        if (!m_pace.isActive()) m_pace.start(int((period - (now - m_lastRequestNs)) / 1'000'000) + 1);
        return;
    }
    m_lastRequestNs = now;
    // The ticker's first callback after a start reports no elapsed time.
    const double elapsed = m_firstFrame ? 0.0 : m_clock.nsecsElapsed() / 1e9;
    if (m_firstFrame) {
        m_clock.start();
        m_firstFrame = false;
    }
    const bool drawsNothing = visualizer::modeForStyle(effectiveStyle()) == visualizer::Mode::none;
    if (visualizer::stopsAtTick(m_paused, drawsNothing, playing(), m_model.settled())) {
        stop();
        update();
        return;
    }
    if (m_model.tick(elapsed, inputs())) {
        ++m_ticks;
        Q_EMIT ticked();
    }
    update();
    // The next step comes with the next drawn frame, or after one period when the window draws
    // none for this repaint (an idle scene graph may fold it into the frame already under way).
    m_pace.start(int(period / 1'000'000) + 1);
}

void AudioVisualizerItem::paint(QPainter* painter) {
    visualizer::paint(*painter, QRectF(0, 0, width(), height()), visualizer::modeForStyle(effectiveStyle()),
                      m_model.levels(), m_model.peaks(), m_primary, m_secondary);
}

}  // namespace sorvane
