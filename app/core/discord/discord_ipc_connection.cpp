/*
 * Carries one connection to the Discord client through three states: disconnected, connecting,
 * connected. The start opens a socket, sends the handshake and waits on a slot, which the READY
 * frame, a failure, the time limit or a close fills. Bytes read pass through the frame reader to
 * the frame handler, which settles the start, answers pings or ends the connection. Every way of
 * ending it releases the socket first, which also wakes the writers waiting for their bytes to
 * leave. Coroutines and signal handlers can run inside these calls, so members are emptied before
 * anything is woken.
 */
#include "core/discord/discord_ipc_connection.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>

#include <sys/socket.h>
#include <unistd.h>

namespace sorvane::discord {

namespace {

constexpr int kSocketDigits = 10;
const char* const kSubscriptions[] = {"ACTIVITY_JOIN", "ACTIVITY_SPECTATE", "ACTIVITY_JOIN_REQUEST"};

// A socket in a shared folder (/tmp) may be anyone's: only one the same user serves gets the presence.
bool servedByThisUser(QLocalSocket& socket) {
    // The kernel, not the peer, fills in who is behind the other end. A missing descriptor or a
    // failed query counts as a foreign server, and openSocket() goes on to the next path.
    ucred credentials{};
    socklen_t size = sizeof(credentials);
    const int fd = int(socket.socketDescriptor());
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
    return credentials.uid == ::getuid();
}

}  // namespace

IpcConnection::IpcConnection(IpcOptions options, QObject* parent) : QObject(parent), m_options(std::move(options)) {}

IpcConnection::~IpcConnection() { close(); }

QStringList IpcConnection::standardSocketPaths(const QProcessEnvironment& environment, const QString& lastResort) {
    QStringList folders;
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR", "TMP", "TEMP"}) {
        const QString value = environment.value(QLatin1String(name));
        // Cleaning comes before the removal of duplicates, so "/tmp/" and "/tmp" count as one
        // folder. An unset or empty variable adds nothing.
        if (!value.isEmpty()) folders << QDir::cleanPath(value);
    }
    if (!lastResort.isEmpty()) folders << QDir::cleanPath(lastResort);
    folders.removeDuplicates();
    QStringList paths;
    for (const QString& folder : folders) {
        // With XDG_RUNTIME_DIR as /run/user/1000, the other three unset and /tmp as the last
        // resort, 2 folders, 3 places and 10 digits give 60 paths, the first being
        // /run/user/1000/discord-ipc-0.
        for (const char* inner : {"", "/app/com.discordapp.Discord", "/snap.discord"}) {
            for (int digit = 0; digit < kSocketDigits; ++digit)
                paths << folder + QLatin1String(inner) + QStringLiteral("/discord-ipc-%1").arg(digit);
        }
    }
    return paths;
}

bool IpcConnection::openSocket() {
    for (const QString& path : m_options.socketPaths) {
        if (!QFileInfo(path).exists()) continue;
        auto* socket = new QLocalSocket(this);
        // A local socket connects at once or not at all; a client too busy to accept now is tried
        // again at the next attempt.
        socket->connectToServer(path, QIODevice::ReadWrite);
        if (socket->state() != QLocalSocket::ConnectedState || !servedByThisUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_socket = socket;
        m_path = path;
        // Signals are connected only once a socket is chosen, so a rejected candidate reports
        // nothing.
        connect(socket, &QLocalSocket::readyRead, this, &IpcConnection::onReadyRead);
        connect(socket, &QLocalSocket::bytesWritten, this, [this] {
            // bytesWritten also comes after a partial write; the waiters are released only when
            // the whole buffer has gone.
            if (m_socket && m_socket->bytesToWrite() == 0) settleDrains(true);
        });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            if (m_socket != socket) return;
            onReadyRead();  // what came before the end
            // A close frame among those last bytes may already have ended the connection and
            // released the socket.
            if (m_socket == socket)
                fail(m_state == State::connecting ? QStringLiteral("Connection closed before ready")
                                                  : QStringLiteral("Connection closed"));
        });
        connect(socket, &QLocalSocket::errorOccurred, this, [this, socket](QLocalSocket::LocalSocketError error) {
            // The end of the peer is the disconnected signal's.
            if (m_socket != socket || error == QLocalSocket::PeerClosedError) return;
            fail(QStringLiteral("Pipe error: ") + socket->errorString());
        });
        return true;
    }
    return false;
}

QCoro::Task<> IpcConnection::start() {
    if (m_state != State::disconnected) throw IpcError(QStringLiteral("Already connected or connecting"));
    m_state = State::connecting;
    if (!openSocket()) {
        m_state = State::disconnected;
        throw IpcError(QStringLiteral("Discord is not running"));
    }
    OnceSlot<StartOutcome> slot;
    // Stored before the handshake is written: a failed write settles the start at once, before the
    // wait below begins.
    m_startSlot = slot;
    m_cancelReadyLimit = m_options.clock->callAfter(m_options.readyTimeoutMs, [this] {
        // The timer has fired, so its handle is dropped before settleStart() would cancel it.
        m_cancelReadyLimit = {};
        fail(QStringLiteral("Timed out waiting for READY"));
    });
    QString error;
    if (!writeFrame(kHandshake, handshakePayload(m_options.clientId), &error)) fail(error);

    const StartOutcome outcome = co_await slot;
    // A failed start throws without touching a member, because the destructor's close() can also
    // resume it here.
    if (!outcome.ok) throw IpcError(outcome.reason);
    m_state = State::connected;
    for (const char* event : kSubscriptions) {
        QString ignored;
        writeFrame(kFrame, subscribePayload(nextNonce(), QLatin1String(event)), &ignored);
    }
    Q_EMIT ready(outcome.username);
}

