/*
 * Turns what the wave plays into a score per artist and a set of disliked songs, and keeps both as
 * JSON in the settings store. Everything hangs on the folded keys: the recorders file a track
 * under the same keys that isDisliked() and artistScore() look up later, so a change to the
 * folding orphans what is already stored. Each recorder bumps its counters and then refreshes the
 * cached score. Recording changes memory only; save() has to follow for it to last, and load()
 * replaces whatever is in memory.
 */
#include "wave_profile.h"

#include "core/platform/settings_store.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

namespace sorvane {
namespace {

// Bounds so that years of listening keep the stored text small.
constexpr int kMaxArtists = 500;
constexpr int kMaxDisliked = 3000;

// QSet has no fixed order, so sorting makes the same set give the same text.
QJsonArray toArray(const QSet<QString>& set) {
    QStringList list(set.begin(), set.end());
    list.sort();
    return QJsonArray::fromStringList(list);
}

// A missing or non-array value gives an empty set; items that are not non-empty strings are passed
// over.
QSet<QString> toSet(const QJsonValue& value) {
    QSet<QString> set;
    for (const QJsonValue& item : value.toArray())
        if (item.isString() && !item.toString().isEmpty()) set.insert(item.toString());
    return set;
}

template <typename Set>
void capSet(Set& set) {
    while (set.size() > kMaxDisliked) set.erase(set.begin());
}

}  // namespace

// Works one QChar at a time, so spaces, punctuation and surrogate pairs fall away, and text made
// of symbols alone gives an empty string. Folding comes first, so a capital Ё also ends as е.
QString WaveProfile::normalize(const QString& text) {
    const QString folded = text.toCaseFolded();
    QString out;
    out.reserve(folded.size());
    for (const QChar c : folded)
        if (c.isLetterOrNumber()) out.append(c == QChar(0x0451) ? QChar(0x0435) : c);  // ё → е
    return out;
}

QString WaveProfile::artistKey(const QString& artist) {
    static const QRegularExpression separators(
        QStringLiteral("\\s+(feat\\.?|ft\\.?|featuring|x|vs\\.?|&)\\s+|\\s*[,;/&]\\s*"),
        QRegularExpression::CaseInsensitiveOption);
    // Empty parts are skipped, so ", B" gives "B" rather than nothing.
    const QString first = artist.split(separators, Qt::SkipEmptyParts).value(0, artist);
    const QString key = normalize(first);
    // A first name made of symbols folds to nothing, and then the whole credit is used: "!!! &
    // Foo" gives "foo". The result is still empty when the credit holds no letter or digit at all.
    return key.isEmpty() ? normalize(artist) : key;
}

// Folding strips every '|', so the separator cannot be confused with part of an artist or title.
QString WaveProfile::trackKey(const Track& track) {
    return artistKey(track.artist) + QLatin1Char('|') + normalize(track.title);
}

QString WaveProfile::familyKey(const Track& track) {
    static const QRegularExpression bracketed(QStringLiteral("[\\(\\[\\{][^\\)\\]\\}]*[\\)\\]\\}]"));
    static const QRegularExpression featuring(QStringLiteral("\\s(feat\\.?|ft\\.?|featuring)\\s.*$"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression versionTail(
        QStringLiteral("\\s[-–—]\\s.*(remix|edit|version|remaster|remastered|live|mix|radio|extended|acoustic|"
                       "instrumental|slowed|sped up|speed up|cover|ремикс|версия)\\b.*$"),
        QRegularExpression::CaseInsensitiveOption);
    // For example, "Angel (Live) - Radio Edit" loses the bracketed part, then the tail from the
    // dash, and ends as "angel". A dash tail goes only when it holds one of the listed words, so
    // "Angel - Part Two" stays whole.
    QString title = track.title;
    title.remove(bracketed);
    title.remove(featuring);
    title.remove(versionTail);
    QString base = normalize(title);
    // A title that is all brackets, such as "(Intro)", would leave nothing and make such songs of
    // one artist look alike, so the full title is used.
    if (base.isEmpty()) base = normalize(track.title);
    return artistKey(track.artist) + QLatin1Char('|') + base;
}

// Four plays with three completions and one skip give 2 + 3 - 1 = 4. A played and then disliked
// track gives 0.5 - 1 - 4 = -4.5, because recordDislike() counts a skip as well.
double WaveProfile::scoreOf(const ArtistStats& s) {
    return 0.5 * s.plays + 1.0 * s.completions - 1.0 * s.skips - 4.0 * s.dislikes;
}

// Finds or creates the artist's entry and refreshes its name and source. The reference holds only
// until m_artists next changes, and the caller must update the score after touching a counter.
WaveProfile::ArtistStats& WaveProfile::statsFor(const Track& track) {
    const QString key = artistKey(track.artist);
    ArtistStats& stats = m_artists[key];
    if (!track.artist.trimmed().isEmpty()) stats.name = track.artist.trimmed();
    stats.source = track.source;
    if (m_artists.size() > kMaxArtists) {
        // Drop the artist the profile knows least about (never the one just touched).
        auto weakest = m_artists.end();
        for (auto it = m_artists.begin(); it != m_artists.end(); ++it) {
            // A new entry still has score 0 here and would otherwise be the weakest itself.
            if (it.key() == key) continue;
            // The absolute value counts, so a strong aversion is kept as long as a strong liking:
            // of 0.5, -5 and 12, the 0.5 goes.
            if (weakest == m_artists.end() || qAbs(it->score) < qAbs(weakest->score)) weakest = it;
        }
        if (weakest != m_artists.end()) m_artists.erase(weakest);
    }
    // Looked up again because the erase above may move entries and leave the earlier reference
    // dangling.
    return m_artists[key];
}

void WaveProfile::recordPlay(const Track& track) {
    // Without this check, tracks with no usable artist would all add up in one entry under the
    // empty key.
    if (artistKey(track.artist).isEmpty()) return;
    ArtistStats& s = statsFor(track);
    ++s.plays;
    s.score = scoreOf(s);
}

void WaveProfile::recordCompletion(const Track& track) {
    if (artistKey(track.artist).isEmpty()) return;
    ArtistStats& s = statsFor(track);
    ++s.completions;
    s.score = scoreOf(s);
}

void WaveProfile::recordSkip(const Track& track) {
    if (artistKey(track.artist).isEmpty()) return;
    ArtistStats& s = statsFor(track);
    ++s.skips;
    s.score = scoreOf(s);
}

void WaveProfile::recordDislike(const Track& track) {
    // The keys go in before the artist check, so a track with no usable artist can still be
    // disliked.
    m_dislikedKeys.insert(trackKey(track));
    m_dislikedFamilies.insert(familyKey(track));
    capSet(m_dislikedKeys);
    capSet(m_dislikedFamilies);
    if (artistKey(track.artist).isEmpty()) return;
    ArtistStats& s = statsFor(track);
    ++s.skips;
    ++s.dislikes;
    s.score = scoreOf(s);
}

bool WaveProfile::isDisliked(const Track& track) const {
    return m_dislikedKeys.contains(trackKey(track)) || m_dislikedFamilies.contains(familyKey(track));
}

// An unknown artist scores 0, the same as a neutral one.
double WaveProfile::artistScore(const QString& artistName) const {
    const auto it = m_artists.constFind(artistKey(artistName));
    return it == m_artists.constEnd() ? 0.0 : it->score;
}

QList<WaveProfile::ArtistStats> WaveProfile::topArtists(int count) const {
    QList<ArtistStats> list;
    for (const ArtistStats& s : m_artists)
        if (s.score > 0 && !s.name.isEmpty()) list.append(s);
    std::sort(list.begin(), list.end(), [](const ArtistStats& a, const ArtistStats& b) {
        // Equal scores are ordered by name, since the hash's own order is not stable.
        return a.score != b.score ? a.score > b.score : a.name < b.name;
    });
    if (list.size() > count) list.resize(count);
    return list;
}

void WaveProfile::load() {
    // Cleared before any early return, so a missing or unreadable profile leaves this one empty.
    m_artists.clear();
    m_dislikedKeys.clear();
    m_dislikedFamilies.clear();
    SettingsStore& settings = SettingsStore::instance();
    const QString key = settings.keyWithLegacyFallback(QString::fromLatin1(kProfileKey));
    if (!settings.contains(key)) return;
    const std::optional<QString> text = settings.getString(key);
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.value_or(QString()).toUtf8(), &error);
    // A profile with no "artists" member is accepted as having none; one whose "artists" is not an
    // object is dropped.
    if (!text || error.error != QJsonParseError::NoError || !doc.isObject() ||
        (doc.object().contains(QLatin1String("artists")) && !doc.object().value(QLatin1String("artists")).isObject())) {
        qDebug().noquote() << "[WaveProfile] Dropped an unreadable listening profile under" << key;
        settings.remove(QString::fromLatin1(kProfileKey));
        settings.remove(SettingsStore::legacyKey(QString::fromLatin1(kProfileKey)));
        return;
    }
    const QJsonObject root = doc.object();
    const QJsonObject artists = root.value(QLatin1String("artists")).toObject();
    for (auto it = artists.begin(); it != artists.end(); ++it) {
        const QJsonObject o = it.value().toObject();
        if (it.key().isEmpty()) continue;
        ArtistStats s;
        s.name = o.value(QLatin1String("name")).toString();
        s.source = TrackSourceExtension::fromNameOr(o.value(QLatin1String("source")).toString());
        // Missing or non-numeric counters read as 0 and negative ones are raised to 0.
        s.plays = qMax(0, o.value(QLatin1String("plays")).toInt());
        s.completions = qMax(0, o.value(QLatin1String("completions")).toInt());
        s.skips = qMax(0, o.value(QLatin1String("skips")).toInt());
        s.dislikes = qMax(0, o.value(QLatin1String("dislikes")).toInt());
        // The score is not stored but worked out from the counters, so new weights in scoreOf()
        // apply to old profiles at the next load.
        s.score = scoreOf(s);
        m_artists.insert(it.key(), s);
    }
    m_dislikedKeys = toSet(root.value(QLatin1String("dislikedKeys")));
    m_dislikedFamilies = toSet(root.value(QLatin1String("dislikedFamilies")));
}

void WaveProfile::save() const {
    QJsonObject artists;
    for (auto it = m_artists.begin(); it != m_artists.end(); ++it) {
        artists.insert(it.key(), QJsonObject{{QStringLiteral("name"), it->name},
                                             {QStringLiteral("source"), TrackSourceExtension::name(it->source)},
                                             {QStringLiteral("plays"), it->plays},
                                             {QStringLiteral("completions"), it->completions},
                                             {QStringLiteral("skips"), it->skips},
                                             {QStringLiteral("dislikes"), it->dislikes}});
    }
    const QJsonObject root{{QStringLiteral("version"), 1},
                           {QStringLiteral("artists"), artists},
                           {QStringLiteral("dislikedKeys"), toArray(m_dislikedKeys)},
                           {QStringLiteral("dislikedFamilies"), toArray(m_dislikedFamilies)}};
    SettingsStore::instance().setString(QString::fromLatin1(kProfileKey),
                                        QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact)));
}

void WaveProfile::reset() {
    m_artists.clear();
    m_dislikedKeys.clear();
    m_dislikedFamilies.clear();
    SettingsStore& settings = SettingsStore::instance();
    settings.remove(QString::fromLatin1(kProfileKey));
    // The legacy copy has to go too, or the next load() would fall back to it and bring the old
    // profile back.
    settings.remove(SettingsStore::legacyKey(QString::fromLatin1(kProfileKey)));
}

}  // namespace sorvane
