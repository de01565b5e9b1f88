#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>

#include <chrono>
#include <optional>
#include <stdexcept>

class QTcpSocket;
class QTimer;

namespace sorvane {

// What the browser's redirect brought back. Any value, or all three, may be absent.
struct OAuthCallbackResult {
    std::optional<QString> code;
    std::optional<QString> accessToken;
    std::optional<QString> error;
};

// The port could not be bound (the bind error in what()).
class OAuthBindError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The one-shot listener that receives the browser's redirect at the end of an OAuth sign-in done in
// the system browser. It knows no service: the flow picks port, path and time-out, puts state() into
// its authorization address and reads the result.
//
// Only 127.0.0.1 is bound, only requests whose Host names that listener are served, and only a
// callback carrying this attempt's random state (fresh at every start()) can complete the result, so a
// page elsewhere cannot end a sign-in or slip its own code or token into it. Query strings carry codes
// and tokens and are never logged.
class OAuthLoopbackServer : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 kDefaultPort = 8888;
    static constexpr std::chrono::milliseconds kDefaultTimeout{240'000};
    // A request head larger than this is dropped.
    static constexpr int kMaxHeadBytes = 16 * 1024;
    // Connections whose request head has not come yet, kept at most; a new one beyond pushes out the
    // oldest, so idle connections can never crowd out the browser's callback.
    static constexpr int kMaxPendingConnections = 16;
    // A connection must send its whole request head within this time.
    static constexpr std::chrono::milliseconds kDefaultHeadTimeout{10'000};

    explicit OAuthLoopbackServer(QObject* parent = nullptr);
    ~OAuthLoopbackServer() override;

    // Binds 127.0.0.1 on `preferredPort` (after closing a listener still open). When that fails, a
    // strict start throws OAuthBindError; otherwise the system picks the port (and a failure there
    // throws). Answers the bound port.
    quint16 start(quint16 preferredPort = kDefaultPort, bool strictPort = false);
    // Serves requests until the first callback of this attempt, or the time-out (a result, never an
    // error); then stops. Starts with the defaults when nothing listens.
    QCoro::Task<OAuthCallbackResult> waitForCallback(std::chrono::milliseconds timeout = kDefaultTimeout);
    // Closes the listener and drops open connections; nothing when none is open.
    void stop();

    bool isListening() const { return m_server != nullptr; }
    // 8888 until start() binds, the bound port afterwards.
    quint16 port() const { return m_port; }
    // The value the authorization request sends as "state"; a callback without it is refused.
    QString state() const { return m_state; }
    void setHeadTimeout(std::chrono::milliseconds timeout) { m_headTimeout = timeout; }
    // Connections open whose request head is still awaited.
    int pendingConnections() const { return static_cast<int>(m_buffers.size()); }

    static QString timeoutMessage();
    static QByteArray buildConfirmationHtml(bool success, const QString& message);

Q_SIGNALS:
    // The result exists (from a callback or the time-out).
    void completed();

private:
    struct Request {
        QByteArray method;
        QString path;      // decoded
        QByteArray rawPath;  // as sent, for the log (a decoded one could break the line)
        QByteArray query;  // raw, after "?"
        QHash<QByteArray, QByteArray> headers;  // names lower-case
    };

    void onNewConnection();
    void forget(QTcpSocket* socket);
    void onReadyRead(QTcpSocket* socket);
    void handle(QTcpSocket* socket, const Request& request);
    bool hostIsOurs(const Request& request) const;
    bool crossOrigin(const Request& request) const;
    bool stateMatches(const QString& given) const;
    void complete(OAuthCallbackResult result);
    static void respond(QTcpSocket* socket, int status, const QByteArray& contentType, const QByteArray& body);

    QTcpServer* m_server = nullptr;
    quint16 m_port = kDefaultPort;
    QString m_state;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    // The same connections, oldest first.
    QList<QTcpSocket*> m_pendingOrder;
    std::chrono::milliseconds m_headTimeout = kDefaultHeadTimeout;
    // Set while waitForCallback() runs.
    bool m_waiting = false;
    std::optional<OAuthCallbackResult> m_result;
};

}  // namespace sorvane
