#pragma once

#include <QObject>
#include <QPointF>
#include <QQmlEngine>
#include <QVariant>
#include <QVariantMap>

class QQuickItem;

namespace sorvane {

// Starts the artwork bubble that flies from a pressed download button to the title bar's
// download-queue button (the item named "downloadQueueTarget"). The main screen's flight layer
// draws each flight; without a layer, or from a button not laid out yet, nothing flies. The layer
// calls the notifier when a flight lands.
class DownloadFlight : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static DownloadFlight* create(QQmlEngine*, QJSEngine*);
    static DownloadFlight& instance();

    // Never fails outward: the download goes on whatever happens here.
    Q_INVOKABLE void fly(QQuickItem* source, const QVariant& track);

    // The path and looks at raw progress `raw` (0..1 over 1300 ms); the flight eases it itself.
    Q_INVOKABLE double eased(double raw) const;
    Q_INVOKABLE QPointF point(QPointF start, QPointF end, double t) const;
    Q_INVOKABLE double bubbleScale(double t) const;
    Q_INVOKABLE double bubbleOpacity(double t) const;
    // {visible, outerRadius, outerOpacity, outerBorderWidth, innerRadius, innerOpacity, q}
    Q_INVOKABLE QVariantMap burst(double t) const;
    Q_INVOKABLE bool trailVisible(double t) const;
    Q_INVOKABLE void landed();

Q_SIGNALS:
    // Window (scene) coordinates.
    void flightRequested(QPointF start, QPointF end, const QString& artworkUrl);

private:
    DownloadFlight() = default;
};

}  // namespace sorvane
