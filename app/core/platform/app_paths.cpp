/*
 * Builds each folder path from a QStandardPaths location and creates the folder on every call.
 */
#include "app_paths.h"

#include <QDir>
#include <QStandardPaths>

namespace sorvane {
namespace {

// mkpath also makes missing parents and accepts an existing folder; its result isn't checked, so
// the path is returned either way.
QString ensured(const QString& path) {
    QDir().mkpath(path);
    return path;
}

QString location(QStandardPaths::StandardLocation kind) {
    return QStandardPaths::writableLocation(kind);
}

}  // namespace

QString AppPaths::documents() { return ensured(location(QStandardPaths::DocumentsLocation)); }

QString AppPaths::roamingAppData() {
    return ensured(location(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Sorvane"));
}

QString AppPaths::applicationSupport() {
    return ensured(location(QStandardPaths::GenericDataLocation) + QStringLiteral("/Sorvane"));
}

QString AppPaths::cache() {
    return ensured(location(QStandardPaths::GenericCacheLocation) + QStringLiteral("/Sorvane"));
}

QString AppPaths::temporary() {
    // The user name keeps accounts sharing one temp location apart.
    return ensured(location(QStandardPaths::TempLocation) + QStringLiteral("/sorvane-") +
                   qEnvironmentVariable("USER", QStringLiteral("user")));
}

}  // namespace sorvane
