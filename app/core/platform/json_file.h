#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QString>

namespace sorvane {

// Reading and writing of the JSON files the stores keep. A file that does not parse is never
// overwritten in place: it is renamed aside with a time stamp so the user's data can be recovered.
struct JsonReadResult {
    enum class Status { Ok, Missing, Corrupt, Unreadable };
    Status status = Status::Missing;
    QJsonDocument document;
    QString movedAsidePath;  // set when a corrupt or unreadable file was renamed aside

    bool ok() const { return status == Status::Ok; }
};

// `component` prefixes the log lines, e.g. "[SettingsStore]".
JsonReadResult readJsonFile(const QString& path, const QString& component);

// Writes through a temporary file and a rename, so a crash leaves either the old or the new text.
// Every byte is flushed and synced before the rename; a failed write (a full disk) is logged, returns
// false and leaves the previous file untouched. `ownerOnly` restricts the file to the current user (secrets).
bool writeFileAtomically(const QString& path, const QByteArray& bytes, bool ownerOnly = false);
bool writeJsonFile(const QString& path, const QJsonDocument& document, bool ownerOnly = false);

// Renames `path` to "<path>.corrupt-<yyyyMMdd-HHmmss>" (with a counter when that name exists).
QString moveAside(const QString& path);

}  // namespace sorvane
