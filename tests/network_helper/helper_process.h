#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>

// Runs the built helper (optionally inside a network namespace) and reads its announced proxy port.
struct HelperProcess {
    QProcess proc;
    quint16 port = 0;

    // Starts the helper and waits for its JSON line; false (with the helper's output kept) otherwise.
    bool start(const QStringList& args, const QString& netns = {},
               const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(), int timeoutMs = 30000)
    {
        proc.setProcessEnvironment(env);
        if (netns.isEmpty())
            proc.start(QStringLiteral(SORVANE_NETWORK_HELPER), args);
        else
            proc.start(QStringLiteral("ip"), QStringList{"netns", "exec", netns, QStringLiteral(SORVANE_NETWORK_HELPER)} + args);
        if (!proc.waitForStarted())
            return false;
        QElapsedTimer t;
        t.start();
        while (!proc.canReadLine() && proc.state() == QProcess::Running && t.elapsed() < timeoutMs)
            proc.waitForReadyRead(200);
        if (!proc.canReadLine())
            return false;
        line = proc.readLine();
        auto m = QRegularExpression(QStringLiteral("^\\{\"proxy\":\"http://127\\.0\\.0\\.1:(\\d+)\"\\}\n$")).match(QString::fromUtf8(line));
        port = m.hasMatch() ? quint16(m.captured(1).toUInt()) : 0;
        return port != 0;
    }
    // Closes standard input, as the player does, and waits for the exit.
    int stop()
    {
        proc.closeWriteChannel();
        if (!proc.waitForFinished(15000)) {
            proc.kill();
            proc.waitForFinished();
            return -1;
        }
        return proc.exitCode();
    }
    ~HelperProcess()
    {
        if (proc.state() != QProcess::NotRunning) {
            proc.kill();
            proc.waitForFinished();
        }
    }
    QByteArray line;
};
