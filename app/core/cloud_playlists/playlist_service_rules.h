#pragma once

// What the playlist service's parts share: its log line, texts and the small rules of its records.
#include "core/service_http/service_http.h"
#include "core/models/sorvane_playlist.h"
#include "core/models/track.h"
#include "core/platform/http_client.h"

#include <QDebug>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QVariant>

#include <optional>

namespace sorvane::playlist_service {

inline const QString kLog = QStringLiteral("[SorvanePlaylistService] ");

inline bool english() { return TrackSourceExtension::isEnglish(); }
inline QString pick(const char* russian, const char* english_) {
    return english() ? QString::fromUtf8(english_) : QString::fromUtf8(russian);
}

inline void log(const QString& line) { qDebug().noquote() << kLog + line; }

inline QString lowerTrim(const QString& text) { return text.trimmed().toLower(); }

// A fixed non-negative hash of the title (FNV-1a over its UTF-16 units), so ids look alike across runs.
inline quint64 titleHash(const QString& title) {
    quint64 hash = 1469598103934665603ULL;
    for (const QChar c : title) {
        hash ^= c.unicode();
        hash *= 1099511628211ULL;
    }
    return hash & 0x7fffffffffffffffULL;
}

inline QJsonValue optionalText(const std::optional<QString>& text) { return text ? QJsonValue(*text) : QJsonValue(); }

inline QList<SorvanePlaylist> readPlaylists(const QJsonArray& array) {
    QList<SorvanePlaylist> out;
    for (const QJsonValue& item : array) {
        if (!item.isObject()) continue;
        if (auto playlist = SorvanePlaylist::fromJson(item.toObject())) out.append(std::move(*playlist));
    }
    return out;
}

// The reply's object, or none with the reason (no answer, not JSON).
inline std::optional<QJsonObject> replyObject(const HttpResponse& response, QString* why) {
    if (response.status == 0) {
        *why = servicehttp::describeFailure(response);
        return std::nullopt;
    }
    return parseJsonObject(response.body, why);
}

inline bool succeeded(const QJsonObject& reply) { return reply.value(QStringLiteral("success")).toBool(false); }

// A cover that names a file on this computer rather than an address.
inline bool isLocalPath(const QString& text) {
    const QString value = text.trimmed();
    if (value.isEmpty()) return false;
    if (value.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) return true;
    if (value.startsWith(QLatin1Char('/')) && !value.startsWith(QLatin1String("//")) && QFileInfo::exists(value))
        return true;
    // "C:\…" or "C:/…"
    return value.size() > 2 && value.at(1) == QLatin1Char(':') && value.at(0).isLetter() &&
           (value.at(2) == QLatin1Char('\\') || value.at(2) == QLatin1Char('/'));
}

// A Track gadget, or a map of its JSON fields.
inline std::optional<Track> trackFromValue(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<Track>()) return value.value<Track>();
    const QVariantMap map = value.toMap();
    if (map.isEmpty()) return std::nullopt;
    return Track::fromJson(QJsonObject::fromVariantMap(map));
}

inline QString localCoverKey(const QString& playlistId) {
    return QStringLiteral("sorvane_pl_cover_") + SorvanePlaylistService::signatureKey(playlistId).mid(
                                                      QString::fromLatin1(SorvanePlaylistService::kSignaturePrefix).size());
}

}  // namespace sorvane::playlist_service
