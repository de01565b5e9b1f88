#pragma once

#include "core/platform/observable_service.h"

#include <QObject>
#include <QString>

namespace sorvane {

// What the visualiser and the backdrop views read of the background service: the visualiser style
// and the backdrop look. changed() only when one of these moved.
class VisualizerSettings : public sorvane::ObservableService {
    Q_OBJECT
    Q_PROPERTY(QString style READ style WRITE setStyle NOTIFY changed)
    // "solid", "blurredArtwork", "customImage" or "gradient": the backdrop kind.
    Q_PROPERTY(QString backdropMode READ backdropMode NOTIFY changed)
    Q_PROPERTY(double backdropBlur READ backdropBlur NOTIFY changed)
    Q_PROPERTY(double backdropDim READ backdropDim NOTIFY changed)

public:
    static VisualizerSettings& instance();

    QString style() const;
    // Stores the id and notifies, so every strip follows.
    Q_INVOKABLE void setStyle(const QString& style);
    QString backdropMode() const;
    double backdropBlur() const;
    double backdropDim() const;
    // Tests and previews.
    void setBackdropModeOverride(const QString& mode);

private:
    VisualizerSettings();
    struct State {
        QString style, mode;
        double blur = 0, dim = 0;
        bool operator==(const State&) const = default;
    };
    QString m_modeOverride;
    State m_last;
};

}  // namespace sorvane
