#pragma once

// A short test video (moving colour bars, no sound) made by Debian's mpv player from its built-in test
// source; empty when mpv is missing or cannot encode.
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

namespace sorvane::test {

inline QString makeTestVideo(const QString& path, double seconds = 2.0, const QString& size = QStringLiteral("160x90")) {
    const QString mpv = QStandardPaths::findExecutable(QStringLiteral("mpv"));
    if (mpv.isEmpty()) return {};
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(mpv, {QStringLiteral("--no-config"), QStringLiteral("--really-quiet"), QStringLiteral("--no-audio"),
                        QStringLiteral("av://lavfi:testsrc=size=%1:rate=25:duration=%2").arg(size).arg(seconds),
                        QStringLiteral("--o=") + path, QStringLiteral("--ovc=mpeg4"), QStringLiteral("--ovcopts=qscale=3")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) return {};
    return QFileInfo(path).size() > 0 ? path : QString();
}

}  // namespace sorvane::test
