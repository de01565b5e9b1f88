#pragma once

#include "core/lyrics/algorithms/ecma_text.h"
#include "core/lyrics/models/track_query.h"

#include <QSet>

namespace sorvane {

// How well a lyric service's search hit fits the playing track (0 rejects it, at most 100), and the
// tidied title a provider sends to a service's search.
class LyricsMatcher {
public:
    static constexpr int kTitleWeight = 45;
    static constexpr int kArtistWeight = 30;
    static constexpr int kDurationWeight = 25;
    static constexpr int kVersionPenalty = 10;

    static int score(const TrackQuery& query, const QString& title, const QString& artist, qint64 durationMs);
    static QString normalize(const QString& text);
    static double similarity(const QString& a, const QString& b);
    static double artistSimilarity(const QString& a, const QString& b);
    static QSet<QString> artistTokens(const QString& text);
    static bool hasVersionMarker(const QString& title);
    static QString searchClean(const QString& text);

    static const EcmaRegex& artistSplit();
};

}  // namespace sorvane
