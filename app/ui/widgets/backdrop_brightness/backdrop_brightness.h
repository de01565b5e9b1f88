#pragma once

#include <QImage>
#include <QQuickItem>
#include <QVariantMap>

#include <functional>

namespace sorvane {

// How bright the backdrop looks, for the views drawn on it (the now-playing view picks readable colours
// from it). A sample is taken only when what is shown changes (mode, source or dim), and only the most
// recent sample's result counts: the generation counter drops any that arrives after a newer one began,
// or after the backdrop went away.
class BackdropBrightnessSampler : public QQuickItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(BackdropBrightness)
    Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY inputsChanged)
    Q_PROPERTY(QString localArtworkPath READ localArtworkPath WRITE setLocalArtworkPath NOTIFY inputsChanged)
    Q_PROPERTY(QString artworkUrl READ artworkUrl WRITE setArtworkUrl NOTIFY inputsChanged)
    Q_PROPERTY(QVariantMap artworkHeaders READ artworkHeaders WRITE setArtworkHeaders NOTIFY inputsChanged)
    Q_PROPERTY(QString customPath READ customPath WRITE setCustomPath NOTIFY inputsChanged)
    Q_PROPERTY(double dim READ dim WRITE setDim NOTIFY inputsChanged)
    Q_PROPERTY(QString signature READ signature NOTIFY sampled)
    Q_PROPERTY(int generation READ generation NOTIFY sampled)
    // Samples measured to the end (for tests).
    Q_PROPERTY(int measured READ measured NOTIFY measuredChanged)

public:
    struct Choice {
        QString signature;
        QString file;  // a local picture to measure, or
        QString url;   // an address to fetch; neither: nothing to measure
    };
    static Choice choose(const QString& mode, const QString& localArtworkPath, const QString& artworkUrl,
                         const QString& customPath, double dim);
    static double srgbToLinear(double x);
    // Mean of 0.2126 R + 0.7152 G + 0.0722 B over the pixels, channels as stored; -1 with no pixels.
    static double meanLuminance(const QImage& image);
    static bool isBright(double luminance, double dim) { return srgbToLinear(luminance * (1 - dim)) >= 0.55; }
    // The picture decoded at 24 × 24 and measured; -1 when it cannot be decoded.
    static double measureFile(const QString& path);

    explicit BackdropBrightnessSampler(QQuickItem* parent = nullptr);
    ~BackdropBrightnessSampler() override;

    QString mode() const { return m_mode; }
    void setMode(const QString& v);
    QString localArtworkPath() const { return m_local; }
    void setLocalArtworkPath(const QString& v);
    QString artworkUrl() const { return m_url; }
    void setArtworkUrl(const QString& v);
    QVariantMap artworkHeaders() const { return m_headers; }
    void setArtworkHeaders(const QVariantMap& v);
    QString customPath() const { return m_custom; }
    void setCustomPath(const QString& v);
    double dim() const { return m_dim; }
    void setDim(double v);
    QString signature() const { return m_signature; }
    int generation() const { return m_generation; }
    int measured() const { return m_measured; }

    // The build: a new signature starts a sample after the current frame is drawn.
    Q_INVOKABLE void build();

Q_SIGNALS:
    void inputsChanged();
    void sampled();
    void measuredChanged();

private:
    void scheduleBuild();
    void afterFrame(int generation, Choice choice, double dim);
    void finish(int generation, double luminance, double dim);

    QString m_mode, m_local, m_url, m_custom;
    QVariantMap m_headers;
    double m_dim = 0.55;
    QString m_signature;
    bool m_hasSignature = false;
    int m_generation = 0;
    int m_measured = 0;
    bool m_buildQueued = false;
};

}  // namespace sorvane
