/*
 * Builds and reads the messages exchanged with the Discord client: JSON payloads behind a binary
 * header of opcode and length. Outgoing, a payload function makes the JSON text and encodeFrame
 * puts the header before it. Incoming, FrameReader cuts whole frames out of its buffer and
 * parseIncoming sorts a payload into one kind of event. The state kept between calls is the
 * reader's buffer and error and the process-wide nonce counter.
 */
#include "core/discord/discord_frames.h"

#include "core/account/ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QtEndian>

#include <atomic>

namespace sorvane::discord {

using account::jsonText;
using account::orderedJsonWritten;
using account::WrittenMembers;

QByteArray encodeFrame(qint32 opcode, const QByteArray& payload) {
    // The buffer starts uninitialised; the two writes below fill its first eight bytes, both
    // little-endian. Opcode 1 with the payload {} gives 01 00 00 00 02 00 00 00 and then the two
    // payload bytes.
    QByteArray out(kHeaderBytes, Qt::Uninitialized);
    qToLittleEndian<qint32>(opcode, out.data());
    qToLittleEndian<quint32>(static_cast<quint32>(payload.size()), out.data() + 4);
    out.append(payload);
    return out;
}

// Gives one frame per call, so a caller repeats it until it returns nothing. That means either
// that more bytes are needed or that the stream has failed; m_error tells which. An error is
// final, because the start of the next frame is no longer known.
std::optional<Frame> FrameReader::next() {
    if (!m_error.isEmpty() || m_buffer.size() < kHeaderBytes) return std::nullopt;
    const qint32 opcode = qFromLittleEndian<qint32>(m_buffer.constData());
    const quint32 length = qFromLittleEndian<quint32>(m_buffer.constData() + 4);
    // Tested before waiting for the payload, or a huge announced length would keep the buffer
    // growing. The length is unsigned, so FF FF FF FF reads as 4294967295 and is refused, not
    // taken for -1.
    if (length > static_cast<quint32>(kMaxPayloadBytes)) {
        m_error = QStringLiteral("Frame payload too large");
        m_buffer.clear();
        return std::nullopt;
    }
    // A partial frame stays in the buffer untouched: with a length of 10 and 6 payload bytes
    // present, the header is simply read again on the next call.
    if (m_buffer.size() < kHeaderBytes + qsizetype(length)) return std::nullopt;
    Frame frame{opcode, m_buffer.mid(kHeaderBytes, length)};
    // Removes just this frame; bytes of a following one move to the front for the next call.
    m_buffer.remove(0, kHeaderBytes + length);
    return frame;
}

QString nextNonce() {
    static std::atomic<quint64> counter{0};
    // The increment is atomic, so threads get different numbers without a lock. The first nonce is
    // "1".
    return QString::number(++counter);
}

QByteArray handshakePayload(const QString& clientId) {
    return orderedJsonWritten({{QStringLiteral("v"), jsonText(kProtocolVersion)},
                               {QStringLiteral("client_id"), jsonText(clientId)}});
}

QByteArray subscribePayload(const QString& nonce, const QString& event) {
    return orderedJsonWritten({{QStringLiteral("nonce"), jsonText(nonce)},
                               {QStringLiteral("cmd"), jsonText(QStringLiteral("SUBSCRIBE"))},
                               {QStringLiteral("evt"), jsonText(event)}});
}

namespace {

QByteArray activityText(const Activity& activity) {
    WrittenMembers members{{QStringLiteral("type"), jsonText(2)},
                           {QStringLiteral("state"), jsonText(activity.state)},
                           {QStringLiteral("details"), jsonText(activity.details)}};
    // The member is left out when neither time is set, and a single time is written alone. The
    // seconds pass through double, which is exact for whole numbers up to 2^53.
    if (activity.startSeconds || activity.endSeconds) {
        WrittenMembers times;
        if (activity.startSeconds) times.append({QStringLiteral("start"), jsonText(double(*activity.startSeconds))});
        if (activity.endSeconds) times.append({QStringLiteral("end"), jsonText(double(*activity.endSeconds))});
        members.append({QStringLiteral("timestamps"), orderedJsonWritten(times)});
    }
    WrittenMembers assets;
    // A key takes precedence over a url. The text is tested separately from the image, so either
    // can be written without the other.
    const auto image = [&assets](const ActivityImage& image, const char* imageKey, const char* textKey) {
        if (image.isSet())
            assets.append({QLatin1String(imageKey), jsonText(image.key.isEmpty() ? image.url : image.key)});
        if (!image.text.isEmpty()) assets.append({QLatin1String(textKey), jsonText(image.text)});
    };
    image(activity.large, "large_image", "large_text");
    image(activity.small, "small_image", "small_text");
    if (!assets.isEmpty()) members.append({QStringLiteral("assets"), orderedJsonWritten(assets)});
    if (!activity.buttons.isEmpty()) {
        // The array is joined by hand because orderedJsonWritten produces objects.
        QByteArray buttons = "[";
        for (qsizetype i = 0; i < activity.buttons.size(); ++i) {
            if (i > 0) buttons += ',';
            buttons += orderedJsonWritten({{QStringLiteral("label"), jsonText(activity.buttons[i].label)},
                                           {QStringLiteral("url"), jsonText(activity.buttons[i].url)}});
        }
        buttons += ']';
        members.append({QStringLiteral("buttons"), buttons});
    }
    return orderedJsonWritten(members);
}

}  // namespace

QByteArray setActivityPayload(const QString& nonce, qint64 pid, const std::optional<Activity>& activity) {
    WrittenMembers args{{QStringLiteral("pid"), jsonText(double(pid))}};
    // Without an activity the member is omitted, not written as null, and args holds the pid
    // alone.
    if (activity) args.append({QStringLiteral("activity"), activityText(*activity)});
    return orderedJsonWritten({{QStringLiteral("nonce"), jsonText(nonce)},
                               {QStringLiteral("cmd"), jsonText(QStringLiteral("SET_ACTIVITY"))},
                               {QStringLiteral("args"), orderedJsonWritten(args)}});
}

namespace {

// A number is cut to its whole part, so 4000 gives "4000". Missing, null and other kinds give the
// fallback; an empty text is returned as it is.
QString text(const QJsonObject& object, const char* key, const QString& fallback = {}) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isString()) return value.toString();
    // Ids and codes may come as numbers.
    if (value.isDouble()) return QString::number(qint64(value.toDouble()));
    return fallback;
}

}  // namespace

