/*
 * Finds this process's direct children by scanning /proc and ends them. Each scan reads a child's
 * parent id and state from its stat file, so no list of started processes is kept. terminateAll
 * takes one snapshot through running() and then narrows only that list, so a child started
 * afterwards is not covered.
 */
#include "child_processes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <csignal>
#include <unistd.h>

namespace sorvane {
namespace {

struct ProcStat {
    pid_t parent = 0;
    char state = '?';
};

// /proc/<pid>/stat: "pid (comm) state ppid ..."; comm may hold spaces and parentheses.
std::optional<ProcStat> readStat(pid_t pid) {
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray text = file.readAll();
    // The last ')' is the end of the name even if the name has one itself: in "812 (a) b) S 700"
    // the rest is "S 700".
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0) return std::nullopt;
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    if (fields.size() < 2 || fields[0].isEmpty()) return std::nullopt;
    bool ok = false;
    const pid_t parent = static_cast<pid_t>(fields[1].toLongLong(&ok));
    if (!ok) return std::nullopt;
    return ProcStat{parent, fields[0].at(0)};
}

bool isRunning(pid_t pid) {
    const std::optional<ProcStat> stat = readStat(pid);
    // The parent is checked again because a pid freed during the wait may be reused by an
    // unrelated process.
    return stat && stat->parent == ::getpid() && stat->state != 'Z' && stat->state != 'X';
}

}  // namespace

QList<pid_t> ChildProcesses::running() {
    QList<pid_t> children;
    const pid_t self = ::getpid();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool ok = false;
        const pid_t pid = static_cast<pid_t>(entry.toLongLong(&ok));
        // Entries that are not numbers, such as "self", fail the conversion.
        if (!ok || pid == self) continue;
        const std::optional<ProcStat> stat = readStat(pid);
        if (stat && stat->parent == self && stat->state != 'Z' && stat->state != 'X') children << pid;
    }
    return children;
}

int ChildProcesses::terminateAll(int graceMs) {
    QList<pid_t> children = running();
    if (children.isEmpty()) return 0;
    for (pid_t pid : children) ::kill(pid, SIGTERM);
    QElapsedTimer clock;
    clock.start();
    // Polls every 10 ms and stops early once the list is empty; a graceMs of 0 goes straight to
    // SIGKILL.
    while (!children.isEmpty() && clock.elapsed() < graceMs) {
        QThread::msleep(10);
        children.removeIf([](pid_t pid) { return !isRunning(pid); });
    }
    for (pid_t pid : children) ::kill(pid, SIGKILL);
    return static_cast<int>(children.size());
}

}  // namespace sorvane
