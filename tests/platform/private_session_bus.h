#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

namespace sorvane::test {

// A session bus of the test's own that starts nothing on demand; the process's session bus address
// points at it while it lives.
class PrivateSessionBus {
public:
    ~PrivateSessionBus() {
        if (m_bus.state() != QProcess::NotRunning) {
            m_bus.kill();
            m_bus.waitForFinished();
        }
        if (m_started) qputenv("DBUS_SESSION_BUS_ADDRESS", m_savedAddress);
    }

    // Empty, or the reason the bus could not be had.
    QString start(const QString& dir) {
        const QString dbus = QStandardPaths::findExecutable("dbus-daemon");
        if (dbus.isEmpty()) return QStringLiteral("dbus-daemon missing");
        const QString config = dir + "/bus.conf";
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly)) return QStringLiteral("cannot write the bus configuration");
        file.write("<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>"
                   "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                   "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>");
        file.close();
        m_bus.start(dbus, {"--config-file=" + config, "--nofork", "--print-address=1"});
        if (!m_bus.waitForStarted() || !m_bus.waitForReadyRead(5000)) return QStringLiteral("no private bus");
        m_address = m_bus.readLine().trimmed();
        m_savedAddress = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address);
        m_started = true;
        return QString();
    }

    QByteArray address() const { return m_address; }

private:
    QProcess m_bus;
    QByteArray m_address;
    QByteArray m_savedAddress;
    bool m_started = false;
};

}  // namespace sorvane::test
