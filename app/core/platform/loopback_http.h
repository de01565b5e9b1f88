#pragma once

#include <QByteArray>
#include <QHash>

#include <optional>

namespace sorvane::loopbackhttp {

// One request head as the application's loopback servers read it:
//   request-line = method SP target SP "HTTP/1." digit CRLF
//   header-line  = name ":" OWS value OWS CRLF          (names case-insensitive, no folding)
//   head         = request-line *header-line CRLF
// A body, if any, is not read.
struct RequestHead {
    QByteArray method;
    QByteArray rawPath;  // as sent, before "?"
    QByteArray query;    // raw, after "?"
    QHash<QByteArray, QByteArray> headers;  // names lower-case
};

// The head without its closing blank line; none when the request line is malformed.
std::optional<RequestHead> parseHead(const QByteArray& head);

// True when the Host header names this listener: localhost or 127.0.0.1 with its port. A page
// elsewhere that points a name of its own at 127.0.0.1 (DNS rebinding) sends that name instead.
bool hostIsLoopback(const QHash<QByteArray, QByteArray>& headers, quint16 port);

}  // namespace sorvane::loopbackhttp