// `error` must not be null. A write that takes fewer bytes than the frame has counts as a failure;
// what the flush leaves in the buffer is what drained() waits for.
bool IpcConnection::writeFrame(qint32 opcode, const QByteArray& payload, QString* error) {
    if (!m_socket || m_socket->state() != QLocalSocket::ConnectedState) {
        *error = QStringLiteral("Connection not open");
        return false;
    }
    const QByteArray bytes = encodeFrame(opcode, payload);
    if (m_socket->write(bytes) != bytes.size()) {
        *error = QStringLiteral("Failed to write to pipe: %1").arg(int(m_socket->error()));
        return false;
    }
    m_socket->flush();
    return true;
}

// Answers true once the buffer is empty and false once the socket is released. It waits for the
// whole buffer, so frames written later can delay it too.
QCoro::Task<bool> IpcConnection::drained() {
    if (!m_socket) co_return false;
    if (m_socket->bytesToWrite() == 0) co_return true;
    OnceSlot<bool> slot;
    m_drains.append(slot);
    co_return co_await slot;
}

QCoro::Task<> IpcConnection::setActivity(Activity activity) {
    if (m_state != State::connected) throw IpcError(QStringLiteral("Not connected to Discord"));
    QString error;
    if (!writeFrame(kFrame, setActivityPayload(nextNonce(), m_options.pid, activity), &error)) throw IpcError(error);
    if (!co_await drained()) throw IpcError(QStringLiteral("Connection not open"));
}

// Throws only when not connected. Unlike setActivity(), it ignores the answer of drained(), so a
// connection that ends during the wait completes the clear quietly.
QCoro::Task<> IpcConnection::clearActivity() {
    if (m_state != State::connected) throw IpcError(QStringLiteral("Not connected to Discord"));
    QString error;
    // A broken socket ends the connection here without a report.
    if (!writeFrame(kFrame, setActivityPayload(nextNonce(), m_options.pid, std::nullopt), &error)) {
        releaseSocket();
        m_state = State::disconnected;
        co_return;
    }
    co_await drained();
}

void IpcConnection::close() {
    const State was = m_state;
    releaseSocket();
    m_state = State::disconnected;
    if (was == State::connecting) settleStart({false, QStringLiteral("Connection closed"), {}});
}

void IpcConnection::onReadyRead() {
    QLocalSocket* socket = m_socket;
    if (!socket) return;
    m_reader.append(socket->readAll());
    QPointer<IpcConnection> self(this);
    // A frame may end the connection, or resume the start, which may close it.
    while (self && m_socket == socket) {
        const std::optional<Frame> frame = m_reader.next();
        if (!frame) {
            if (!m_reader.error().isEmpty()) fail(m_reader.error());
            return;
        }
        onFrame(*frame);
    }
}

// A payload that cannot be parsed is only reported, while an unknown opcode, say 7, ends the
// connection with "Pipe error: unknown opcode 7".
void IpcConnection::onFrame(const Frame& frame) {
    switch (frame.opcode) {
    case kFrame: {
        QString error;
        const std::optional<Incoming> incoming = parseIncoming(frame.payload, &error);
        if (!incoming) {
            Q_EMIT problem(QStringLiteral("Failed to parse response: ") + error);
            return;
        }
        // Before READY an error ends the attempt, with a reason such as "Refused (12)" for message
        // "Refused" and code 12. Once connected it is only passed on and the socket stays open.
        if (m_state == State::connecting) {
            if (incoming->kind == Incoming::Kind::ready)
                settleStart({true, {}, incoming->username});
            else if (incoming->kind == Incoming::Kind::error)
                fail(QStringLiteral("%1 (%2)").arg(incoming->message).arg(incoming->code));
        } else if (m_state == State::connected && incoming->kind == Incoming::Kind::error) {
            Q_EMIT errorReported(incoming->code, incoming->message);
        }
        return;  // the answers to the commands and the subscribed events need nothing
    }
    case kClose:
        fail(m_state == State::connecting ? QStringLiteral("Connection closed before ready")
                                          : QStringLiteral("Connection closed"));
        return;
    case kPing: {
        QString ignored;
        writeFrame(kPong, frame.payload, &ignored);
        return;
    }
    case kHandshake:
    case kPong:
        return;
    default:
        fail(QStringLiteral("Pipe error: unknown opcode %1").arg(frame.opcode));
    }
}

void IpcConnection::fail(const QString& reason) {
    const State was = m_state;
    // Socket and state are finished with before anyone is told, so a resumed start or a signal
    // handler finds the connection already over. When it was disconnected before, nobody is told.
    releaseSocket();
    m_state = State::disconnected;
    if (was == State::connecting)
        settleStart({false, reason, {}});
    else if (was == State::connected)
        Q_EMIT disconnected(reason);
}

void IpcConnection::releaseSocket() {
    if (QLocalSocket* socket = std::exchange(m_socket, nullptr)) {
        // Disconnected first, so that the abort does not come back into this object's handlers.
        // The deletion is deferred because the call may come from one of the socket's own signals.
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    settleDrains(false);
}

void IpcConnection::settleStart(StartOutcome outcome) {
    // The limit is cancelled and the slot emptied before it is filled: the first outcome counts
    // and later calls do nothing.
    if (m_cancelReadyLimit) std::exchange(m_cancelReadyLimit, {})();
    // Resumes the start here and now.
    if (m_startSlot) std::exchange(m_startSlot, std::nullopt)->fill(std::move(outcome));
}

void IpcConnection::settleDrains(bool written) {
    // The list is taken out whole, since a resumed writer may add a new wait to m_drains during
    // the loop.
    for (const OnceSlot<bool>& slot : std::exchange(m_drains, {})) slot.fill(written);
}

}  // namespace sorvane::discord
