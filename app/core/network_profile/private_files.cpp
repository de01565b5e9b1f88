/*
 * Creates a folder and files that only the current user can open, using POSIX calls so that the
 * mode is set at creation. Failures are returned, not thrown.
 */
#include "core/network_profile/private_files.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvane::network {

bool ensurePrivateFolder(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() && !QDir().mkpath(QFileInfo(info.absoluteFilePath()).absolutePath())) return false;
    const QByteArray native = QFile::encodeName(info.absoluteFilePath());
    // An existing folder is no error here; the chmod below then sets its mode.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) return false;
    // A folder made earlier with the default mode is narrowed to the user.
    return ::chmod(native.constData(), 0700) == 0;
}

QString writePrivateFile(const QString& path, const QByteArray& bytes) {
    const QByteArray native = QFile::encodeName(path);
    // Removing the old name first means the new file cannot inherit an earlier mode. unlink
    // removes a link itself, not its target, and O_EXCL makes open fail if the name has
    // reappeared.
    if (::unlink(native.constData()) != 0 && errno != ENOENT) return QString::fromLocal8Bit(std::strerror(errno));
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return QString::fromLocal8Bit(std::strerror(errno));
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // The text is taken before close, which may change errno.
            const QString error = QString::fromLocal8Bit(std::strerror(errno));
            ::close(fd);
            return error;
        }
        // write may take fewer bytes than offered, so the loop continues from there.
        written += n;
    }
    if (::fsync(fd) != 0) {
        const QString error = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        return error;
    }
    if (::close(fd) != 0) return QString::fromLocal8Bit(std::strerror(errno));
    return {};
}

}  // namespace sorvane::network