// An empty result means the payload was not a JSON object; error may be null and is written only
// then. The tests below run in order and the first match decides the kind.
std::optional<Incoming> parseIncoming(const QByteArray& payload, QString* error) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(payload, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        if (error)
            *error = parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                  : QStringLiteral("not a JSON object");
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    const QString evt = text(object, "evt");
    const QString cmd = text(object, "cmd");
    const bool hasData = object.value(QLatin1String("data")).isObject();
    // Becomes an empty object when "data" is missing or of another kind, so the lookups below need
    // no further checks.
    const QJsonObject data = object.value(QLatin1String("data")).toObject();

    Incoming incoming;
    // READY as the client sends it, or wrapped once more inside a dispatch.
    const auto readUser = [&incoming](const QJsonObject& user) {
        incoming.kind = Incoming::Kind::ready;
        incoming.userId = text(user, "id");
        incoming.username = text(user, "username");
        incoming.discriminator = text(user, "discriminator", QStringLiteral("0"));
    };
    if (evt == QLatin1String("READY") && data.value(QLatin1String("user")).isObject()) {
        readUser(data.value(QLatin1String("user")).toObject());
        return incoming;
    }
    // The wrapped form has cmd "DISPATCH", "READY" in data.evt and the user in data.data.user.
    // Without a user object either form falls through to the later tests.
    if (cmd == QLatin1String("DISPATCH") && text(data, "evt") == QLatin1String("READY")) {
        const QJsonObject inner = data.value(QLatin1String("data")).toObject();
        if (inner.value(QLatin1String("user")).isObject()) {
            readUser(inner.value(QLatin1String("user")).toObject());
            return incoming;
        }
    }
    // A "code" inside data marks an error whatever the event is called, so this outranks the
    // activity events below. Code and message come from data when it is an object, otherwise from
    // the top level.
    if (evt == QLatin1String("ERROR") || data.contains(QLatin1String("code"))) {
        const QJsonObject& source = hasData ? data : object;
        incoming.kind = Incoming::Kind::error;
        incoming.code = source.value(QLatin1String("code")).toInt(0);
        incoming.message = text(source, "message", QStringLiteral("Unknown error"));
        return incoming;
    }
    if (evt == QLatin1String("ACTIVITY_JOIN") || evt == QLatin1String("ACTIVITY_SPECTATE")) {
        incoming.kind = evt == QLatin1String("ACTIVITY_JOIN") ? Incoming::Kind::join : Incoming::Kind::spectate;
        incoming.secret = text(data, "secret");
        return incoming;
    }
    if (evt == QLatin1String("ACTIVITY_JOIN_REQUEST")) {
        incoming.kind = Incoming::Kind::joinRequest;
        // The user object is passed on whole, unlike for READY, and is empty when absent.
        incoming.user = data.value(QLatin1String("user")).toObject();
        return incoming;
    }
    // An event not matched above is no failure: it is returned with the kind Incoming starts with.
    return incoming;
}

}  // namespace sorvane::discord
