/*
 * Checks how artist text is split into names, what a tap or a menu choice on a name opens, how
 * follower counts are written, and how three kinds of playlist record become one search playlist.
 * Split and count cases are tables whose rows feed one check each; the others build a track or a
 * JSON record by hand and compare the resulting fields. Most of the cases pin down fallbacks:
 * blank names, missing ids, odd menu actions and absent covers.
 */
#include "core/catalog_clients/yandex_music_api.h"
#include "core/platform/settings_store.h"
#include "core/search/artist_names.h"
#include "core/search/unified_search_playlist.h"
#include "temp_home.h"

#include <QJsonDocument>
#include <QTest>

using namespace sorvane;
using namespace sorvane::test;

namespace {

// Carries no raw service record, so whatever user the track reports has to be made from the artist
// text.
Track trackBy(const QString& artist, TrackSource source = TrackSource::soundCloud) {
    return Track("t:1", "1", source, "Song", artist, 1000);
}

// "A (0) | , | B (1)": names with positions, separators in bars.
QString describe(const QList<ArtistNames::Piece>& pieces) {
    QStringList out;
    // Positions count names, not pieces: "A, B & C" makes five pieces, but C has position 2.
    for (const auto& p : pieces)
        out << (p.separator ? QStringLiteral("|%1|").arg(p.text) : QStringLiteral("%1 (%2)").arg(p.text).arg(p.position));
    return out.join(' ');
}

// Text that does not parse gives an empty object, so a typing slip in a fixture would be tested as
// if it were "{}".
QJsonObject json(const char* text) { return QJsonDocument::fromJson(text).object(); }

}  // namespace

