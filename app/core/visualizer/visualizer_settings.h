#pragma once

#include <QObject>
#include <QString>

namespace sorvane {

// The visualiser style and the backdrop look the user picked, read from their settings keys until the
// background settings service owns them (it keeps the same keys and defaults). Readers follow changed().
class VisualizerSettings : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString style READ style WRITE setStyle NOTIFY changed)
    // "solid", "blurredArtwork", "customImage" or "gradient": the backdrop kind.
    Q_PROPERTY(QString backdropMode READ backdropMode NOTIFY changed)
    Q_PROPERTY(double backdropBlur READ backdropBlur NOTIFY changed)
    Q_PROPERTY(double backdropDim READ backdropDim NOTIFY changed)

public:
    static constexpr const char* kStyleKey = "sorvane_visualizer_style";
    static constexpr const char* kBackdropModeKey = "sorvane_bg_mode";
    static constexpr const char* kBackdropBlurKey = "sorvane_bg_blur";
    static constexpr const char* kBackdropDimKey = "sorvane_bg_dim";

    static VisualizerSettings& instance();

    QString style() const;
    // Stores the id and notifies, so every strip follows.
    Q_INVOKABLE void setStyle(const QString& style);
    QString backdropMode() const;
    double backdropBlur() const;
    double backdropDim() const;
    // Tests and previews.
    void setBackdropModeOverride(const QString& mode);

Q_SIGNALS:
    void changed();

private:
    VisualizerSettings();
    QString m_modeOverride;
};

}  // namespace sorvane
