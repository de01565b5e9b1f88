/*
 * Rates how well a found title, artist and duration fit the wanted track, and shortens texts for a
 * search. score compares normalised titles first and gives 0 early when they are too far apart;
 * artist and duration then add their points, and an unwanted version costs some. Comparison works
 * on lower-cased text without decorations, while searchClean keeps the case of what it leaves. The
 * patterns are built once, on first use, and shared by later calls.
 */
#include "lyrics_matcher.h"

#include <QList>

#include <algorithm>
#include <cmath>

namespace sorvane {
namespace {

int nearest(double v) { return static_cast<int>(std::round(v)); }

}  // namespace

// The pattern takes in the spaces around a separator, so pieces come without them. Word separators
// need boundaries: "Ann x Bob" is split, "Max" is not.
const EcmaRegex& LyricsMatcher::artistSplit() {
    // "и" splits even inside a word: two Cyrillic names that share a piece between their "и" letters
    // share a token. Kept as the services' artist texts have always been split.
    static const EcmaRegex pattern(
        QStringLiteral("\\s*(?:[,;/×+]|\\bfeat\\.?\\b|\\bft\\.?\\b|\\bvs\\.?\\b|\\bwith\\b|\\bx\\b|и)\\s*"), true);
    return pattern;
}

QString LyricsMatcher::normalize(const QString& text) {
    static const EcmaRegex lengthWords(QStringLiteral("\\b(?:full\\s*(?:version)?|1\\s*hour|10\\s*hours|loop)\\b"));
    static const QStringList decorations = {
        QStringLiteral("(official video)"), QStringLiteral("[official video]"), QStringLiteral("(lyric video)"),
        QStringLiteral("[lyric video]"),    QStringLiteral("(official audio)"), QStringLiteral("[official audio]"),
        QStringLiteral("(audio)"),          QStringLiteral("[audio]")};
    QString s = text.toLower();
    s.replace(QChar(0x0451), QChar(0x0435));
    // The decorations are matched with their brackets and in lower case, so this has to come after
    // toLower and before the brackets become spaces.
    for (const QString& d : decorations) s.remove(d);
    s = lengthWords.removeAll(s);
    s.replace(QLatin1String("feat."), QLatin1String("ft."));
    s.replace(QLatin1String("featuring"), QLatin1String("ft."));
    // Everything from a bracketed guest on is cut: "Song (feat. Bob) [Official Video]" ends as
    // "song". A text that starts with "(ft." is left alone, as the cut would empty it.
    if (const qsizetype at = s.indexOf(QLatin1String("(ft.")); at > 0) s.truncate(at);
    for (const char c : {'[', ']', '(', ')', '{', '}'}) s.replace(QLatin1Char(c), QLatin1Char(' '));
    return collapseSpaces(s);
}

double LyricsMatcher::similarity(const QString& a, const QString& b) {
    if (a == b) return 1;
    if (a.isEmpty() || b.isEmpty()) return 0;
    // Edit distance over UTF-16 units, two rows.
    QList<qsizetype> prev(b.size() + 1), row(b.size() + 1);
    for (qsizetype j = 0; j <= b.size(); ++j) prev[j] = j;
    for (qsizetype i = 1; i <= a.size(); ++i) {
        row[0] = i;
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const qsizetype cost = a.at(i - 1) == b.at(j - 1) ? 0 : 1;
            row[j] = std::min({prev[j] + 1, row[j - 1] + 1, prev[j - 1] + cost});
        }
        // The finished row becomes prev, which is why the result is read from prev. "kitten" and
        // "sitting" are 3 edits apart over 7 units, giving about 0.57.
        std::swap(prev, row);
    }
    return 1.0 - double(prev[b.size()]) / double(std::max(a.size(), b.size()));
}

QSet<QString> LyricsMatcher::artistTokens(const QString& text) {
    QSet<QString> out;
    for (const QString& piece : artistSplit().split(text)) {
        const QString n = normalize(piece);
        if (!n.isEmpty()) out.insert(n);
    }
    return out;
}

// A missing artist counts as a full match, so it does not hold a candidate back. One shared name
// is also enough, whatever the other names are; edit distance decides only when these tests fail.
double LyricsMatcher::artistSimilarity(const QString& a, const QString& b) {
    const QString na = normalize(a);
    const QString nb = normalize(b);
    if (na.isEmpty() || nb.isEmpty()) return 1;
    if (na == nb || na.contains(nb) || nb.contains(na)) return 1;
    if (artistTokens(na).intersects(artistTokens(nb))) return 1;
    return similarity(na, nb);
}

