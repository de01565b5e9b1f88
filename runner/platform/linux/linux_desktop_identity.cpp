/*
 * Ties the running program to its launcher entry through one identifier. The desktop file name,
 * the base names of the entry and its icon, and the entry's Icon and StartupWMClass values all
 * come from kApplicationId and must stay equal for the shell to match windows to the entry. The
 * entry's text is built in memory and, like the icon, written only when it differs from the file.
 */
#include "linux_desktop_identity.h"

#include "core/platform/json_file.h"

#include <QFile>
#include <QGuiApplication>
#include <QStandardPaths>

namespace sorvane::runner {
namespace {

QString dataHome() { return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation); }

// The entry and its icon are the same at nearly every start: rewriting them would wait for the disk
// (the atomic writer syncs) for nothing.
void writeIfChanged(const QString& path, const QByteArray& bytes) {
    QFile current(path);
    // The size is compared first, which spares reading a file that cannot match; a missing file
    // fails to open and is written.
    if (current.open(QIODevice::ReadOnly) && current.size() == bytes.size() && current.readAll() == bytes) return;
    current.close();
    writeFileAtomically(path, bytes);
}

// Desktop Entry values escape backslashes and spaces in Exec by quoting.
QString execQuoted(const QString& path) {
    QString escaped = path;
    // Backslashes go first: done later, this would double those the other replacements add. A $
    // comes out behind two backslashes, as the entry's string escapes use up one and the quoting
    // needs the other.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\\\\\"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\\\\""));
    escaped.replace(QLatin1Char('`'), QStringLiteral("\\\\`"));
    escaped.replace(QLatin1Char('$'), QStringLiteral("\\\\$"));
    // A single % would start a field code such as %f.
    escaped.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

}  // namespace

void LinuxDesktopIdentity::applyProcessIdentity() {
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kApplicationId));
}

QString LinuxDesktopIdentity::desktopEntryPath() {
    return dataHome() + QStringLiteral("/applications/") + QString::fromLatin1(kApplicationId) +
           QStringLiteral(".desktop");
}

QString LinuxDesktopIdentity::iconPath() {
    return dataHome() + QStringLiteral("/icons/hicolor/scalable/apps/") + QString::fromLatin1(kApplicationId) +
           QStringLiteral(".svg");
}

QByteArray LinuxDesktopIdentity::desktopEntryText(const QString& executablePath) {
    // The values go in with one arg call, so a %1 inside the path is not taken for a placeholder.
    QString text = QStringLiteral(
                       "[Desktop Entry]\n"
                       "Type=Application\n"
                       "Version=1.0\n"
                       "Name=Sorvane\n"
                       "Comment=%1\n"
                       "Exec=%2\n"
                       "TryExec=%3\n"
                       "Icon=%4\n"
                       "Terminal=false\n"
                       "Categories=AudioVideo;Audio;Player;\n"
                       "StartupWMClass=%4\n")
                       .arg(QString::fromLatin1(kLauncherDescription), execQuoted(executablePath), executablePath,
                            QString::fromLatin1(kApplicationId));
    return text.toUtf8();
}

void LinuxDesktopIdentity::ensureLauncherEntry(const QString& executablePath) {
    if (dataHome().isEmpty() || executablePath.isEmpty()) return;
    QFile icon(QStringLiteral(":/sorvane/icons/sorvane.svg"));
    // The icon comes before the entry that names it; an icon that cannot be opened does not hold
    // the entry back.
    if (icon.open(QIODevice::ReadOnly)) writeIfChanged(iconPath(), icon.readAll());
    writeIfChanged(desktopEntryPath(), desktopEntryText(executablePath));
}

std::unique_ptr<DesktopIdentity> createDesktopIdentity() { return std::make_unique<LinuxDesktopIdentity>(); }

}  // namespace sorvane::runner
