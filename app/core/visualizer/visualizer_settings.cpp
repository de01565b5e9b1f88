/*
 * Narrows the background service's change signal down to the style and backdrop values. A snapshot
 * of the last known state is compared at each service signal, and changed() is passed on only when
 * they differ; values are read from the service on demand.
 */
#include "visualizer_settings.h"

#include "core/appearance/background_service.h"

namespace sorvane {

VisualizerSettings& VisualizerSettings::instance() {
    static VisualizerSettings* settings = new VisualizerSettings;
    return *settings;
}

VisualizerSettings::VisualizerSettings() {
    connect(&BackgroundService::instance(), &BackgroundService::changed, this, [this] {
        const State now{style(), backdropMode(), backdropBlur(), backdropDim()};
        if (now == m_last) return;
        // Stored before the signal goes out, so a handler that causes another service change is
        // compared with the new state.
        m_last = now;
        Q_EMIT changed();
    });
    m_last = {style(), backdropMode(), backdropBlur(), backdropDim()};
}

QString VisualizerSettings::style() const { return BackgroundService::instance().visualizerStyle(); }

void VisualizerSettings::setStyle(const QString& style) {
    if (style == this->style()) return;
    // The style is a parameter, not a capture: the coroutine frame keeps its own copy, while
    // captures would vanish with this temporary lambda at its first suspension.
    [](QString s) -> QCoro::Task<> {
        try {
            co_await BackgroundService::instance().setVisualizerStyle(s);
        } catch (const std::exception&) {
            // Kept in memory and shown; the store's own warning says why it could not be written.
        }
    }(style);
}

QString VisualizerSettings::backdropMode() const {
    if (!m_modeOverride.isEmpty()) return m_modeOverride;
    return BackgroundService::instance().modeName();
}

double VisualizerSettings::backdropBlur() const { return BackgroundService::instance().blurSigma(); }

double VisualizerSettings::backdropDim() const { return BackgroundService::instance().dimOpacity(); }

void VisualizerSettings::setBackdropModeOverride(const QString& mode) {
    m_modeOverride = mode;
    // Refreshing the snapshot here keeps the next service signal from reporting the same mode
    // again. An empty mode lifts the override.
    m_last.mode = backdropMode();
    Q_EMIT changed();
}

}  // namespace sorvane
