/*
 * Passes playback state out over a method channel and turns calls arriving on it into player
 * actions. init() must come first: until it has made the channel, the two update methods return
 * without sending. Outgoing times are bounded milliseconds converted to seconds, while incoming
 * positions are read as milliseconds and bounded before use. A failed send is only written to the
 * debug log, so playback never depends on the other side answering.
 */
#include "now_playing_manager.h"

#include "core/player/audio_player_service.h"
#include "core/platform/media_time.h"

#include <QDebug>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace sorvane {
namespace {

QString describe(const MethodResult& result) {
    if (result.kind == MethodResult::Kind::NotImplemented) return QStringLiteral("not implemented");
    QString text = result.errorCode;
    if (!result.errorMessage.isEmpty()) text += QStringLiteral(": ") + result.errorMessage;
    return text;
}

// Milliseconds as the runner reads them: seconds in a double.
double seconds(qint64 ms) { return static_cast<double>(ms) / 1000.0; }

// Empty only when the arguments are not a map, which `isMap` reports as well. In a map, a position
// that is missing, null or unreadable counts as 0, so "seek" goes to the start and "seekBy" stays
// where it is.
std::optional<qint64> positionArgument(const QVariant& arguments, bool& isMap) {
    isMap = arguments.typeId() == QMetaType::QVariantMap;
    if (!isMap) return std::nullopt;
    const QVariant value = arguments.toMap().value(QStringLiteral("position"));
    if (!value.isValid() || value.isNull()) return 0;
    // Bounded here, before any arithmetic: the runner passes on what any D-Bus client sent.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        // Truncation drops the fraction towards zero: 1500.9 becomes 1500 and -1500.9 becomes
        // -1500. NaN has to be caught before the clamp, which would let it through to an integer
        // cast with no defined result; an infinity is simply clamped to the limit.
        const double ms = std::trunc(value.toDouble());
        if (std::isnan(ms)) return 0;
        return static_cast<qint64>(std::clamp(ms, -double(kMaxMediaMs), double(kMaxMediaMs)));
    }
    bool ok = false;
    const qint64 ms = value.toLongLong(&ok);
    return ok ? boundedOffsetMs(ms) : 0;
}

}  // namespace

NowPlayingManager& NowPlayingManager::instance() {
    static NowPlayingManager manager;
    return manager;
}

// A later call only swaps the player, as the existing channel and its handler read m_player afresh
// on every call. After reset() the next call builds a new channel.
void NowPlayingManager::init(AudioPlayerService* player) {
    m_player = player;
    if (m_channel) return;
    m_channel = std::make_unique<MethodChannel>(QString::fromLatin1(kNowPlayingChannel), ChannelSide::Application);
    m_channel->setMethodCallHandler(
        [this](const MethodCall& call, MethodReply reply) { handleCall(call, reply); });
    ping();
}

void NowPlayingManager::reset() {
    m_channel.reset();
    m_player = nullptr;
}

QCoro::Task<> NowPlayingManager::ping() {
    const MethodResult result = co_await m_channel->invoke(QStringLiteral("ping"));
    if (result.isSuccess())
        qDebug().noquote() << "[NowPlaying] Native channel connected, ping response:" << result.value.toString();
    else
        qDebug().noquote() << "[NowPlaying] Native channel ping failed:" << describe(result);
}

void NowPlayingManager::handleCall(const MethodCall& call, const MethodReply& reply) {
    // Every call is answered at once; the action runs after.
    reply(MethodResult::success());
    // The QPointer reads null once the player has been destroyed, so a button pressed after that
    // is answered but does nothing.
    AudioPlayerService* player = m_player;
    if (!player) return;
    const QString& method = call.method;
    if (method == QLatin1String("play")) {
        player->play();
    } else if (method == QLatin1String("pause")) {
        player->pause();
    } else if (method == QLatin1String("togglePlayPause")) {
        player->playOrPause();
    } else if (method == QLatin1String("next")) {
        player->next();
    } else if (method == QLatin1String("previous")) {
        player->previous();
    } else if (method == QLatin1String("seek") || method == QLatin1String("seekBy")) {
        bool isMap = false;
        const std::optional<qint64> ms = positionArgument(call.arguments, isMap);
        if (!isMap || !ms) return;
        qint64 target = *ms;
        // Both operands are bounded before the addition, and the sum is bounded again because it
        // can leave the range: at 10000 ms an offset of -15000 gives -5000.
        if (method == QLatin1String("seekBy")) target = boundedMediaMs(player->positionMs()) + *ms;
        player->seek(boundedMediaMs(target));
    }
}

QCoro::Task<> NowPlayingManager::updateTrack(Track track, bool isPlaying, qint64 positionMs,
                                             std::optional<qint64> durationMs) {
    if (!m_channel) co_return;
    // The caller's duration wins only from 1 ms up. With 0 or none given, a track whose own
    // duration is 180000 is sent as 180.0 seconds.
    const qint64 duration = boundedMediaMs(durationMs && *durationMs >= 1 ? *durationMs : track.duration);
    // A null album goes out as an empty variant, which keeps "no album" distinct from an album
    // whose title is an empty string.
    QVariantMap args{
        {QStringLiteral("title"), track.title},
        {QStringLiteral("artist"), track.user().username},
        {QStringLiteral("album"), track.album.isNull() ? QVariant() : QVariant(track.album)},
        {QStringLiteral("duration"), seconds(duration)},
        {QStringLiteral("position"), seconds(boundedMediaMs(positionMs))},
        {QStringLiteral("isPlaying"), isPlaying},
        {QStringLiteral("artworkUrl"), track.highResArtworkUrl()},
    };
    const MethodResult result = co_await m_channel->invoke(QStringLiteral("updateTrack"), args);
    if (!result.isSuccess()) qDebug().noquote() << "[NowPlaying] Failed to update track:" << describe(result);
}

QCoro::Task<> NowPlayingManager::updatePlaybackState(bool isPlaying, qint64 positionMs) {
    if (!m_channel) co_return;
    QVariantMap args{{QStringLiteral("isPlaying"), isPlaying}, {QStringLiteral("position"), seconds(boundedMediaMs(positionMs))}};
    const MethodResult result = co_await m_channel->invoke(QStringLiteral("updatePlaybackState"), args);
    if (!result.isSuccess()) qDebug().noquote() << "[NowPlaying] Failed to update state:" << describe(result);
}

}  // namespace sorvane
