/*
 * Splits an HTTP/1.x request head into method, path, query and headers, and checks its Host header
 * against a port. The lookup of "host" relies on parseHead storing header names in lower case.
 */
#include "core/platform/loopback_http.h"

#include <QList>

namespace sorvane::loopbackhttp {

std::optional<RequestHead> parseHead(const QByteArray& head) {
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1.")) return std::nullopt;
    RequestHead request;
    request.method = requestLine[0];
    const QByteArray& target = requestLine[1];
    const qsizetype question = target.indexOf('?');
    request.rawPath = question < 0 ? target : target.left(question);
    request.query = question < 0 ? QByteArray() : target.mid(question + 1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Trimming drops the "\r" left by splitting at "\n". Lines without a colon or a name are
        // skipped; a repeated header keeps its last value.
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) continue;
        request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    return request;
}

bool hostIsLoopback(const QHash<QByteArray, QByteArray>& headers, quint16 port) {
    // A missing Host gives an empty value, which matches neither form.
    const QByteArray host = headers.value("host").toLower();
    const QByteArray number = QByteArray::number(port);
    return host == "localhost:" + number || host == "127.0.0.1:" + number;
}

}  // namespace sorvane::loopbackhttp
