#pragma once

#include "core/lyrics_service/providers/lyrics_provider.h"

#include <QJsonObject>
#include <QUrl>

#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace sorvane {

// LRC lyrics, sometimes with a timed translation, from the LRCLIB community database: up to six
// search variants one after the other, the first entry that fits the track taken.
class LrcLibProvider final : public LyricsProvider {
public:
    // What an entry must score with the matcher to be given: the level every provider accepts a
    // search hit at. An entry of another song is never given, so it can neither win the race early
    // nor be chosen at its end.
    static constexpr int kMinimumScore = 55;

    LrcLibProvider();
    ~LrcLibProvider() override;

    QString name() const override { return QString::fromLatin1(LyricsProviderNames::kLrcLib); }
    QCoro::Task<ParsedLyrics> fetch(TrackQuery query) override;

    // The six query strings, in the order they are tried.
    static QStringList searchVariants(const TrackQuery& query);
    static std::optional<ParsedLyrics> parseEntry(const QJsonObject& entry, const QString& synced);
    // The base lines with the translated lines' texts as translations, when both have as many lines.
    static ParsedLyrics mergeTranslations(const ParsedLyrics& base, const ParsedLyrics& translated);

private:
    QCoro::Task<ParsedLyrics> fetchFrom(QUrl url, TrackQuery query);
    std::unique_ptr<QNetworkAccessManager> m_network;
};

}  // namespace sorvane
