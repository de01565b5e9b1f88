#include "json_file.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonParseError>
#include <QSaveFile>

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
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (ownerOnly) file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool writeJsonFile(const QString& path, const QJsonDocument& document, bool ownerOnly) {
    return writeFileAtomically(path, document.toJson(QJsonDocument::Indented), ownerOnly);
}

}  // namespace sorvane
