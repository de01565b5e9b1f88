/*
 * Translates between the now-playing channel's loosely typed calls and the bridge's typed methods.
 * Incoming arguments are read by exact type, with an empty string, false or 0 in place of what is
 * missing or of the wrong type, so one malformed field does not fail the call. Outgoing buttons
 * and seeks become calls that carry a position in milliseconds where they need one. No state is
 * kept here.
 */
#include "now_playing_protocol.h"

#include "media_transport_bridge.h"
#include "core/platform/media_time.h"

#include <QMetaType>


namespace sorvane::runner {
namespace {

bool isArgumentMap(const QVariant& arguments) { return arguments.typeId() == QMetaType::QVariantMap; }

}  // namespace

std::optional<QString> readStringArgument(const QVariantMap& arguments, const QString& key) {
    const auto it = arguments.constFind(key);
    // The type is checked first because toString would also turn a number into text.
    if (it == arguments.constEnd() || it->typeId() != QMetaType::QString) return std::nullopt;
    return it->toString();
}

bool readBoolArgument(const QVariantMap& arguments, const QString& key) {
    const auto it = arguments.constFind(key);
    return it != arguments.constEnd() && it->typeId() == QMetaType::Bool && it->toBool();
}

// Durations and positions only: never negative, never past what arithmetic on them can hold.
qint64 readMillisecondsArgument(const QVariantMap& arguments, const QString& key) {
    const auto it = arguments.constFind(key);
    if (it == arguments.constEnd()) return 0;
    // The stored type picks the unit: an integer 3 is 3 ms, a double 3.0 is 3000 ms.
    switch (it->typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
            return boundedMediaMs(it->toLongLong());
        case QMetaType::Double:
            // Scaled before it is bounded, so the limits apply to milliseconds.
            return boundedMediaMsFromDouble(it->toDouble() * 1000.0);
        default:
            return 0;
    }
}

void handleNowPlayingCall(const MethodCall& call, MediaTransportBridge* bridge, const MethodReply& reply) {
    // Answered without a map or a bridge, so it shows only that this side is listening.
    if (call.method == QLatin1String("ping")) {
        reply(MethodResult::success(QString::fromLatin1(kNowPlayingPingReply)));
        return;
    }
    // Checked before the method name: an unknown method without a map is refused the same way.
    if (!isArgumentMap(call.arguments) || !bridge) {
        reply(MethodResult::error(QString::fromLatin1(kNowPlayingErrorCode),
                                  QString::fromLatin1(kNowPlayingErrorMessage)));
        return;
    }
    const QVariantMap arguments = call.arguments.toMap();
    if (call.method == QLatin1String("updateTrack")) {
        const auto text = [&](const char* key) {
            return readStringArgument(arguments, QString::fromLatin1(key)).value_or(QString());
        };
        bridge->updateTrack(text("title"), text("artist"), text("album"), text("artworkUrl"),
                            readMillisecondsArgument(arguments, QStringLiteral("duration")),
                            readMillisecondsArgument(arguments, QStringLiteral("position")),
                            readBoolArgument(arguments, QStringLiteral("isPlaying")));
        // Success means the call was handed over; the bridge's methods return no result to pass
        // on.
        reply(MethodResult::success());
    } else if (call.method == QLatin1String("updatePlaybackState")) {
        bridge->updatePlaybackState(readBoolArgument(arguments, QStringLiteral("isPlaying")),
                                    readMillisecondsArgument(arguments, QStringLiteral("position")));
        reply(MethodResult::success());
    } else if (call.method == QLatin1String("clear")) {
        // Reads no arguments, yet a call without a map was refused above; an empty one will do.
        bridge->clear();
        reply(MethodResult::success());
    } else {
        reply(MethodResult::notImplemented());
    }
}

std::optional<MethodCall> mediaButtonCall(int button) {
    const auto seekBy = [](qint64 step) {
        return MethodCall{QStringLiteral("seekBy"), QVariantMap{{QStringLiteral("position"), QVariant::fromValue(step)}}};
    };
    // Any int may be cast, as the enum's underlying type is int; numbers outside it, and Stop,
    // Record and the channel buttons, end in the default.
    switch (static_cast<MediaButton>(button)) {
        case MediaButton::Play: return MethodCall{QStringLiteral("play"), {}};
        case MediaButton::Pause: return MethodCall{QStringLiteral("pause"), {}};
        case MediaButton::FastForward: return seekBy(kMediaButtonSeekStepMs);
        // The position is an offset here, so rewinding sends -10000.
        case MediaButton::Rewind: return seekBy(-kMediaButtonSeekStepMs);
        case MediaButton::Next: return MethodCall{QStringLiteral("next"), {}};
        case MediaButton::Previous: return MethodCall{QStringLiteral("previous"), {}};
        default: return std::nullopt;
    }
}

MethodCall mediaSeekCall(const MediaSeekRequest& request) {
    return MethodCall{request.relative ? QStringLiteral("seekBy") : QStringLiteral("seek"),
                      QVariantMap{{QStringLiteral("position"), QVariant::fromValue(request.positionMs)}}};
}

}  // namespace sorvane::runner