// Looks for the marker anywhere in the title, so "Remixed" counts as well.
bool LyricsMatcher::hasVersionMarker(const QString& title) {
    static const QStringList markers = {QStringLiteral("remix"),  QStringLiteral("live"),
                                        QStringLiteral("cover"),  QStringLiteral("sped"),
                                        QStringLiteral("slowed"), QStringLiteral("nightcore"),
                                        QStringLiteral("instrumental"), QStringLiteral("acoustic")};
    const QString lower = title.toLower();
    return std::any_of(markers.cbegin(), markers.cend(), [&](const QString& m) { return lower.contains(m); });
}

int LyricsMatcher::score(const TrackQuery& query, const QString& title, const QString& artist, qint64 durationMs) {
    const QString q = normalize(query.title);
    const QString c = normalize(title);
    // A title can normalise to nothing, as "[Audio]" does; two such titles would otherwise pass as
    // an exact match.
    if (q.isEmpty() || c.isEmpty()) return 0;
    const bool exact = q == c;
    // The added space makes the shorter title end at a word: "hello" is a prefix of "hello world",
    // "hell" is not. Such a pair rates at least 0.85 however long the rest is.
    const bool prefix = !exact && (c.startsWith(q + QLatin1Char(' ')) || q.startsWith(c + QLatin1Char(' ')));
    const double titleSimilarity = exact ? 1 : prefix ? std::max(similarity(q, c), 0.85) : similarity(q, c);
    if (!exact && !prefix && titleSimilarity < 0.55) return 0;
    const int titlePoints = exact ? kTitleWeight : nearest(titleSimilarity * kTitleWeight);
    const double artistScore = artistSimilarity(query.artist, artist);

    double durationPoints = 0;
    bool close = false;
    // An unknown duration on either side gives no points and does not count as close.
    if (query.durationMs > 0 && durationMs > 0) {
        // Durations are track lengths; the difference of two positive 64-bit values cannot overflow.
        const qint64 d = query.durationMs > durationMs ? query.durationMs - durationMs : durationMs - query.durationMs;
        if (d <= 2000) {
            durationPoints = kDurationWeight;
            close = true;
        } else if (d < 15000) {
            // Falls in a straight line to nothing at 15 s: a difference of 6000 ms earns 0.6 of
            // the weight.
            durationPoints = (1.0 - double(d) / 15000.0) * kDurationWeight;
        }
    }
    // A weak artist match is forgiven only when the durations are within two seconds of each
    // other.
    if (artistScore < 0.62 && !close) return 0;
    int total = titlePoints + nearest(artistScore * kArtistWeight) + nearest(durationPoints);
    // Tested on the raw titles, because normalize can cut the marker off: "Song (ft. Bob) Remix"
    // becomes "song". There is no penalty when the query has a marker too.
    if (hasVersionMarker(title) && !hasVersionMarker(query.title)) total -= kVersionPenalty;
    return total;
}

QString LyricsMatcher::searchClean(const QString& text) {
    static const QList<EcmaRegex> patterns = [] {
        QList<EcmaRegex> list;
        list.append(EcmaRegex(QStringLiteral("\\s*[\\[(](?:feat\\.?|ft\\.?|featuring|prod\\.?|with)\\b.*?[\\])]"),
                              true));
        list.append(EcmaRegex(QStringLiteral("\\s*[-\\u2013\\u2014]\\s*(?:remaster(?:ed)?|live|radio edit|single "
                                             "version|official (?:audio|video)|album version|bonus track).*$"),
                              true));
        // Takes a bracket only if it holds nothing else: "(Remastered 2011)" goes, "(2011
        // Remaster)" stays.
        list.append(EcmaRegex(QStringLiteral("\\s*[\\[(](?:remaster(?:ed)?(?:\\s+\\d{4})?|official\\s*(?:music\\s*)?"
                                             "(?:video|audio)|lyrics?|hd|4k)[\\])]"),
                              true));
        list.append(EcmaRegex(
            QStringLiteral("\\s*\\b(?:full\\s*(?:version)?|1\\s*hour|10\\s*hours|loop|extended|edit)\\b"), true));
        return list;
    }();
    QString s = text;
    // Each pattern works on what the one before left: "Halo (feat. X) - Live at Wembley" becomes
    // "Halo - Live at Wembley" and then "Halo".
    for (const EcmaRegex& p : patterns) s = p.removeAll(s);
    return collapseSpaces(s);
}

}  // namespace sorvane
