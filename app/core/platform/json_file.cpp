#include "json_file.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonParseError>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace sorvane {

QString moveAside(const QString& path) {
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = path + QStringLiteral(".corrupt-") + stamp;
    for (int n = 1; QFileInfo::exists(target); ++n)
        target = path + QStringLiteral(".corrupt-") + stamp + QLatin1Char('-') + QString::number(n);
    return QFile::rename(path, target) ? target : QString();
}

JsonReadResult readJsonFile(const QString& path, const QString& component) {
    JsonReadResult result;
    QFile file(path);
    if (!file.exists()) return result;
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << component << "Cannot read" << path << ":" << file.errorString();
        result.status = JsonReadResult::Status::Unreadable;
        // Set aside like a corrupt file, so the store's next write cannot replace what was never read.
        result.movedAsidePath = moveAside(path);
        if (!result.movedAsidePath.isEmpty())
            qWarning().noquote() << component << "Unreadable file" << path << "moved aside to" << result.movedAsidePath;
        return result;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    QJsonParseError error{};
    QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || document.isNull()) {
        result.status = JsonReadResult::Status::Corrupt;
        result.movedAsidePath = moveAside(path);
        qWarning().noquote() << component << "Corrupt file" << path << "(" << error.errorString()
                             << ") moved aside to" << result.movedAsidePath;
        return result;
    }
    result.status = JsonReadResult::Status::Ok;
    result.document = std::move(document);
    return result;
}

bool writeFileAtomically(const QString& path, const QByteArray& bytes, bool ownerOnly) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    const auto fail = [&](const QString& reason) {
        qWarning().noquote() << "[JsonFile] Cannot write" << path << ":" << reason << "(the previous file is kept)";
        file.cancelWriting();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly)) return fail(file.errorString());
    if (ownerOnly) file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A small text sits in QFileDevice's buffer until close, and QSaveFile::commit() does not count a
    // failed final flush as a write error: on a full disk it would rename an empty or cut file over the
    // good one. So flush, sync and check here, while cancelling still keeps the old file.
    if (file.write(bytes) != bytes.size()) return fail(file.errorString());
    if (!file.flush()) return fail(file.errorString());
    if (::fsync(file.handle()) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    if (file.error() != QFileDevice::NoError) return fail(file.errorString());
    if (!file.commit()) {
        qWarning().noquote() << "[JsonFile] Cannot write" << path << ":" << file.errorString()
                             << "(the previous file is kept)";
        return false;
    }
    return true;
}

bool writeJsonFile(const QString& path, const QJsonDocument& document, bool ownerOnly) {
    return writeFileAtomically(path, document.toJson(QJsonDocument::Indented), ownerOnly);
}

}  // namespace sorvane
