// Multipart uploads against hostile answers on loopback: a body that never ends stops at the answer
// limit, a body that trickles stops at the body's time limit, and a plain answer still arrives whole.
#include "core/platform/http_client.h"
#include "core/platform/multipart_upload.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>

using namespace sorvane;

namespace {

// Answers an upload with a status line and then a body that never ends, one that trickles, or a
// plain one.
class HostileServer : public QObject {
public:
    enum class Body { endless, trickle, plain };
    // Answers once `expected` bytes of the request came (the whole form, file part included).
    HostileServer(Body body, qint64 expected) : m_body(body), m_expected(expected) {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { onRequest(socket); });
            }
        });
    }
    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    // Meaningful only after listen(), which takes a free port chosen by the system.
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/upload").arg(m_server.serverPort())); }
    qint64 received() const { return m_received; }

private:
    void onRequest(QTcpSocket* socket) {
        // Reading goes on after the answer too, so the client can keep sending; the count covers
        // request headers and form framing as well as the file.
        m_received += socket->readAll().size();
        // readyRead can fire many times during one upload; the property keeps the answer to one
        // per connection.
        if (socket->property("answered").toBool()) return;
        if (m_received < m_expected) return;
        socket->setProperty("answered", true);
        switch (m_body) {
        case Body::plain:
            // Content-Length matches the JSON exactly: {"success":true} is 16 bytes.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 16\r\n"
                          "Connection: close\r\n\r\n{\"success\":true}");
            socket->disconnectFromHost();
            return;
        case Body::endless: {
            // Without a Content-Length the body ends only when the connection closes, so the
            // client cannot refuse it by its announced size.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n");
            const auto feed = [socket] {
                // Tops the send buffer up to 1 MiB, sixteen 64 KiB blocks from empty, then stops;
                // bytesWritten calls it again as the data drains. Without that cap the loop would
                // fill memory, since write() only queues.
                while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < (1 << 20))
                    socket->write(QByteArray(64 * 1024, ' '));
            };
            connect(socket, &QTcpSocket::bytesWritten, socket, feed);
            feed();
            return;
        }
        case Body::trickle: {
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n");
            // Owned by the socket, so the timer goes away together with it.
            auto* timer = new QTimer(socket);
            connect(timer, &QTimer::timeout, socket, [socket] {
                if (socket->state() == QAbstractSocket::ConnectedState) socket->write(" ");
            });
            // One byte per 100 ms is about 8 bytes within the 800 ms body limit: the connection
            // never falls quiet for long, so it takes a limit on the whole body to end it.
            timer->start(100);
            return;
        }
        }
    }
    Body m_body;
    qint64 m_expected = 0;
    QTcpServer m_server;
    qint64 m_received = 0;
};

}  // namespace

class MultipartUploadTest : public QObject {
    Q_OBJECT

    QTemporaryFile m_file;

    MultipartUpload upload() {
        MultipartUpload form;
        form.filePath = m_file.fileName();
        // The 10 s bound in hostileAnswers() lies between these two limits, so a run that ended
        // only at the 15 s head limit would fail it.
        form.headTimeoutMs = 15000;
        form.bodyTimeoutMs = 800;
        return form;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_file.open());
        m_file.write(QByteArray(64 * 1024, 'a'));
        // The upload is given only the file's name, so bytes still in this object's buffer would
        // be missing for a reader that opens it by name.
        m_file.flush();
    }

    void hostileAnswers_data() {
        QTest::addColumn<int>("body");
        QTest::addColumn<bool>("tooLarge");
        QTest::addColumn<bool>("timedOut");
        QTest::newRow("endless body") << int(HostileServer::Body::endless) << true << false;
        QTest::newRow("one byte at a time") << int(HostileServer::Body::trickle) << false << true;
    }
    void hostileAnswers() {
        QFETCH(int, body);
        QFETCH(bool, tooLarge);
        QFETCH(bool, timedOut);
        HostileServer server(static_cast<HostileServer::Body>(body), m_file.size());
        QVERIFY(server.listen());
        // The test object is the parent, so the client is still freed when a failed check returns
        // before the delete below.
        QNetworkAccessManager* client = HttpClientFactory::create(this);
        QElapsedTimer clock;
        clock.start();
        const HttpResponse response = QCoro::waitFor(postMultipart(client, server.url(), upload()));
        QVERIFY(!response.ok());
        QCOMPARE(response.tooLarge, tooLarge);
        QCOMPARE(response.timedOut, timedOut);
        QVERIFY(response.body.isEmpty() || response.body.size() <= httplimits::kApiAnswer);
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
        delete client;
    }

    void plainAnswerArrivesWhole() {
        HostileServer server(HostileServer::Body::plain, m_file.size());
        QVERIFY(server.listen());
        QNetworkAccessManager* client = HttpClientFactory::create(this);
        const HttpResponse response = QCoro::waitFor(postMultipart(client, server.url(), upload()));
        QVERIFY2(response.ok(), qPrintable(response.errorString));
        QCOMPARE(response.body, QByteArray("{\"success\":true}"));
        delete client;
    }
};

QTEST_GUILESS_MAIN(MultipartUploadTest)
#include "tst_multipart_upload.moc"
