#pragma once

#include <QByteArray>
#include <QString>

namespace sorvane {

inline constexpr const char* kRedactedStreamUrl = "<stream-url-redacted>";

// Replaces every http(s) address in `text` with "<stream-url-redacted>": stream addresses carry
// signatures and tokens and must not reach a log.
QString redactStreamUrls(const QString& text);

// Outside text (file names, paths) as one harmless log line: control characters, line and paragraph
// separators, backslashes and double quotes are written as escapes, so no name can forge a line.
QString escapeForLog(const QString& text);
// Raw bytes (a file name that is not UTF-8): printable ASCII as it is, every other byte as "\xNN".
QString escapeBytesForLog(const QByteArray& bytes);

}  // namespace sorvane
