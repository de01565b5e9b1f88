#pragma once

#include "core/discord/discord_frames.h"
#include "core/platform/clock.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <stdexcept>

class QLocalSocket;

namespace sorvane::discord {

// A failure of the channel; what() is the reason text the presence service logs.
class IpcError : public std::runtime_error {
public:
    explicit IpcError(const QString& reason) : std::runtime_error(reason.toStdString()) {}
};

struct IpcOptions {
    QString clientId;
    // Sockets tried in order; the first that opens and belongs to this user is used.
    QStringList socketPaths;
    Clock* clock = &Clock::system();
    // Opening, handshake and READY together; then the start fails and the socket is closed.
    int readyTimeoutMs = 10000;
    qint64 pid = 0;
};

// One connection to the Discord client over its local socket ("discord-ipc-0" to "-9"): handshake,
// READY, subscriptions, activity commands, ping and pong. Never reused: a new attempt makes a new
// object. Reading never blocks; frames are written whole, one at a time.
class IpcConnection : public QObject {
    Q_OBJECT
public:
    enum class State { disconnected, connecting, connected };

    explicit IpcConnection(IpcOptions options, QObject* parent = nullptr);
    ~IpcConnection() override;

    // The sockets where the client listens, in the order they are tried: under the first of
    // $XDG_RUNTIME_DIR, $TMPDIR, $TMP and $TEMP that is set and each further distinct one, then
    // `lastResort`; in each folder the socket itself, then the Flatpak and the Snap client's folder.
    static QStringList standardSocketPaths(const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
                                           const QString& lastResort = QStringLiteral("/tmp"));

    State state() const { return m_state; }
    QString socketPath() const { return m_path; }

    // Opens, shakes hands, waits for READY and subscribes to the three activity events; delivers
    // ready() before it completes. Throws IpcError with the reason.
    QCoro::Task<> start();
    // Both need the connected state; each completes once its frame has left for the client.
    QCoro::Task<> setActivity(Activity activity);
    QCoro::Task<> clearActivity();
    // Ends the connection in any state and releases the socket; delivers nothing.
    void close();

Q_SIGNALS:
    void ready(const QString& username);
    void disconnected(const QString& reason);
    // An ERROR the client reported once connected.
    void errorReported(int code, const QString& message);
    // A payload that could not be read; the connection goes on.
    void problem(const QString& text);

private:
    struct StartOutcome {
        bool ok = false;
        QString reason;
        QString username;
    };
    bool openSocket();
    // Writes one frame whole and hands it to the system; false (and why) when it cannot.
    bool writeFrame(qint32 opcode, const QByteArray& payload, QString* error);
    QCoro::Task<bool> drained();
    void onReadyRead();
    void onFrame(const Frame& frame);
    // The connection is over: a start fails with `reason`, a connected one reports it as disconnected.
    void fail(const QString& reason);
    void releaseSocket();
    void settleStart(StartOutcome outcome);
    void settleDrains(bool written);

    IpcOptions m_options;
    State m_state = State::disconnected;
    QString m_path;
    QLocalSocket* m_socket = nullptr;
    FrameReader m_reader;
    std::optional<OnceSlot<StartOutcome>> m_startSlot;
    QList<OnceSlot<bool>> m_drains;
    Clock::Cancel m_cancelReadyLimit;
};

}  // namespace sorvane::discord
