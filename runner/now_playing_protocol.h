#pragma once

#include "core/platform/method_channel.h"

#include <QString>
#include <QVariantMap>

#include <optional>

namespace sorvane::runner {

class MediaTransportBridge;
struct MediaSeekRequest;

inline constexpr const char* kNowPlayingPingReply = "windows-smtc";
inline constexpr const char* kNowPlayingErrorCode = "invalid_state";
inline constexpr const char* kNowPlayingErrorMessage = "SMTC is unavailable";
// Fast forward and rewind step, in milliseconds.
inline constexpr qint64 kMediaButtonSeekStepMs = 10000;

// The string at `key`; none when missing or of another kind.
std::optional<QString> readStringArgument(const QVariantMap& arguments, const QString& key);
// True only for the boolean true; an integer 1 is not true.
bool readBoolArgument(const QVariantMap& arguments, const QString& key);
// Integers are milliseconds, doubles are seconds (truncated toward zero after scaling); anything else is 0.
qint64 readMillisecondsArgument(const QVariantMap& arguments, const QString& key);

// The runner's side of the now-playing channel: applies the application's call to `bridge` (which may
// be null) and answers through `reply`.
void handleNowPlayingCall(const MethodCall& call, MediaTransportBridge* bridge, const MethodReply& reply);

// The call a media button sends to the application; none for buttons that send nothing.
std::optional<MethodCall> mediaButtonCall(int button);
// The call a position request of the controls sends ("seekBy" for offsets, "seek" for absolute positions).
MethodCall mediaSeekCall(const MediaSeekRequest& request);

}  // namespace sorvane::runner
