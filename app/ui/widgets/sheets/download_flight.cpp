/*
 * Works out where a download bubble starts and ends and hands that to whatever listens for
 * flightRequested. fly() finds both points and emits the signal; the listener then asks the small
 * query methods for the look at each moment and calls landed() at the end. This object keeps no
 * record of flights, so several can run at once.
 */
#include "download_flight.h"

#include "core/models/track.h"
#include "core/platform/qml_singleton.h"
#include "core/player_ui/player_sheets.h"
#include "core/appearance/shell_appearance.h"

#include <QDebug>
#include <QMetaMethod>
#include <QQuickItem>
#include <QQuickWindow>

#include <exception>

namespace sorvane {

namespace ps = player_sheets;

namespace {
// Depth first, parent before children. A hidden item with the right name does not end the search,
// so a visible one further on can still be found; null means there is none.
QQuickItem* findNamed(QQuickItem* root, const QString& name) {
    if (!root) return nullptr;
    if (root->objectName() == name && root->isVisible()) return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* hit = findNamed(child, name)) return hit;
    return nullptr;
}
}  // namespace

DownloadFlight* DownloadFlight::create(QQmlEngine*, QJSEngine*) {
    // QML is given the object that instance() returns and not one of its own, so a flight
    // requested from C++ reaches the listeners in QML.
    return qmlSingleton(&instance());
}

DownloadFlight& DownloadFlight::instance() {
    static DownloadFlight flight;
    return flight;
}

void DownloadFlight::fly(QQuickItem* source, const QVariant& track) {
    try {
        static const QMetaMethod requested = QMetaMethod::fromSignal(&DownloadFlight::flightRequested);
        // Checked first, which spares the walk through the item tree when nobody would draw the
        // flight.
        if (!isSignalConnected(requested)) return;  // no layer to draw on
        if (!source || !source->window() || source->width() <= 0 || source->height() <= 0) return;
        // Centre of the button in scene coordinates: a 40x40 button at (300, 200) starts the
        // flight at (320, 220).
        const QPointF start = source->mapToScene(QPointF(source->width() / 2, source->height() / 2));
        QQuickWindow* window = source->window();
        // Used when the target is hidden, absent or has no size yet, so the bubble still has
        // somewhere to go.
        QPointF end = ps::flightFallbackEnd(window->width());
        if (QQuickItem* target = findNamed(window->contentItem(), QStringLiteral("downloadQueueTarget"));
            target && target->width() > 0 && target->height() > 0)
            end = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        // A value that is not a Track still flies, with an empty artwork address.
        const QString artwork = track.canConvert<Track>() ? track.value<Track>().artworkUrl : QString();
        Q_EMIT flightRequested(start, end, artwork);
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("[DownloadFlightAnimation] Error: ") + QString::fromUtf8(e.what());
    }
}

double DownloadFlight::eased(double raw) const { return ps::easeInOutCubic(raw); }
QPointF DownloadFlight::point(QPointF start, QPointF end, double t) const { return ps::flightPoint(start, end, t); }
double DownloadFlight::bubbleScale(double t) const { return ps::flightScale(t); }
double DownloadFlight::bubbleOpacity(double t) const { return ps::flightOpacity(t); }

QVariantMap DownloadFlight::burst(double t) const {
    // All seven keys are present even when `visible` is false, so bindings never read an undefined
    // value. `q` is what remains of the progress: 0.25 gives 0.75.
    const auto b = ps::flightBurst(t);
    return {{QStringLiteral("visible"), b.visible},
            {QStringLiteral("q"), 1 - b.progress},
            {QStringLiteral("outerRadius"), b.outerRadius},
            {QStringLiteral("outerOpacity"), b.outerOpacity},
            {QStringLiteral("outerBorderWidth"), b.outerBorderWidth},
            {QStringLiteral("innerRadius"), b.innerRadius},
            {QStringLiteral("innerOpacity"), b.innerOpacity}};
}

bool DownloadFlight::trailVisible(double t) const { return ps::flightTrailVisible(t); }

// To be called once per flight, as nothing here notices a repeated or forgotten call.
void DownloadFlight::landed() { DownloadQueueNotifier::instance().triggerImpact(); }

}  // namespace sorvane
