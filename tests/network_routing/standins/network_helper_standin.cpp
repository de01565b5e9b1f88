// A stand-in for the network helper program that keeps its contract: the options, one JSON line on
// standard output once a local HTTP proxy listens, the error line on standard error, and the end of
// standard input as the end of the process. It forwards through the SOCKS5 upstream of "--socks"
// (user information from SORVANE_SOCKS_USERINFO when the URL carries none) or, with "--config",
// straight to the destination. A configuration file steers it for the tests:
//   "fail <text>"  the start fails with <text>;  "quiet-exit"  ends at once with code 0;
//   "no-line"      never answers;                "bad-line"    writes a line that is no JSON;
//   "invalid"      (anywhere) makes "--check" fail; anything else serves.
// STANDIN_RECORD names a file that receives the arguments and the user information it was given.
#include <QCoreApplication>
#include <QFile>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <thread>
#include <unistd.h>

namespace {

// Returns the exit code as well, so main() can report an error and leave in one statement.
int fail(const QByteArray& text) {
    std::fprintf(stderr, "%s\n", text.constData());
    return 1;
}

// Carries one direction only, so a connection needs two calls. The receiver is the context object,
// so the link ends when that socket is destroyed. disconnectFromHost() still sends what is waiting
// to be written before it closes.
void pipe(QTcpSocket* from, QTcpSocket* to) {
    QObject::connect(from, &QTcpSocket::readyRead, to, [from, to] { to->write(from->readAll()); });
    QObject::connect(from, &QTcpSocket::disconnected, to, [to] { to->disconnectFromHost(); });
}

// Reads one request head per client connection, opens the onward connection and then relays bytes
// both ways.
class Proxy : public QObject {
public:
    explicit Proxy(std::optional<QNetworkProxy> upstream) : m_upstream(std::move(upstream)) {
        connect(&server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket* client = server.nextPendingConnection()) {
                connect(client, &QTcpSocket::readyRead, this, [this, client] { onHead(client); });
                connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
            }
        });
    }
    QTcpServer server;

