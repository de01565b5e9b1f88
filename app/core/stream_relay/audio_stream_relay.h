#pragma once

#include "core/platform/http_client.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;
class QTcpSocket;

namespace sorvane {

// The part of network routing the relay depends on. Routing owns the proxy choice; the relay only
// asks whether a proxy route is up and lets routing set up its upstream client.
class StreamRoute {
public:
    virtual ~StreamRoute() = default;
    // A proxy route is active (the local proxy of the running mode is known).
    virtual bool ready() const = 0;
    // Installs the per-request proxy choice and proxy credentials on the relay's upstream client.
    virtual void configureClient(QNetworkAccessManager* client) = 0;
};

struct AudioStreamRelayOptions {
    // No upstream byte for this long ends the response (before the head: 504).
    int idleTimeoutMs = 15000;
    // The most a request head may take; longer heads get 431, longer request lines 414.
    int maxRequestLineBytes = 4096;
    int maxHeadBytes = 16384;
    // Upstream bytes held per connection before reading pauses until the media engine catches up
    // (each side: the upstream reply's buffer and the socket's queue). 512 KiB held the relay to
    // about half the direct loopback rate; 2 MiB keeps it near the direct rate.
    qint64 highWaterBytes = 2 * 1024 * 1024;
    // Handed-out streams kept at most; the oldest is dropped first.
    int maxStreams = 64;
    // Connections served at once; more get 503 (the media engine opens one or two per stream).
    int maxConnections = 32;
};

// A loopback HTTP server that forwards streams through the active proxy route, so that the media
// engine (which knows nothing of per-host proxy rules) can play them. Only addresses handed out by
// wrap() are served: each carries a random token, the Host header must name the relay itself, and
// bytes are passed on as they arrive (ranges included) without holding the whole file.
class AudioStreamRelay : public QObject {
    Q_OBJECT
public:
    using Options = AudioStreamRelayOptions;

    explicit AudioStreamRelay(Options options = {}, QObject* parent = nullptr);
    ~AudioStreamRelay() override;

    // The process-wide relay the player uses.
    static AudioStreamRelay& instance();

    // The route that decides; without one (or while it is not ready) nothing is relayed.
    void setRoute(std::shared_ptr<StreamRoute> route);
    StreamRoute* route() const { return m_route.get(); }

    // Listens on 127.0.0.1 at a random port; true when listening (also when it already was).
    bool start();
    // Closes the server, ends open responses and forgets every handed-out stream.
    void stop();
    bool isRunning() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }

    // True when `url` would go through the relay now: the route is ready and it is an http(s) address.
    bool shouldRelay(const QUrl& url) const;
    // A loopback address that serves `upstream` with `headers` added to every forwarded request;
    // starts the server when needed. An invalid URL when it cannot listen or `upstream` is not http(s).
    QUrl wrap(const QUrl& upstream, const HttpHeaders& headers = {});
    // `url` through the relay when shouldRelay(url), else `url` itself (headers then stay the caller's).
    QUrl relayed(const QUrl& url, const HttpHeaders& headers = {});
    // Forgets one handed-out address.
    void release(const QUrl& relayUrl);

    int streamCount() const { return static_cast<int>(m_streams.size()); }
    int activeConnections() const { return static_cast<int>(m_connections.size()); }

private:
    struct Stream {
        QUrl upstream;
        HttpHeaders headers;
        quint64 order = 0;
    };
    struct Connection;

    QNetworkAccessManager* upstreamClient();
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void handleHead(Connection& c, const QByteArray& head);
    void forward(Connection& c, const Stream& stream, const QByteArray& method, const HttpHeaders& requestHeaders);
    void pump(Connection& c);
    void sendHead(Connection& c);
    void refuseUpstream(Connection& c);
    void reject(QTcpSocket* socket, int status);
    void finish(QTcpSocket* socket);
    void touch(Connection& c);

    Options m_options;
    QTcpServer m_server;
    std::shared_ptr<StreamRoute> m_route;
    QPointer<QNetworkAccessManager> m_client;
    QHash<QString, Stream> m_streams;  // by token
    quint64 m_nextOrder = 1;
    QHash<QTcpSocket*, std::shared_ptr<Connection>> m_connections;
};

}  // namespace sorvane