// Qt Test runs each private slot as a test, and a slot with a partner ending in _data once per row
// of that table.
class ArtistNamesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Pieces and names have their own columns because they can differ, as in the last row.
    void splitting_data() {
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("pieces");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("comma and ampersand") << "A, B & C" << "A (0) |, | B (1) | & | C (2)" << QStringList{"A", "B", "C"};
        QTest::newRow("x") << "A x B" << "A (0) | x | B (1)" << QStringList{"A", "B"};
        // The separator keeps its spelling, so the pieces put together give the artist text back
        // as it was written.
        QTest::newRow("capital X") << "A X B" << "A (0) | X | B (1)" << QStringList{"A", "B"};
        // An x parts names only with blanks around it; the slash rows below hold the same rule.
        QTest::newRow("x inside a name") << "Maxx" << "Maxx (0)" << QStringList{"Maxx"};
        QTest::newRow("ft.") << "A ft. B" << "A (0) | ft. | B (1)" << QStringList{"A", "B"};
        QTest::newRow("feat") << "A feat B" << "A (0) | feat | B (1)" << QStringList{"A", "B"};
        QTest::newRow("FEAT.") << "A FEAT. B" << "A (0) | FEAT. | B (1)" << QStringList{"A", "B"};
        QTest::newRow("slash without blanks") << "A/B" << "A/B (0)" << QStringList{"A/B"};
        QTest::newRow("slash with blanks") << "A / B" << "A (0) | / | B (1)" << QStringList{"A", "B"};
        // The leading separator stays as a piece but takes no position, so B is still the first
        // name, 0.
        QTest::newRow("separator first") << ", B" << "|, | B (0)" << QStringList{"B"};
        QTest::newRow("blank") << "   " << "" << QStringList{};
        // No piece is a name here, yet names() must still give something to show: the text without
        // its outer blanks.
        QTest::newRow("only separators") << " & " << "| & |" << QStringList{"&"};
    }
    void splitting() {
        QFETCH(QString, artist);
        QFETCH(QString, pieces);
        QFETCH(QStringList, names);
        QCOMPARE(describe(ArtistNames::pieces(artist)), pieces);
        QCOMPARE(ArtistNames::names(trackBy(artist)), names);
    }

    void emptyArtistTextFallsBackToTheUser() {
        // Without a raw SoundCloud record the user is made of the (empty) artist text: nothing shows.
        QVERIFY(ArtistNames::pieces(ArtistNames::artistText(trackBy(QString()))).isEmpty());
    }

    void tapTargets() {
        TempHome home;
        // Set before any target is made, because the links expected below start with this host.
        SettingsStore::instance().setString(QString::fromLatin1(YandexMusicApi::kWebHostKey), "https://music.example");
        Track yandex = trackBy("Ария & Кипелов", TrackSource::yandex);
        yandex.artworkUrl = "avatars.example/%%";
        // The track has one artist id for two names; it belongs to the name at position 0.
        yandex.extra.insert("artistId", 42);
        auto first = ArtistNames::tapTarget(yandex, "Ария", 0);
        QCOMPARE(first.artistId, 42);
        QVERIFY(first.artist);
        QCOMPARE(first.artist->permalinkUrl, QStringLiteral("https://music.example/artist/42"));
        QCOMPARE(first.artist->avatarUrl, yandex.artworkUrl);
        QCOMPARE(first.artist->source, TrackSource::yandex);
        QVERIFY(!first.artist->verified);
        // The second artist opens by name alone.
        auto second = ArtistNames::tapTarget(yandex, "Кипелов", 1);
        QVERIFY(!second.artist);
        QCOMPARE(second.artistId, 0);
        // No integral id: the synthetic user's 0 and the web search for the name.
        yandex.extra.insert("artistId", "42");
        auto byName = ArtistNames::tapTarget(yandex, "Ария Б", 0);
        QCOMPARE(byName.artistId, 0);
        // The name is percent-encoded as UTF-8, so "А" becomes %D0%90, and a blank becomes %20
        // rather than a plus sign.
        QCOMPARE(byName.artist->permalinkUrl, QStringLiteral("https://music.example/search?text=%D0%90%D1%80%D0%B8%D1%8F%20%D0%91"));
    }

    void menuTargets() {
        const Track track = trackBy("A feat. B");
        const QStringList names = ArtistNames::names(track);
        // The parentheses keep the comma inside the braces from splitting the macro's arguments.
        QCOMPARE(names, (QStringList{"A", "B"}));
        auto first = ArtistNames::menuTarget(track, names, "artist_0");
        QVERIFY(first && first->artist);
        QCOMPARE(first->name, QStringLiteral("A"));
        // The first name stands for the track's own user and takes its id; the second, below, has
        // only a name and the id 0.
        QCOMPARE(first->artistId, track.user().id);
        auto second = ArtistNames::menuTarget(track, names, "artist_1");
        QVERIFY(second && !second->artist);
        QCOMPARE(second->name, QStringLiteral("B"));
        QCOMPARE(second->artistId, 0);
        // A suffix that is no number, or an index past the end (9 with two names), falls back to
        // the first name.
        QCOMPARE(ArtistNames::menuTarget(track, names, "artist_x")->name, QStringLiteral("A"));
        QCOMPARE(ArtistNames::menuTarget(track, names, "artist_9")->name, QStringLiteral("A"));
        // With no suffix and no names the action still gives a target, named by the track's empty
        // artist text. QString compares null and empty as equal, so this does not tell the two
        // apart.
        QCOMPARE(ArtistNames::menuTarget(trackBy(""), {}, "artist")->name, QString(""));
        // An action that is not about artists gives no value, so the caller can tell it from a
        // fallback.
        QVERIFY(!ArtistNames::menuTarget(track, names, "download"));
    }

    void counts_data() {
        // The rows wrap their numbers in qint64() because Qt Test requires the exact column type;
        // a plain int would be refused.
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("compact");
        QTest::addColumn<QString>("followersEn");
        QTest::addColumn<QString>("followersRu");
        QTest::newRow("0") << qint64(0) << "0" << "0 followers" << "0 подписчиков";
        // Followers are held at 0 from below. The compact text of this row is not compared, see
        // the condition in counts().
        QTest::newRow("negative") << qint64(-5) << "-5" << "0 followers" << "0 подписчиков";
        QTest::newRow("999") << qint64(999) << "999" << "999 followers" << "999 подписчиков";
        QTest::newRow("1000") << qint64(1000) << "1.0K" << "1.0K followers" << "1.0K подписчиков";
        QTest::newRow("1500") << qint64(1500) << "1.5K" << "1.5K followers" << "1.5K подписчиков";
        // 999999 / 1000 = 999.999, which rounds to 1000.0 at one decimal. The unit goes by the
        // count itself, still under a million, so it stays K.
        QTest::newRow("999999") << qint64(999999) << "1000.0K" << "1000.0K followers" << "1000.0K подписчиков";
        QTest::newRow("1234567") << qint64(1234567) << "1.2M" << "1.2M followers" << "1.2M подписчиков";
        QTest::newRow("1500000") << qint64(1500000) << "1.5M" << "1.5M followers" << "1.5M подписчиков";
    }
    void counts() {
        QFETCH(qint64, count);
        QFETCH(QString, compact);
        QFETCH(QString, followersEn);
        QFETCH(QString, followersRu);
        if (count >= 0) QCOMPARE(CountText::compact(count), compact);
        QCOMPARE(CountText::followers(count, true), followersEn);
        QCOMPARE(CountText::followers(count, false), followersRu);
        // An unknown count reads like zero. It does not depend on the row, so it is simply
        // repeated for each.
        QCOMPARE(CountText::followers(std::nullopt, true), QStringLiteral("0 followers"));
    }

    void playlistConverters() {
        auto spotify = UnifiedSearchPlaylist::fromSpotify(json("{\"id\":\"p1\",\"images\":[]}"));
        // An empty image list must leave the cover null, not merely empty.
        QVERIFY(spotify.coverUrl.isNull());
        QCOMPARE(spotify.subtitle, QStringLiteral("Spotify"));
        QCOMPARE(spotify.title, QStringLiteral("Playlist"));
        QCOMPARE(spotify.trackCount, 0);
        spotify = UnifiedSearchPlaylist::fromSpotify(json(
            "{\"id\":\"p1\",\"name\":\"Mix\",\"images\":[{\"url\":\"https://i/1\"}],\"owner\":{\"display_name\":\"Ann\"},\"tracks\":{\"total\":12.7}}"));
        QCOMPARE(spotify.coverUrl, QStringLiteral("https://i/1"));
        QCOMPARE(spotify.subtitle, QStringLiteral("Ann"));
        // The total of 12.7 is cut, not rounded, which would give 13.
        QCOMPARE(spotify.trackCount, 12);
        QCOMPARE(spotify.source, TrackSource::spotify);

        auto yandex = UnifiedSearchPlaylist::fromYandex(json("{\"kind\":3,\"uid\":77,\"cover\":{\"uri\":\"a/%%/b/%%\"},\"owner\":{\"name\":\"  \",\"login\":\"lg\"}}"));
        // Only the first "%%" is replaced by the size; the second stays as it came.
        QCOMPARE(yandex.coverUrl, QStringLiteral("https://a/400x400/b/%%"));
        // An owner name of blanks counts as missing, so the login is used.
        QCOMPARE(yandex.subtitle, QStringLiteral("lg"));
        QCOMPARE(yandex.title, QStringLiteral("Плейлист"));
        // Without a cover object the ogImage field supplies the address, with the same size filled
        // in.
        yandex = UnifiedSearchPlaylist::fromYandex(json("{\"ogImage\":\"og/%%\",\"title\":\"T\",\"trackCount\":5}"));
        QCOMPARE(yandex.coverUrl, QStringLiteral("https://og/400x400"));
        QCOMPARE(yandex.subtitle, QStringLiteral("Яндекс Музыка"));
        QCOMPARE(yandex.trackCount, 5);
        QVERIFY(UnifiedSearchPlaylist::fromYandex(json("{}")).coverUrl.isNull());

        SorvanePlaylist cloud;
        cloud.title = "Cloud";
        cloud.author.displayName = "  ";
        cloud.author.username = "kit";
        cloud.rawPreviewArtworks = {"https://x/1.jpg", "https://x/2.jpg"};
        auto sorvane = UnifiedSearchPlaylist::fromSorvane(cloud);
        // The blank display name is passed over for the user name, which gets an "@" in front.
        QCOMPARE(sorvane.subtitle, QStringLiteral("@kit"));
        // With several preview artworks, the first becomes the cover.
        QCOMPARE(sorvane.coverUrl, QStringLiteral("https://x/1.jpg"));
        QCOMPARE(sorvane.source, TrackSource::sorvane);
    }
};

// Starts a QCoreApplication without a GUI, so no display is needed. The moc include that follows
// is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(ArtistNamesTest)
#include "tst_artist_names.moc"
