/*
 * Splits a track's artist text into single names, works out where a tap or a menu entry on a name
 * leads, and shortens counts for display. One pattern drives both ways of splitting: pieces()
 * keeps the separators and numbers the names for the artist line, while names() returns bare names
 * for the menu. That number or list index later selects the target in tapTarget() and
 * menuTarget(), which attach an artist record for number 0 alone, because a track carries one
 * user.
 */
#include "core/search/artist_names.h"

#include "core/catalog_clients/yandex_music_api.h"
#include "core/platform/settings_store.h"

#include <QUrl>

namespace sorvane {

const QRegularExpression& ArtistNames::separatorPattern() {
    static const QRegularExpression pattern(
        QStringLiteral("(,\\s*|\\s+&\\s+|\\s+/\\s+|\\s+(?:feat\\.?|ft\\.?)\\s+|\\s+x\\s+)"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

QString ArtistNames::artistText(const Track& track) {
    return track.artist.isEmpty() ? track.user().username : track.artist;
}

QList<ArtistNames::Piece> ArtistNames::pieces(const QString& text) {
    QList<Piece> out;
    if (text.trimmed().isEmpty()) return out;
    int position = 0;
    auto addName = [&](const QString& name) {
        const QString trimmed = name.trimmed();
        if (!trimmed.isEmpty()) out.append(Piece{trimmed, false, position});
        ++position;
    };
    qsizetype cursor = 0;
    bool matched = false;
    // Cuts the text between the matches: "A, B feat. C" gives A (0), ", " (-1), B (1), " feat. "
    // (-1), C (2).
    auto it = separatorPattern().globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        matched = true;
        // A gap of no length uses up no number: ", B" gives B number 0, while " , B" spends 0 on
        // the blank and gives B number 1.
        if (cursor < m.capturedStart()) addName(text.mid(cursor, m.capturedStart() - cursor));
        out.append(Piece{m.captured(0), true, -1});
        cursor = m.capturedEnd();
    }
    if (!matched) {
        addName(text);
        return out;
    }
    if (cursor < text.size()) addName(text.mid(cursor));
    return out;
}

QStringList ArtistNames::names(const Track& track) {
    const QString text = artistText(track);
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return {};
    QStringList result;
    for (const QString& part : text.split(separatorPattern())) {
        const QString name = part.trimmed();
        if (!name.isEmpty()) result.append(name);
    }
    // A text of separators alone splits into blanks, so "," comes back as the single name ",".
    if (result.isEmpty()) result.append(trimmed);
    return result;
}

QString ArtistNames::yandexArtistPage(qint64 id, const QString& name) {
    const QString host = SettingsStore::instance()
                             .getString(QString::fromLatin1(YandexMusicApi::kWebHostKey))
                             .value_or(QString::fromLatin1(YandexMusicApi::kDefaultWebHost));
    if (id >= 1) return host + QStringLiteral("/artist/") + QString::number(id);
    return host + QStringLiteral("/search?text=") + QString::fromUtf8(QUrl::toPercentEncoding(name));
}

ArtistNames::Target ArtistNames::tapTarget(const Track& track, const QString& name, int position) {
    Target target{name, std::nullopt, track.source, 0};
    if (position != 0) return target;
    const SoundCloudUser user = track.user();
    const QVariant extraId = track.extra.value(QStringLiteral("artistId"));
    // Only an integer variant counts: an id stored as text, such as "42", or a missing one falls
    // back to the user's id.
    const bool integral = extraId.typeId() == QMetaType::Int || extraId.typeId() == QMetaType::LongLong
                          || extraId.typeId() == QMetaType::UInt || extraId.typeId() == QMetaType::ULongLong;
    target.artistId = integral ? extraId.toLongLong() : user.id;
    if (track.source == TrackSource::yandex) {
        // Built from the tapped name and the id just chosen, so its link is the artist page for an
        // id of 1 or more and a search for the name otherwise.
        SoundCloudUser artist(target.artistId, name, track.artworkUrl, yandexArtistPage(target.artistId, name),
                              TrackSource::yandex);
        artist.verified = false;
        target.artist = artist;
    } else {
        target.artist = user;
    }
    return target;
}

std::optional<ArtistNames::Target> ArtistNames::menuTarget(const Track& track, const QStringList& names,
                                                           const QString& actionId) {
    const SoundCloudUser user = track.user();
    if (actionId == QLatin1String("artist")) {
        QString name = names.value(0);
        if (name.isEmpty()) name = !track.artist.isEmpty() ? track.artist : user.username;
        return Target{name, user, track.source, user.id};
    }
    static const QString prefix = QStringLiteral("artist_");
    if (!actionId.startsWith(prefix)) return std::nullopt;
    bool ok = false;
    int index = actionId.mid(prefix.size()).toInt(&ok);
    // A suffix that is no number counts as 0, so "artist_x" acts like "artist_0" and gets the
    // track's user.
    if (!ok) index = 0;
    const QString name = (index >= 0 && index < names.size()) ? names[index] : names.value(0);
    if (index == 0) return Target{name, user, track.source, user.id};
    return Target{name, std::nullopt, track.source, 0};
}

// Millions are tested first; 12345 / 1000 = 12.345 shows as "12.3K", and a negative count falls
// under the second test and is printed whole.
QString CountText::compact(qint64 n) {
    if (n > 999999) return QString::number(static_cast<double>(n) / 1000000.0, 'f', 1) + QLatin1Char('M');
    if (n < 1000) return QString::number(n);
    return QString::number(static_cast<double>(n) / 1000.0, 'f', 1) + QLatin1Char('K');
}

QString CountText::followers(std::optional<qint64> count, bool english) {
    const QString word = english ? QStringLiteral("followers") : QStringLiteral("подписчиков");
    const qint64 n = count.value_or(0);
    // Missing, zero and negative counts end here, so the steps below see at least 1: 999 stays
    // "999", 1500 becomes "1.5K".
    if (n <= 0) return QStringLiteral("0 ") + word;
    if (n >= 1000000) return QString::number(static_cast<double>(n) / 1000000.0, 'f', 1) + QStringLiteral("M ") + word;
    if (n >= 1000) return QString::number(static_cast<double>(n) / 1000.0, 'f', 1) + QStringLiteral("K ") + word;
    return QString::number(n) + QLatin1Char(' ') + word;
}

}  // namespace sorvane
