/*
 * Writes an HTTP request by hand to a loopback socket and collects the raw answer, so that a test
 * decides on each header line sent. probe() does the work and probeGet() fills in the method.
 */
#pragma once

#include <QByteArray>
#include <QCoroAbstractSocket>
#include <QCoroTask>
#include <QHostAddress>
#include <QList>
#include <QTcpSocket>

namespace sorvane::test {

// One raw HTTP/1.1 request with a Host header of the test's choosing (a browser on a rebinding page
// sends its own), read to the end of the answer's body. An empty `host` sends 127.0.0.1 with the port;
// "-" sends no Host header at all.
struct ProbeAnswer {
    int status = 0;  // 0: no answer
    QByteArray head;
    QByteArray body;
};

inline QCoro::Task<ProbeAnswer> probe(QByteArray method, quint16 port, QByteArray target, QByteArray host = {},
                                      QList<QByteArray> extraHeaders = {}) {
    if (host.isEmpty()) host = "127.0.0.1:" + QByteArray::number(port);
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    ProbeAnswer answer;
    if (!co_await qCoro(socket).waitForConnected(3000)) co_return answer;
    QByteArray request = method + ' ' + target + " HTTP/1.1\r\n";
    if (host != "-") request += "Host: " + host + "\r\n";
    for (const QByteArray& header : extraHeaders) request += header + "\r\n";
    // Asks the server to close afterwards, which ends the read loop when the answer names no
    // length.
    request += "Connection: close\r\n\r\n";
    socket.write(request);
    QByteArray data;
    qsizetype expected = -1;
    while (true) {
        const qsizetype headEnd = data.indexOf("\r\n\r\n");
        if (headEnd >= 0 && expected < 0) {
            const QByteArray head = data.left(headEnd).toLower();
            const qsizetype at = head.indexOf("content-length:");
            // Counted from the start of data: a head of 40 bytes, the 4 bytes of the blank line
            // and a length of 5 make 49.
            if (at >= 0) expected = headEnd + 4 + head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toLongLong();
        }
        if (expected >= 0 && data.size() >= expected) break;
        // Bytes still buffered after the close are read before the loop ends.
        if (socket.state() != QAbstractSocket::ConnectedState && socket.bytesAvailable() == 0) break;
        if (!co_await qCoro(socket).waitForReadyRead(3000)) {
            data += socket.readAll();
            break;
        }
        data += socket.readAll();
    }
    const qsizetype headEnd = data.indexOf("\r\n\r\n");
    // An answer without a complete head counts as none, so status stays 0.
    if (headEnd < 0) co_return answer;
    answer.head = data.left(headEnd);
    // Taken as received; a chunked body keeps its chunk sizes.
    answer.body = data.mid(headEnd + 4);
    const QList<QByteArray> statusLine = answer.head.left(answer.head.indexOf('\r')).split(' ');
    answer.status = statusLine.value(1).toInt();
    co_return answer;
}

inline QCoro::Task<ProbeAnswer> probeGet(quint16 port, QByteArray target, QByteArray host = {},
                                         QList<QByteArray> extraHeaders = {}) {
    return probe("GET", port, std::move(target), std::move(host), std::move(extraHeaders));
}

}  // namespace sorvane::test
