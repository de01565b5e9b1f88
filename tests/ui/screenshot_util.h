#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QQuickView>
#include <QString>
#include <QTextStream>

#include "ui/widgets/player_bar/wave_surface.h"

// What the screenshot programs share: letting a scene settle, and saving one shot with a log line.
namespace sorvane::test {

inline void settle(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Grabs `view` into "<out>/<name>.png" and logs the path or the failure; false on failure. A moving
// wave may draw in a child window of its own, which the scene's grab leaves out: it is drawn in.
inline bool saveShot(QQuickView& view, const QString& out, const char* name, QTextStream& log) {
    const QImage image = WaveSurface::grabWithSurfaces(view);
    const QString path = QDir(out).filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
    if (image.isNull() || !image.save(path)) {
        log << "failed: " << path << "\n";
        return false;
    }
    log << path << "\n";
    return true;
}

}  // namespace sorvane::test
