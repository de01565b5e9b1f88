#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace sorvane::discord {

// The Discord client's local channel carries frames: a little-endian signed opcode (4 bytes), a
// little-endian payload length (4 bytes) and the payload, UTF-8 JSON of one object (ping and pong:
// the bytes as received).
enum Opcode : qint32 { kHandshake = 0, kFrame = 1, kClose = 2, kPing = 3, kPong = 4 };
inline constexpr qsizetype kHeaderBytes = 8;
inline constexpr qsizetype kMaxPayloadBytes = 65536;
inline constexpr int kProtocolVersion = 1;

struct Frame {
    qint32 opcode = kFrame;
    QByteArray payload;
};

QByteArray encodeFrame(qint32 opcode, const QByteArray& payload);

// Cuts the bytes read from the channel into frames; bytes beyond a frame wait for the next one.
class FrameReader {
public:
    void append(const QByteArray& bytes) { m_buffer.append(bytes); }
    // The next whole frame, or nothing while it has not fully arrived or after a failure.
    std::optional<Frame> next();
    // "Frame payload too large" once a header announced more than kMaxPayloadBytes; empty before.
    const QString& error() const { return m_error; }

private:
    QByteArray m_buffer;
    QString m_error;
};

// The process-wide command counter, one more before each subscription or activity command, as its
// decimal text.
QString nextNonce();

struct ActivityImage {
    QString key;  // an image registered with the application; wins over the address
    QString url;
    QString text;
    bool isSet() const { return !key.isEmpty() || !url.isEmpty(); }
};

struct ActivityButton {
    QString label;
    QString url;
};

// One "listening" activity.
struct Activity {
    QString state;
    QString details;
    std::optional<qint64> startSeconds;  // since the epoch
    std::optional<qint64> endSeconds;
    ActivityImage large;
    ActivityImage small;
    QList<ActivityButton> buttons;
};

QByteArray handshakePayload(const QString& clientId);
QByteArray subscribePayload(const QString& nonce, const QString& event);
// A clear when `activity` is empty: "args" then holds only "pid".
QByteArray setActivityPayload(const QString& nonce, qint64 pid, const std::optional<Activity>& activity);

// What an incoming command frame says.
struct Incoming {
    enum class Kind { ready, error, join, spectate, joinRequest, other };
    Kind kind = Kind::other;
    QString userId;
    QString username;
    QString discriminator = QStringLiteral("0");
    int code = 0;
    QString message = QStringLiteral("Unknown error");
    QString secret;     // join, spectate
    QJsonObject user;   // join request
};

// Fails (answers nothing and sets `error`) when the payload is not a JSON object.
std::optional<Incoming> parseIncoming(const QByteArray& payload, QString* error);

}  // namespace sorvane::discord
