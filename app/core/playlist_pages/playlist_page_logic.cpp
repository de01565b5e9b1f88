/*
 * Builds the texts, keys and job ids of playlist pages, and answers simple questions about covers
 * and tracks. The functions keep no state; the length text feeds metaLine(), which drops whichever
 * part is absent.
 */
#include "playlist_page_logic.h"

#include "core/platform/web_address.h"

#include <QFileInfo>
#include <QStringList>

namespace sorvane::playlist_page {

QString formatTotalDuration(const TrackList& tracks, bool english) {
    qint64 ms = 0;
    for (const Track& t : tracks)
        if (t.duration > 0) ms += t.duration;
    // Rounded down once, after summing, so two tracks of 1500 ms count as 3 seconds rather than 2.
    const qint64 s = ms / 1000;
    if (s < 1) return {};
    const qint64 h = s / 3600;
    const qint64 m = (s % 3600) / 60;
    const qint64 sec = s % 60;
    const QString hr = english ? QStringLiteral(" hr ") : QStringLiteral(" ч ");
    const QString min = english ? QStringLiteral(" min") : QStringLiteral(" мин");
    const QString secs = english ? QStringLiteral(" sec") : QStringLiteral(" сек");
    // Seconds are dropped once there is an hour: 3725 seconds give "1 hr 2 min".
    if (h > 0) return QString::number(h) + hr + QString::number(m) + min;
    if (m == 0) return QString::number(sec) + secs;
    return QString::number(m) + min + QLatin1Char(' ') + QString::number(sec) + secs;
}

QString trackCountText(qint64 count, bool english) {
    return QString::number(count) + (english ? QStringLiteral(" tracks") : QStringLiteral(" треков"));
}

QString metaLine(qint64 count, const QString& totalDuration, bool english) {
    QStringList parts;
    if (count >= 1) parts << trackCountText(count, english);
    if (!totalDuration.isEmpty()) parts << totalDuration;
    return parts.join(QStringLiteral(" • "));
}

QString coverKey(const QString& title) {
    QString key = QString::fromLatin1(kCoverKeyPrefix);
    // Encoding works on UTF-8 bytes, so one character can give several groups: "é" becomes
    // "%C3%A9".
    const QByteArray utf8 = title.toUtf8();
    static const char* hex = "0123456789ABCDEF";
    for (const char c : utf8) {
        // Unsigned, so that for bytes above 0x7F the shift below stays within the 16 hex digits.
        const auto u = static_cast<unsigned char>(c);
        // "%" is not in this set and becomes "%25", which keeps a title containing "%2F" apart
        // from one containing "/".
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' || u == '_';
        if (plain) {
            key += QLatin1Char(c);
        } else {
            key += QLatin1Char('%');
            key += QLatin1Char(hex[u >> 4]);
            key += QLatin1Char(hex[u & 0xF]);
        }
    }
    return key;
}

bool isLocalImageFile(const QString& address) {
    // Web addresses are ruled out before the disk is touched. The file's content is not examined,
    // and a folder does not count.
    if (address.isEmpty() || isWebAddress(address)) return false;
    const QFileInfo info(address);
    return info.exists() && info.isFile();
}

QString soundCloudJobId(const QString& title) { return QStringLiteral("SoundCloud:") + title; }

QString serviceJobId(const QString& sourceName, const QString& title) {
    return sourceName + QLatin1Char(':') + title;
}

bool hasStreamingTrack(const TrackList& tracks) {
    for (const Track& t : tracks)
        if (t.source != TrackSource::local) return true;
    return false;
}

}  // namespace sorvane::playlist_page
