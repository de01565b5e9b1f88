/*
 * Resolves recorded files against a folder beside the source tree, passing any absence on as an
 * empty value.
 */
#include "real_fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace sorvane::test {

QString realFixturesDir() {
    const QString dir = QDir::cleanPath(QStringLiteral(SORVANE_SOURCE_DIR "/../shared/fixtures/real"));
    return QFileInfo(dir).isDir() ? dir : QString();
}

QString realFixture(const QString& relative) {
    const QString dir = realFixturesDir();
    if (dir.isEmpty()) return {};
    const QString path = dir + QLatin1Char('/') + relative;
    return QFileInfo::exists(path) ? path : QString();
}

QByteArray readRealFixture(const QString& relative) {
    QFile file(realFixture(relative));
    // An empty path fails to open as well, so missing, unreadable and empty files all give empty
    // bytes.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

}  // namespace sorvane::test
