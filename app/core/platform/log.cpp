/*
 * Rewrites text for logging in three independent ways: swapping web addresses for a fixed marker,
 * escaping decoded text, and escaping raw bytes. Each returns a new string and leaves its input
 * alone.
 */
#include "log.h"

#include <QRegularExpression>

namespace sorvane {

QString redactStreamUrls(const QString& text) {
    // A match runs to the next whitespace, quote or angle bracket, so a comma right after an
    // address is swallowed with it. WebSocket addresses count too.
    static const QRegularExpression url(QStringLiteral(R"((?:https?|wss?)://[^\s"'<>]+)"),
                                        QRegularExpression::CaseInsensitiveOption);
    QString result = text;
    result.replace(url, QString::fromLatin1(kRedactedStreamUrl));
    return result;
}

QString escapeForLog(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
            case '\\': out += QLatin1String("\\\\"); continue;
            case '"': out += QLatin1String("\\\""); continue;
            case '\n': out += QLatin1String("\\n"); continue;
            case '\r': out += QLatin1String("\\r"); continue;
            case '\t': out += QLatin1String("\\t"); continue;
            default: break;
        }
        if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0) || u == 0x2028 || u == 0x2029)
            out += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

QString escapeBytesForLog(const QByteArray& bytes) {
    QString out;
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b == '\\' || b == '"') {
            out += QLatin1Char('\\');
            out += QLatin1Char(ch);
        } else if (b >= 0x20 && b < 0x7f) {
            out += QLatin1Char(ch);
        } else {
            // Works byte by byte, so a two-byte UTF-8 letter such as 0xc3 0xa9 comes out as
            // "\xc3\xa9".
            out += QStringLiteral("\\x%1").arg(b, 2, 16, QLatin1Char('0'));
        }
    }
    return out;
}

}  // namespace sorvane
