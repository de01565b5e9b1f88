#pragma once

// The sign-in receivers listen on fixed ports that the services know them by, so their tests cannot
// pick free ones. A test that needs one checks first and names the program holding it: otherwise it
// fails later on a bind error that reads like a fault of the code under test.

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QString>
#include <QTcpServer>

#include <initializer_list>

#include <unistd.h>

namespace sorvane::test {

// The program listening on a loopback port, found through /proc (Linux), or "" when none is seen.
inline QString programListeningOn(quint16 port) {
    QString inode;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QString wanted = QStringLiteral(":%1").arg(port, 4, 16, QLatin1Char('0')).toUpper();
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            // local address, state 0A (LISTEN), inode
            if (fields.size() > 9 && fields[1].endsWith(wanted.toLatin1()) && fields[3] == "0A") inode = fields[9];
        }
    }
    if (inode.isEmpty()) return {};
    const QByteArray link = "socket:[" + inode.toLatin1() + "]";
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
        for (const QString& fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
            char target[64] = {};
            const ssize_t n = ::readlink(QFile::encodeName(fds.filePath(fd)).constData(), target, sizeof target - 1);
            if (n <= 0 || QByteArray(target, n) != link) continue;
            QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
            const QString command = cmdline.open(QIODevice::ReadOnly)
                                        ? QString::fromLocal8Bit(cmdline.readAll().replace('\0', ' ')).trimmed()
                                        : QString();
            return QStringLiteral("pid %1 (%2)").arg(pid, command);
        }
    }
    return QStringLiteral("a process this user cannot see");
}

// Empty when every port can be bound on loopback; else a message that says which is taken and by whom.
inline QString productPortsTaken(std::initializer_list<quint16> ports) {
    for (const quint16 port : ports) {
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, port)) continue;
        const QString holder = programListeningOn(port);
        return QStringLiteral("loopback port %1, which the product's sign-in receiver uses, is taken%2: "
                              "stop that program and run the test again")
            .arg(port)
            .arg(holder.isEmpty() ? QString() : QStringLiteral(" by ") + holder);
    }
    return {};
}

}  // namespace sorvane::test
