#include "app_entry.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QQmlEngine>
#include <QQuickView>

#include <clocale>
#include <memory>

namespace sorvane {

bool appMain(QQuickView& view, const QStringList& /*arguments*/) {
    auto stopwatch = std::make_shared<QElapsedTimer>();
    stopwatch->start();

    // The media engine refuses to start under a non-C numeric locale.
    std::setlocale(LC_NUMERIC, "C");

    // frameSwapped comes from the render thread: hop to the UI thread and act on the first one only.
    auto logged = std::make_shared<bool>(false);
    QObject::connect(
        &view, &QQuickWindow::frameSwapped, &view,
        [stopwatch, logged] {
            if (*logged) return;
            *logged = true;
            qDebug().noquote() << QStringLiteral("[Startup] First frame: %1 ms").arg(stopwatch->elapsed());
        },
        Qt::QueuedConnection);

    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setSource(QUrl(QString::fromLatin1(kRootViewUrl)));
    if (view.status() != QQuickView::Ready) {
        for (const auto& error : view.errors()) qWarning().noquote() << "[Startup]" << error.toString();
        return false;
    }
    return true;
}

}  // namespace sorvane