private:
    // Runs on each readyRead of a client. A head may arrive in pieces, so the state is kept on the
    // socket itself: "head" holds the bytes so far and "piped" says the head is done.
    void onHead(QTcpSocket* client) {
        // This slot stays connected after the relay is set up. Reading here would take bytes away
        // from pipe().
        if (client->property("piped").toBool()) return;
        QByteArray head = client->property("head").toByteArray() + client->readAll();
        const qsizetype end = head.indexOf("\r\n\r\n");
        if (end < 0) {
            client->setProperty("head", head);
            return;
        }
        // Set before the request is judged, so data that follows a refused request is ignored too.
        client->setProperty("piped", true);
        const QByteArray rest = head.mid(end + 4);
        QList<QByteArray> lines = head.left(end).split('\n');
        const QList<QByteArray> request = lines.takeFirst().trimmed().split(' ');
        if (request.size() < 3) return refuse(client);
        // A child of the client socket, so it is deleted along with it.
        auto* upstream = new QTcpSocket(client);
        if (m_upstream) upstream->setProxy(*m_upstream);
        else upstream->setProxy(QNetworkProxy::NoProxy);
        QByteArray forward;
        QString host;
        quint16 port = 0;
        if (request[0] == "CONNECT") {
            // "example.com:443" gives the host and 443; without a colon the port becomes 0.
            const QList<QByteArray> hostPort = request[1].split(':');
            host = QString::fromLatin1(hostPort.value(0));
            port = hostPort.value(1).toUShort();
        } else {
            const QUrl url(QString::fromLatin1(request[1]));
            if (url.scheme() != QLatin1String("http")) return refuse(client);
            host = url.host();
            port = url.port(80);
            forward = request[0] + ' ' + url.path(QUrl::FullyEncoded).toLatin1() +
                      (url.hasQuery() ? '?' + url.query(QUrl::FullyEncoded).toLatin1() : QByteArray()) + " HTTP/1.1\r\n";
            for (const QByteArray& line : lines) {
                const QByteArray lower = line.trimmed().toLower();
                if (lower.startsWith("proxy-") || lower.startsWith("connection:")) continue;
                forward += line.trimmed() + "\r\n";
            }
            // Later requests on this connection would be relayed without being rewritten, so
            // "Connection: close" asks the server to end it after one. The Via line lets a test
            // see that a reply's request came through here.
            forward += "Via: 1.1 sorvane-network-standin\r\nConnection: close\r\n\r\n" + rest;
        }
        const bool tunnel = request[0] == "CONNECT";
        // The client hears of success only once the onward connection stands. The lambda copies
        // its values because onHead() has returned by then.
        connect(upstream, &QTcpSocket::connected, client, [client, upstream, forward, tunnel] {
            if (tunnel) client->write("HTTP/1.1 200 Connection established\r\n\r\n");
            else upstream->write(forward);
            pipe(client, upstream);
            pipe(upstream, client);
        });
        connect(upstream, &QTcpSocket::errorOccurred, client, [client, upstream] {
            // Once connected, part of a reply may already have gone to the client, so no 502 is
            // mixed into it.
            if (upstream->state() != QAbstractSocket::ConnectedState) {
                client->write("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                client->disconnectFromHost();
            }
        });
        upstream->connectToHost(host, port);
    }

    void refuse(QTcpSocket* client) {
        client->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        client->disconnectFromHost();
    }

    // Empty means a direct connection, with any application-wide proxy bypassed.
    std::optional<QNetworkProxy> m_upstream;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || !args.first().startsWith(QLatin1Char('-'))) return 0;
    QString config, socks;
    bool check = false;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--config") && i + 1 < args.size()) config = args[++i];
        else if (args[i] == QLatin1String("--socks") && i + 1 < args.size()) socks = args[++i];
        else if (args[i] == QLatin1String("--check")) check = true;
    }
    const QByteArray userInfo = qgetenv("SORVANE_SOCKS_USERINFO");
    // Appends, so several starts within one test leave one record each, including starts that end
    // early below.
    if (const QString record = qEnvironmentVariable("STANDIN_RECORD"); !record.isEmpty()) {
        QFile file(record);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append))
            file.write("args=" + args.join(QLatin1Char(' ')).toUtf8() + "\nuserinfo=" + userInfo + "\n");
    }
    if (config.isEmpty() && socks.isEmpty() && !check) return 0;

    QByteArray script;
    if (!config.isEmpty()) {
        QFile file(config);
        if (!file.open(QIODevice::ReadOnly)) return fail("open config: " + file.errorString().toUtf8());
        script = file.readAll().trimmed();
        // With a configuration, a check ends here and never opens a port.
        if (check) return script.contains("invalid") ? fail("line 1: invalid section [Peer") : 0;
    } else if (check && socks.isEmpty()) {
        return fail("either configPath or socksURL is required");
    }

    std::optional<QNetworkProxy> upstream;
    // A configuration wins over "--socks" when both are given.
    if (config.isEmpty()) {
        const QUrl url(socks);
        if (url.scheme() != QLatin1String("socks5") || url.host().isEmpty()) return fail("socks5 URL required");
        QNetworkProxy proxy(QNetworkProxy::Socks5Proxy, url.host(), static_cast<quint16>(url.port(1080)));
        // The user information stays percent-encoded until it is split, so an encoded colon can't
        // be taken for the separator: "a%3Ab:c" gives the user "a:b" and the password "c".
        const QString info = url.userInfo().isEmpty() ? QString::fromUtf8(userInfo) : url.userInfo(QUrl::FullyEncoded);
        if (!info.isEmpty()) {
            const qsizetype colon = info.indexOf(QLatin1Char(':'));
            // Without a colon the position is -1, and left(-1) returns the whole text as the user
            // name.
            proxy.setUser(QUrl::fromPercentEncoding(info.left(colon).toUtf8()));
            if (colon >= 0) proxy.setPassword(QUrl::fromPercentEncoding(info.mid(colon + 1).toUtf8()));
        }
        upstream = proxy;
    }
    if (script.startsWith("fail ")) return fail(script.mid(5));
    if (script == "quiet-exit") return 0;

    Proxy proxy(upstream);
    // Port 0 lets the system pick a free one, which the line printed below reports.
    if (!proxy.server.listen(QHostAddress::LocalHost, 0)) return fail("listen: " + proxy.server.errorString().toUtf8());
    if (script == "bad-line") std::printf("not json\n");
    else if (script != "no-line") std::printf("{\"proxy\":\"http://127.0.0.1:%u\"}\n", proxy.server.serverPort());
    // Standard output to a pipe is buffered, so without the flush the parent would wait for a line
    // that is not sent.
    std::fflush(stdout);

    // The end of standard input ends the helper.
    std::thread([] {
        char buffer[256];
        while (::read(0, buffer, sizeof buffer) > 0) {
        }
        // Queued to the main thread, so an input that ends before app.exec() still counts: the
        // call waits for the event loop, where a direct exit() before it would have no effect.
        QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    }).detach();
    return app.exec();
}
