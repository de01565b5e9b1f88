#pragma once

#include <QByteArray>
#include <QHash>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace sorvane::test {

// HOME and the XDG folders (and TMPDIR) of a home folder.
QList<QPair<QByteArray, QString>> homeLayout(const QString& home);
// The environment of a child program living in `home`: this process's, with HOME and the XDG folders there.
QProcessEnvironment homeEnvironment(const QString& home);
// The same for a child drawn offscreen, with no display to reach: the offscreen platform still opens
// a named X display for its OpenGL, and one that stops answering (the tests share one virtual
// display) held such a child before its first frame.
QProcessEnvironment offscreenHomeEnvironment(const QString& home);

// Points HOME and the XDG folders at a fresh temporary folder for the life of the object and drops
// the process-wide stores, so every test starts as a new user and a second TempHome::restart() reads
// what the first run left, as a restarted program would.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    QString path() const { return m_dir.path(); }
    QString file(const QString& relative) const { return m_dir.filePath(relative); }
    // Drops the process-wide stores; the next access reads their files again.
    static void restart();

private:
    QTemporaryDir m_dir;
    QHash<QByteArray, QByteArray> m_saved;
    QList<QByteArray> m_unset;
};

}  // namespace sorvane::test
