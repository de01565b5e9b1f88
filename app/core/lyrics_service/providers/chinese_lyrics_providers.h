#pragma once

#include "core/lyrics_service/providers/lyrics_provider.h"

#include <QJsonObject>

#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace sorvane {

// The two Chinese music services share one shape: search, score every hit with the matcher, and
// fetch the LRC lyrics of the hits that score well enough, best first, until one gives lines. Credit
// lines and the title header line are dropped from the LRC before it is parsed.
namespace chineselyrics {
// The LRC text without credit lines ("作词：…", "Music by: …") and without a "title - artist" line.
QString stripMetaLines(const QString& lrc, const TrackQuery& query);
}  // namespace chineselyrics

// NetEase Cloud Music, with its timed translation merged when it has as many lines.
class NetEaseProvider final : public LyricsProvider {
public:
    NetEaseProvider();
    ~NetEaseProvider() override;
    QString name() const override { return QString::fromLatin1(LyricsProviderNames::kNetEase); }
    QCoro::Task<ParsedLyrics> fetch(TrackQuery query) override;
    // The "lyric" text under the object at `key`; none when that is no object or has no text there.
    static std::optional<QString> nestedText(const QJsonObject& response, const QString& key);

private:
    QCoro::Task<ParsedLyrics> fetchLyric(QString id, TrackQuery query);
    std::unique_ptr<QNetworkAccessManager> m_network;
};

// QQ Music, whose lyrics come Base64-encoded in a JSONP reply.
class QQMusicProvider final : public LyricsProvider {
public:
    QQMusicProvider();
    ~QQMusicProvider() override;
    QString name() const override { return QString::fromLatin1(LyricsProviderNames::kQQ); }
    QCoro::Task<ParsedLyrics> fetch(TrackQuery query) override;

private:
    QCoro::Task<ParsedLyrics> fetchLyric(QString mid, TrackQuery query);
    std::unique_ptr<QNetworkAccessManager> m_network;
};

}  // namespace sorvane
