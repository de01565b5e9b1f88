// Stands in for a Chromium-family browser started for the YouTube sign-in: it takes the browser's
// arguments, writes them to "<user-data-dir>/fake_args.txt", and serves the DevTools endpoint on
// 127.0.0.1 at the given port: GET /json/version and the browser WebSocket, which answers
// Storage.getCookies with the list in "<user-data-dir>/fake_cookies.json" (read at each call, so a test
// can "sign in" while it runs) and ends the program on Browser.close.
//
// Environment: FAKE_BROWSER_IGNORE_CLOSE=1 ignores Browser.close and SIGTERM (a browser that hangs);
// FAKE_BROWSER_HELPER=1 starts a helper child in the same process group and writes its pid to
// "<user-data-dir>/helper.pid".

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>

#include <csignal>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    quint16 port = 0;
    QString profile;
    for (const QString& argument : app.arguments().mid(1)) {
        if (argument.startsWith(QLatin1String("--remote-debugging-port="))) port = argument.section(QLatin1Char('='), 1).toUShort();
        if (argument.startsWith(QLatin1String("--user-data-dir="))) profile = argument.section(QLatin1Char('='), 1);
    }
    if (!port || profile.isEmpty()) return 2;
    const bool ignoreClose = qEnvironmentVariableIntValue("FAKE_BROWSER_IGNORE_CLOSE") == 1;
    if (ignoreClose) std::signal(SIGTERM, SIG_IGN);

    // Published whole (written aside, then renamed): the test reads as soon as the file exists.
    const auto publish = [&](const QString& name, const QByteArray& data) {
        QSaveFile file(profile + QLatin1Char('/') + name);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(data);
            file.commit();
        }
    };
    publish(QStringLiteral("fake_args.txt"), app.arguments().mid(1).join(QLatin1Char('\n')).toUtf8());

    QProcess helper;
    if (qEnvironmentVariableIntValue("FAKE_BROWSER_HELPER") == 1) {
        helper.start(QStringLiteral("sleep"), {QStringLiteral("300")});
        helper.waitForStarted();
        publish(QStringLiteral("helper.pid"), QByteArray::number(helper.processId()));
    }

    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, port)) return 3;
    QWebSocketServer sockets(QStringLiteral("fake-devtools"), QWebSocketServer::NonSecureMode);
    const QByteArray socketPath = "/devtools/browser/fake-browser-id";

    QObject::connect(&sockets, &QWebSocketServer::newConnection, [&] {
        while (QWebSocket* socket = sockets.nextPendingConnection()) {
            QObject::connect(socket, &QWebSocket::textMessageReceived, socket, [&, socket](const QString& text) {
                const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
                const QString method = message.value(QLatin1String("method")).toString();
                if (method == QLatin1String("Storage.getCookies")) {
                    QFile file(profile + QStringLiteral("/fake_cookies.json"));
                    QJsonArray cookies;
                    if (file.open(QIODevice::ReadOnly)) cookies = QJsonDocument::fromJson(file.readAll()).array();
                    const QJsonObject answer{{QStringLiteral("id"), message.value(QLatin1String("id"))},
                                             {QStringLiteral("result"), QJsonObject{{QStringLiteral("cookies"), cookies}}}};
                    socket->sendTextMessage(QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact)));
                } else if (method == QLatin1String("Browser.close") && !ignoreClose) {
                    QCoreApplication::exit(0);
                }
            });
            QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        }
    });

    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [&, socket] {
                const QByteArray head = socket->peek(socket->bytesAvailable());
                if (!head.contains("\r\n\r\n")) return;
                if (head.toLower().contains("upgrade: websocket")) {
                    QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
                    sockets.handleConnection(socket);
                    return;
                }
                socket->readAll();
                QByteArray body;
                int status = 404;
                if (head.startsWith("GET /json/version ")) {
                    status = 200;
                    body = QJsonDocument(QJsonObject{{QStringLiteral("Browser"), QStringLiteral("FakeChrome/1.0")},
                                                     {QStringLiteral("webSocketDebuggerUrl"),
                                                      QStringLiteral("ws://127.0.0.1:%1").arg(port) + QString::fromLatin1(socketPath)}})
                               .toJson(QJsonDocument::Compact);
                }
                socket->write("HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Not Found") +
                              "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
                              "\r\nConnection: close\r\n\r\n" + body);
                socket->disconnectFromHost();
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });

    const int code = app.exec();
    if (helper.state() != QProcess::NotRunning) {
        helper.kill();
        helper.waitForFinished();
    }
    return code;
}
