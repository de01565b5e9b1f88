/*
 * Counts playing time in memory and copies it to the settings store in batches, beside two profile
 * texts that are stored as soon as they are set. init() loads all three values and starts the
 * ticker; from then on tick() raises the total and calls flush() at intervals. The total is
 * cumulative, so each write replaces the stored number instead of adding to it.
 */
#include "listening_stats_service.h"

#include "core/models/track_source.h"
#include "core/platform/settings_store.h"
#include "core/player/audio_player_service.h"

#include <QCoreApplication>
#include <QDebug>

#include <exception>

namespace sorvane {
namespace {

const QString kSecondsKey = QStringLiteral("sorvane_listening_seconds_v1");
const QString kArtistKey = QStringLiteral("sorvane_profile_favorite_artist_v1");
const QString kTrackKey = QStringLiteral("sorvane_profile_favorite_track_v1");
// A crash loses at most this many counted seconds.
constexpr int kSaveEverySeconds = 10;

}  // namespace

ListeningStatsService& ListeningStatsService::instance() {
    static ListeningStatsService service;
    return service;
}

ListeningStatsService::ListeningStatsService() {
    m_ticker.setInterval(1000);
    connect(&m_ticker, &QTimer::timeout, this, &ListeningStatsService::tick);
}

QCoro::Task<> ListeningStatsService::init() {
    if (m_initialized) co_return;
    try {
        const SettingsStore& settings = SettingsStore::instance();
        m_seconds = qMax<qint64>(0, settings.getInt(settings.keyWithLegacyFallback(kSecondsKey)).value_or(0));
        m_favoriteArtist = settings.getString(settings.keyWithLegacyFallback(kArtistKey)).value_or(QString());
        m_favoriteTrack = settings.getString(settings.keyWithLegacyFallback(kTrackKey)).value_or(QString());
        // Set only after the reads succeed: if one throws, the ticker stays off and a later init()
        // tries again.
        m_initialized = true;
        m_ticker.start();
        // The connection outlives reset(), so a second init() must not add another flush at quit.
        if (QCoreApplication* app = QCoreApplication::instance())
            connect(app, &QCoreApplication::aboutToQuit, this, &ListeningStatsService::flush, Qt::UniqueConnection);
        Q_EMIT changed();
    } catch (const std::exception& error) {
        qDebug().noquote() << "[ListeningStatsService] init error:" << error.what();
    }
}

void ListeningStatsService::tick() {
    AudioPlayerService* player = AudioPlayerService::instance();
    // The ticker also runs while playback is paused; such ticks count nothing and emit nothing.
    if (!player || !player->isPlaying()) return;
    ++m_seconds;
    // The tenth counted tick since the last flush writes the total, and flush() sets the counter
    // back to 0.
    if (++m_unsaved >= kSaveEverySeconds) flush();
    Q_EMIT changed();
}

void ListeningStatsService::flush() {
    m_unsaved = 0;
    SettingsStore::instance().setInt(kSecondsKey, m_seconds);
}

void ListeningStatsService::reset() {
    // Stored settings are left alone, so the next init() reads them back.
    m_ticker.stop();
    m_initialized = false;
    m_seconds = 0;
    m_unsaved = 0;
    m_favoriteArtist.clear();
    m_favoriteTrack.clear();
}

QCoro::Task<> ListeningStatsService::setFavoriteArtist(QString text) {
    m_favoriteArtist = text.trimmed();
    Q_EMIT changed();
    SettingsStore::instance().setString(kArtistKey, m_favoriteArtist);  // a failed write is ignored
    co_return;
}

QCoro::Task<> ListeningStatsService::setFavoriteTrack(QString text) {
    m_favoriteTrack = text.trimmed();
    Q_EMIT changed();
    SettingsStore::instance().setString(kTrackKey, m_favoriteTrack);
    co_return;
}

QString ListeningStatsService::formattedListeningTime() const {
    return formatListeningTime(m_seconds, TrackSourceExtension::isEnglish());
}

QString ListeningStatsService::formatListeningTime(qint64 seconds, bool english) {
    seconds = qMax<qint64>(0, seconds);
    // 3725 s gives h=1, m=2, s=5 and reads "1 hrs 2 mins", without the seconds; 125 s reads "2 min
    // 5 sec".
    const qint64 h = seconds / 3600;
    const qint64 m = (seconds % 3600) / 60;
    const qint64 s = seconds % 60;
    if (h > 0)
        return english ? QStringLiteral("%1 hrs %2 mins").arg(h).arg(m) : QStringLiteral("%1 ч %2 мин").arg(h).arg(m);
    if (m < 1) return english ? QStringLiteral("%1 sec").arg(s) : QStringLiteral("%1 сек").arg(s);
    return english ? QStringLiteral("%1 min %2 sec").arg(m).arg(s) : QStringLiteral("%1 мин %2 сек").arg(m).arg(s);
}

}  // namespace sorvane
