// The library screen: the filter/search/sort of its track lists, the hide keys and download job ids of
// its playlist cards and the import summaries as tables; the controller's overlapping loads and
// sign-outs against scripted sources; the page itself over the real stores in a temporary home.
#include "quick_items.h"
#include "audio_fixtures.h"
#include "core/service_tree/service_tree.h"
#include "core/localization/locale_service.h"
#include "core/library_services/playlist_visibility_service.h"
#include "core/library_services/universal_playlist_import_service.h"
#include "core/storage/favorite_artists_manager.h"
#include "core/storage/favorites_manager.h"
#include "core/storage/local_library_manager.h"
#include "core/storage/offline_manager.h"
#include "fake_library_sources.h"
#include "navigation_service.h"
#include "shell_language.h"
#include "temp_home.h"
#include "ui/screens/library_screen/library_logic.h"
#include "ui/screens/library_screen/library_screen_controller.h"
#include "ui/screens/library_screen/library_track_model.h"

#include <QAbstractItemModelTester>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace sorvane;
using namespace sorvane::test;

// Lets the optional source filter be a column type for addColumn and QFETCH in shownOrder.
Q_DECLARE_METATYPE(std::optional<sorvane::TrackSource>)

namespace {

// Fills only what the list logic compares; the SoundCloud record stays null unless a test attaches
// one.
Track track(const QString& id, TrackSource source, const QString& title, const QString& artist) {
    Track t;
    t.id = id;
    t.source = source;
    t.title = title;
    t.artist = artist;
    return t;
}

// Text that does not parse to an object gives an empty object, not a failure, so a typing slip in
// a table shows up as missing fields.
QJsonObject json(const char* text) { return QJsonDocument::fromJson(text).object(); }

// Visible items only. Callers take value(0), which is null when nothing matches.
QList<QQuickItem*> findAll(QQuickItem* root, const char* name) {
    return sorvane::test::visibleItems(root, QString::fromLatin1(name));
}

// The rows the shown track list has now (rows it keeps for reuse are left out), by their titles.
QStringList shownTitles(QQuickItem* root) {
    // Walks the rows by index instead of searching for tiles. itemAtIndex() gives null for a row
    // that has no delegate at the moment, and such a row is skipped, so the result can be shorter
    // than the list's count.
    QStringList out;
    for (QQuickItem* list : findAll(root, "libraryTrackList")) {
        for (int row = 0; row < list->property("count").toInt(); ++row) {
            QQuickItem* tile = nullptr;
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, tile), Q_ARG(int, row));
            if (QQuickItem* title = tile ? findAll(tile, "tileTitle").value(0) : nullptr) out << title->property("text").toString();
        }
    }
    return out;
}

// The stores are singletons and would carry data from one test to the next. Tests with a TempHome
// call this again after creating it, so that the stores start over with that home in place.
void resetStores() {
    FavoritesManager::resetInstance();
    OfflineManager::resetInstance();
    LocalLibraryManager::resetInstance();
    FavoriteArtistsManager::resetInstance();
    PlaylistVisibilityService::resetInstance();
    UniversalPlaylistImportService::resetInstance();
}

}  // namespace

class LibraryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function and each table row. The expected texts are mostly Russian, so
    // the language is set again here in case a test switched it.
    void init() {
        ShellLanguage::instance().setOverride(QStringLiteral("ru"));
        resetStores();
    }
    // The factory is static and the tests' lambdas capture a pointer to their own fake. Clearing
    // it keeps a later controller from being handed a fake that is already gone.
    void cleanup() { LibraryScreenController::setSourcesFactory({}); }

    // ---- list logic

    void shownOrder_data() {
        // Tells which way the store is ordered. The same sort "newest" therefore keeps the rows
        // when this is true (likes) and reverses them when it is false (downloads).
        QTest::addColumn<bool>("newestFirstInStore");
        QTest::addColumn<std::optional<TrackSource>>("filter");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("sort");
        QTest::addColumn<QList<int>>("expected");
        // Store rows: 0 "beta" by Zed (SoundCloud), 1 "alpha" by amy (Spotify), 2 "Gamma" by Bob
        // (Spotify), 3 "ant" uploaded by "Zoe" with the artist text "Echo" (SoundCloud record).
        QTest::newRow("likes newest keeps the store") << true << std::optional<TrackSource>() << "" << "newest" << QList<int>{0, 1, 2, 3};
        QTest::newRow("likes oldest reverses") << true << std::optional<TrackSource>() << "" << "oldest" << QList<int>{3, 2, 1, 0};
        QTest::newRow("downloads newest reverses") << false << std::optional<TrackSource>() << "" << "newest" << QList<int>{3, 2, 1, 0};
        QTest::newRow("downloads oldest keeps the store") << false << std::optional<TrackSource>() << "" << "oldest" << QList<int>{0, 1, 2, 3};
        // Ignoring case gives alpha, ant, beta, Gamma, that is rows 1, 3, 0, 2. A plain comparison
        // would put "Gamma" first, since capitals sort before small letters.
        QTest::newRow("title ignores case") << true << std::optional<TrackSource>() << "" << "title" << QList<int>{1, 3, 0, 2};
        // The order is amy, Bob, Zed, Zoe. Row 3 counts as "Zoe", its uploader; by its artist text
        // "Echo" it would stand before Zed and the result would be 1, 2, 3, 0.
        QTest::newRow("artist sorts by uploader") << true << std::optional<TrackSource>() << "" << "artist" << QList<int>{1, 2, 0, 3};
        QTest::newRow("filter by source") << true << std::optional<TrackSource>(TrackSource::spotify) << "" << "newest" << QList<int>{1, 2};
        // The query is trimmed and matched without regard to case: " ZOE " finds the uploader
        // "Zoe".
        QTest::newRow("query finds the uploader") << true << std::optional<TrackSource>() << " ZOE " << "newest" << QList<int>{3};
        QTest::newRow("query finds the artist text") << true << std::optional<TrackSource>() << "echo" << "newest" << QList<int>{3};
        // The source leaves rows 0 and 3, both "beta" and "ant" contain an "a", and the title
        // order then puts "ant" first.
        QTest::newRow("filter and query together") << true << std::optional<TrackSource>(TrackSource::soundCloud) << "a" << "title" << QList<int>{3, 0};
        QTest::newRow("blank query filters nothing") << true << std::optional<TrackSource>() << "   " << "newest" << QList<int>{0, 1, 2, 3};
        QTest::newRow("source without tracks") << true << std::optional<TrackSource>(TrackSource::hitmo) << "" << "newest" << QList<int>{};
    }
    void shownOrder() {
        QFETCH(bool, newestFirstInStore);
        QFETCH(std::optional<TrackSource>, filter);
        QFETCH(QString, query);
        QFETCH(QString, sort);
        QFETCH(QList<int>, expected);
        Track uploaded = track("sc:4", TrackSource::soundCloud, "ant", "Echo");
        // The uploader's name lives in the attached SoundCloud record and the artist text in the
        // track itself. Giving them different values shows which of the two a sort or a query
        // used.
        auto raw = std::make_shared<SoundCloudTrack>();
        raw->user.username = QStringLiteral("Zoe");
        uploaded.soundCloudTrack = raw;
        const TrackList tracks{track("sc:1", TrackSource::soundCloud, "beta", "Zed"),
                               track("sp:2", TrackSource::spotify, "alpha", "amy"),
                               track("sp:3", TrackSource::spotify, "Gamma", "Bob"), uploaded};
        // The expected lists hold positions in this key list, which has one entry per track in
        // store order.
        QList<library::TrackKeys> keys;
        for (const Track& t : tracks) keys << library::keysOf(t);
        QCOMPARE(library::shownOrder(keys, filter, library::normalizedQuery(query), sort, newestFirstInStore), expected);
    }

    // Typing narrows or widens the shown rows in place: with few runs of leaving and coming rows the rows
    // that stay keep their model index (and so their delegate); many scattered runs rewrite the rows
    // where they stand; a new order or new tracks reset.
    void modelChangesRowsInRuns() {
        LibraryTrackModel model(LibraryTrackModel::Kind::likes);
        // Checks the model's signals and indexes on every change and fails the test when they
        // contradict each other, for instance when rows are announced but not removed.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QStringList titles{"red one", "blue two", "red three", "green four", "red five", "blue six", "blue seven", "red eight"};
        TrackList tracks;
        for (int i = 0; i < titles.size(); ++i) tracks << track(QStringLiteral("sc:%1").arg(i), TrackSource::soundCloud, titles[i], "Band");
        model.setTracks(tracks);
        const auto shown = [&] {
            QStringList out;
            for (int row = 0; row < model.rowCount(); ++row) out << model.data(model.index(row), LibraryTrackModel::IdRole).toString();
            return out;
        };
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy counted(&model, &LibraryTrackModel::countChanged);
        // Points at "red three". A persistent index follows its row through insertions and
        // removals but is lost in a reset, so it proves that the row itself stayed.
        const QPersistentModelIndex three = model.index(2);

        // Rows 1, 3 and 5 to 6 leave, which makes three runs, and "red three" moves up from row 2
        // to row 1.
        model.setView(std::nullopt, QStringLiteral("red"), QStringLiteral("newest"));
        QCOMPARE(shown(), (QStringList{"sc:0", "sc:2", "sc:4", "sc:7"}));
        QCOMPARE(resets.count(), 0);
        QCOMPARE(removed.count(), 3);  // {1}, {3}, {5, 6}
        QCOMPARE(inserted.count(), 0);
        QVERIFY(three.isValid());
        QCOMPARE(three.row(), 1);
        // One change of the count from 8 to 4, not one for each of the three runs.
        QCOMPARE(counted.count(), 1);

        // "re" matches the four "red" titles and also "green four". That row returns behind "red
        // three", whose own row therefore stays 1.
        model.setView(std::nullopt, QStringLiteral("re"), QStringLiteral("newest"));  // "green" comes back
        QCOMPARE(shown(), (QStringList{"sc:0", "sc:2", "sc:3", "sc:4", "sc:7"}));
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(three.row(), 1);

        model.setView(std::nullopt, QString(), QStringLiteral("newest"));
        QCOMPARE(model.rowCount(), 8);
        // The spies are never cleared, so the numbers add up: one insertion from the step before
        // and two runs now.
        QCOMPARE(inserted.count(), 3);  // {1}, {5, 6}
        QCOMPARE(three.row(), 2);
        model.setView(std::nullopt, QStringLiteral("nothing like it"), QStringLiteral("newest"));
        QCOMPARE(model.rowCount(), 0);
        // Three runs from the first query plus a single run that takes all eight rows away.
        QCOMPARE(removed.count(), 4);
        model.setView(std::nullopt, QString(), QStringLiteral("newest"));
        QCOMPARE(shown().size(), 8);
        QCOMPARE(resets.count(), 0);

        // Scattered leaving rows (every other one of 40) are rewritten where they stand instead.
        TrackList many;
        // The even rows stay and the odd ones leave, so the 20 leaving rows form 20 separate runs,
        // the worst case for removing run by run.
        for (int i = 0; i < 40; ++i)
            many << track(QStringLiteral("sc:m%1").arg(i), TrackSource::soundCloud, i % 2 ? "odd" : "even", "Band");
        LibraryTrackModel scattered(LibraryTrackModel::Kind::likes);
        QAbstractItemModelTester scatteredTester(&scattered, QAbstractItemModelTester::FailureReportingMode::QtTest);
        scattered.setTracks(many);
        QSignalSpy scatteredResets(&scattered, &QAbstractItemModel::modelReset);
        QSignalSpy scatteredRemoved(&scattered, &QAbstractItemModel::rowsRemoved);
        QSignalSpy rewritten(&scattered, &QAbstractItemModel::dataChanged);
        // Expected are one dataChanged for the rows that stay in place and one removal that
        // shortens the list from 40 to 20.
        scattered.setView(std::nullopt, QStringLiteral("even"), QStringLiteral("newest"));
        QCOMPARE(scattered.rowCount(), 20);
        // After rewriting, row r shows track 2r: row 3 holds "sc:m6".
        for (int row = 0; row < 20; ++row)
            QCOMPARE(scattered.data(scattered.index(row), LibraryTrackModel::IdRole).toString(), QStringLiteral("sc:m%1").arg(2 * row));
        QCOMPARE(scatteredResets.count(), 0);
        QCOMPARE(scatteredRemoved.count(), 1);  // the end only
        QCOMPARE(rewritten.count(), 1);
        // The way back from 20 to 40 rows must do without a reset as well.
        scattered.setView(std::nullopt, QString(), QStringLiteral("newest"));
        QCOMPARE(scattered.rowCount(), 40);
        QCOMPARE(scattered.data(scattered.index(39), LibraryTrackModel::IdRole).toString(), QStringLiteral("sc:m39"));
        QCOMPARE(scatteredResets.count(), 0);

        // A changed sort order cannot be expressed as rows leaving or coming, so this is the first
        // reset the spy sees.
        model.setView(std::nullopt, QString(), QStringLiteral("title"));
        QCOMPARE(resets.count(), 1);
        QCOMPARE(shown().first(), QStringLiteral("sc:6"));  // "blue seven"
        // New tracks reset the model even though these three were in the old list too.
        model.setTracks(tracks.mid(0, 3));
        QCOMPARE(resets.count(), 2);
        QCOMPARE(model.rowCount(), 3);
    }

    void keysAndJobIds_data() {
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("key");
        // The surrounding spaces are trimmed before the prefix is looked for, so "  null_42 "
        // becomes "42".
        QTest::newRow("null_ prefix dropped") << int(TrackSource::yandex) << "  null_42 " << "x" << "yandex:42";
        QTest::newRow("numeric id") << int(TrackSource::soundCloud) << "77" << "Mix" << "soundCloud:77";
        // Ids that name no playlist. The key then falls back to the title, trimmed and in lower
        // case: "  My Mix " gives "spotify:title:my mix". Without this, all playlists lacking an
        // id would share one key and be hidden together.
        for (const char* placeholder : {"null", "null_null", "_", "null_", ""})
            QTest::newRow(qPrintable(QStringLiteral("placeholder '%1'").arg(placeholder)))
                << int(TrackSource::spotify) << placeholder << "  My Mix " << "spotify:title:my mix";
    }
    void keysAndJobIds() {
        QFETCH(int, source);
        QFETCH(QString, id);
        QFETCH(QString, title);
        QFETCH(QString, key);
        QCOMPARE(PlaylistVisibilityService::makeKey(TrackSource(source), id, title), key);
    }

    void yandexPlaylists_data() {
        QTest::addColumn<QString>("playlist");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("jobId");
        QTest::addColumn<QString>("cover");
        QTest::addColumn<bool>("tappable");
        QTest::newRow("owner uid and kind") << "{\"kind\":3,\"owner\":{\"uid\":42},\"cover\":{\"uri\":\"avatars.yandex.net/a/%%\"}}"
                                            << "42_3" << "ym_42_3" << "https://avatars.yandex.net/a/400x400" << true;
        // Without an owner the playlist's own uid is used, and it may be text as well as a number.
        QTest::newRow("playlist's own uid") << "{\"kind\":3,\"uid\":\"7\"}" << "7_3" << "ym_7_3" << "" << true;
        // The two ids treat a missing uid differently: the card's id leaves it out ("3"), the job
        // id writes "null" in its place ("ym_null_3").
        QTest::newRow("kind without uid") << "{\"kind\":3}" << "3" << "ym_null_3" << "" << true;
        // Without a kind the uuid becomes the card's id, the job id ends after the underscore, and
        // the card cannot be opened.
        QTest::newRow("uuid without kind") << "{\"playlistUuid\":\"abc\"}" << "abc" << "ym_null_" << "" << false;
        QTest::newRow("cover with a scheme kept") << "{\"kind\":1,\"owner\":{\"uid\":1},\"cover\":{\"uri\":\"https://x.test/%%\"}}"
                                                  << "1_1" << "ym_1_1" << "https://x.test/400x400" << true;
        // The cover is left empty, but the playlist itself is still listed and can be opened.
        QTest::newRow("cover of another scheme never loaded") << "{\"kind\":1,\"owner\":{\"uid\":1},\"cover\":{\"uri\":\"file:///etc/passwd\"}}"
                                                              << "1_1" << "ym_1_1" << "" << true;
    }
    void yandexPlaylists() {
        QFETCH(QString, playlist);
        QFETCH(QString, id);
        QFETCH(QString, jobId);
        QFETCH(QString, cover);
        QFETCH(bool, tappable);
        const QJsonObject p = json(playlist.toUtf8());
        QCOMPARE(library::yandexPlaylistId(p), id);
        QCOMPARE(library::yandexJobId(p), jobId);
        library::PlaylistSources sources;
        sources.yandex = {p};
        const auto entries = library::playlistEntries(sources);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].coverUrl, cover);
        QCOMPARE(entries[0].tappable, tappable);
        // None of the rows has a title, so the fallback title is passed here. With a real id the
        // title does not enter the key, as the "soundCloud:77" row of keysAndJobIds shows.
        QCOMPARE(entries[0].key, PlaylistVisibilityService::makeKey(TrackSource::yandex, id, QStringLiteral("Плейлист")));
        QCOMPARE(entries[0].jobId, jobId);
    }

    // Card texts and job ids of the other groups; the job id never follows the language.
    void otherCards() {
        library::PlaylistSources s;
        // A total written as text still counts, so "25" reads as 25. The second playlist has no id
        // and keeps its total under "items"; "many" is no number and reads as 0.
        s.spotify = {json("{\"id\":\"p1\",\"name\":\"Run\",\"tracks\":{\"total\":\"25\"},\"images\":[{\"url\":\"https://i.test/1\"}]}"),
                     json("{\"name\":\"Odd\",\"items\":{\"total\":\"many\"}}")};
        SoundCloudPlaylist sc;
        sc.id = 77;
        sc.title = QStringLiteral("Waves");
        sc.trackCount = 4;
        sc.artworkUrl = QStringLiteral("/home/user/cover.jpg");
        s.soundCloud = {sc};
        UniversalImportedPlaylist imported;
        imported.id = QStringLiteral("imp_yt_1");
        imported.title = QStringLiteral("Mix");
        imported.source = TrackSource::youtube;
        imported.tracks = {track("youtube:a", TrackSource::youtube, "a", "b")};
        s.imports = {imported};
        // The same sources are turned into cards once in each language. Only the job ids are
        // compared between the two lists, because a download must be found again after the
        // language is changed.
        ShellLanguage::instance().setOverride(QStringLiteral("en"));
        const auto english = library::playlistEntries(s);
        ShellLanguage::instance().setOverride(QStringLiteral("ru"));
        const auto russian = library::playlistEntries(s);
        QCOMPARE(english.size(), 4);
        QCOMPARE(english[0].jobId, QStringLiteral("imp_yt_1"));  // link imports come first
        QCOMPARE(english[1].subtitle, QStringLiteral("25 треков"));
        QCOMPARE(english[1].jobId, QStringLiteral("sp_p1"));
        // Index 2 is the Spotify playlist without an id: its card cannot be opened and its key is
        // made from the title.
        QCOMPARE(english[2].subtitle, QStringLiteral("0 треков"));
        QVERIFY(!english[2].tappable);
        QCOMPARE(english[2].key, QStringLiteral("spotify:title:odd"));
        QCOMPARE(english[3].jobId, QStringLiteral("sc_77"));
        QCOMPARE(english[3].coverUrl, QString());  // a path from outside data is not opened
        for (int i = 0; i < english.size(); ++i) QCOMPARE(english[i].jobId, russian[i].jobId);
    }

    // YouTube cards follow the link imports: a count when there is one, else the author, "Импортирован"
    // or "YouTube"; the hidden-playlists dialog names the service alone.
    void youTubeCards() {
        // Three playlists, one for each kind of subtitle, and a Spotify playlist to show which
        // group comes next.
        library::PlaylistSources s;
        YouTubePlaylistItem counted;
        counted.id = QStringLiteral("PL1");
        counted.title = QStringLiteral("Road");
        // Both a count and an author are set, and the count must win: "12 треков", not "Me".
        counted.itemCount = 12;
        counted.author = QStringLiteral("Me");
        counted.thumbnailUrl = QStringLiteral("https://i.test/yt.jpg");
        YouTubePlaylistItem imported;
        imported.id = QStringLiteral("PL2");
        imported.title = QStringLiteral("Found");
        imported.isImported = true;
        YouTubePlaylistItem plain;
        // Has neither title, count nor author, so title and subtitle both fall back to fixed
        // texts, and the file address must not become a cover.
        plain.id = QStringLiteral("PL3");
        plain.thumbnailUrl = QStringLiteral("file:///etc/passwd");
        s.youTube = {counted, imported, plain};
        s.spotify = {json("{\"id\":\"p1\",\"name\":\"Run\"}")};
        const auto entries = library::playlistEntries(s);
        QCOMPARE(entries.size(), 4);
        QCOMPARE(entries[0].subtitle, QStringLiteral("12 треков"));
        QCOMPARE(entries[0].coverUrl, QStringLiteral("https://i.test/yt.jpg"));
        QCOMPARE(entries[0].jobId, QStringLiteral("yt_PL1"));
        QCOMPARE(entries[0].key, PlaylistVisibilityService::makeKey(TrackSource::youtube, QStringLiteral("PL1"), QStringLiteral("Road")));
        QCOMPARE(entries[1].subtitle, QStringLiteral("Импортирован"));
        QCOMPARE(entries[2].subtitle, QStringLiteral("YouTube"));
        QCOMPARE(entries[2].title, QStringLiteral("Плейлист YouTube"));
        QCOMPARE(entries[2].coverUrl, QString());
        QCOMPARE(entries[3].group, library::PlaylistGroup::spotify);
        // The dialog orders the groups differently from the cards: its last row is the last
        // YouTube playlist, although the Spotify card follows YouTube on the page.
        const auto rows = library::hiddenRows(s, false);
        QCOMPARE(rows.last().subtitle, QStringLiteral("YouTube"));
        QCOMPARE(rows.last().key, entries[2].key);
    }

    void importSummary_data() {
        QTest::addColumn<int>("added");
        QTest::addColumn<int>("present");
        QTest::addColumn<int>("failed");
        QTest::addColumn<bool>("single");
        QTest::addColumn<QString>("text");
        // The full sentence needs both a single picked file and that file being known already. The
        // last row has the same counts without the single pick and gets the short form "уже было:
        // 1".
        QTest::newRow("single already present") << 0 << 1 << 0 << true << "Этот трек уже добавлен в библиотеку";
        QTest::newRow("one new, one present") << 1 << 1 << 0 << false << "добавлено: 1 • уже было: 1";
        // New tracks alone get a sentence of their own. As soon as another count is above zero the
        // text becomes a list of parts joined by a bullet, with the zero parts left out.
        QTest::newRow("three new") << 3 << 0 << 0 << false << "Добавлено треков: 3";
        QTest::newRow("two new, one unreadable") << 2 << 0 << 1 << false << "добавлено: 2 • не удалось: 1";
        QTest::newRow("folder of known files") << 0 << 4 << 0 << false << "уже было: 4";
        QTest::newRow("missing folder") << 0 << 0 << 1 << false << "не удалось: 1";
        // All counts zero means that nothing was even tried, which is told apart from a failure.
        QTest::newRow("nothing found") << 0 << 0 << 0 << false << "Не найдено поддерживаемых аудиофайлов";
        QTest::newRow("single present but picked with others") << 0 << 1 << 0 << false << "уже было: 1";
    }
    void importSummary() {
        QFETCH(int, added);
        QFETCH(int, present);
        QFETCH(int, failed);
        QFETCH(bool, single);
        QFETCH(QString, text);
        QCOMPARE(library::importSummaryText({added, present, failed, false}, single), text);
    }

    // ---- the controller's loads

    // Two loads that overlap: the flag stays up until the last of them has ended, whichever it is.
    void overlappingLoads_data() {
        // Which of the two held loads gets its answer first, as the gate number given to
        // release().
        QTest::addColumn<int>("firstToEnd");
        QTest::newRow("first ends first") << 0;
        QTest::newRow("second ends first") << 1;
    }
    void overlappingLoads() {
        QFETCH(int, firstToEnd);
        // Declared first and so destroyed last, after the controller that works over the stores in
        // it.
        TempHome home;
        resetStores();
        // Not deleted here: the controller takes its sources as a child, which is why
        // loadAfterTheScreenWentAway has to detach the fake to keep it.
        auto* fake = new FakeLibrarySources;
        // The sign-in and the hold must be set before the controller exists, because its
        // constructor already starts a load.
        fake->state.spotify = true;
        fake->holdSpotify = true;
        LibraryScreenController::setSourcesFactory([fake] { return fake; });
        LibraryScreenController ctl;  // its first load starts at once
        QVERIFY(ctl.isLoading());
        ctl.refresh();  // a Refresh during the load
        // The second load starts beside the first instead of replacing it, so there are now gates
        // 0 and 1.
        QCOMPARE(ctl.loadsInFlight(), 2);
        QCOMPARE(fake->spotifyLoads, 2);
        QCOMPARE(fake->cloudLoads, 2);
        // Created when both loads are already running, so the one signal expected at the end is
        // the flag going down.
        QSignalSpy loading(&ctl, &LibraryScreenController::loadingChanged);
        fake->release(firstToEnd);
        // Gives the released load time to finish. The flag must survive that, since the other load
        // is still waiting at its gate.
        QTest::qWait(10);
        QVERIFY(ctl.isLoading());
        // Opens the remaining gate: 1 - 0 is 1 and 1 - 1 is 0.
        fake->release(1 - firstToEnd);
        QTRY_VERIFY(!ctl.isLoading());
        QCOMPARE(loading.count(), 1);
    }

    // A sign-in change reloads once; a notification that changes no sign-in never does; a sign-out
    // drops that service's playlists of the last load.
    void signInChangesAndSignOut() {
        TempHome home;
        resetStores();
        auto* fake = new FakeLibrarySources;
        fake->spotifyPlaylists = {json("{\"id\":\"p1\",\"name\":\"Run\"}")};
        fake->spotifyLikes = {track("sp:9", TrackSource::spotify, "Liked", "X")};
        LibraryScreenController::setSourcesFactory([fake] { return fake; });
        LibraryScreenController ctl;
        QTRY_VERIFY(!ctl.isLoading());
        // Nobody is signed in yet, so the first load skips Spotify; the cloud playlists are loaded
        // all the same.
        QCOMPARE(fake->spotifyLoads, 0);
        fake->setSignIns(fake->state);  // a profile refresh: nothing changed
        QCOMPARE(fake->cloudLoads, 1);

        // The third flag is Spotify.
        fake->setSignIns({false, false, true, false});
        QTRY_COMPARE(ctl.spotifyPlaylists().size(), 1);
        QCOMPARE(fake->spotifyLoads, 1);
        QTRY_VERIFY(!ctl.isLoading());
        // A finished load also merges the service's likes into the favourites store.
        QVERIFY(FavoritesManager::instance().isLiked(QStringLiteral("sp:9")));
        QCOMPARE(ctl.tabs()[1].toMap().value("count").toString(), QStringLiteral("1"));

        fake->setSignIns({false, false, false, false});
        // Checked without waiting: the playlists must go while the sign-out is being notified, not
        // when the following reload ends.
        QCOMPARE(ctl.spotifyPlaylists().size(), 0);
        QCOMPARE(ctl.playlistCards().size(), 0);
        QCOMPARE(fake->spotifyLoads, 1);  // the reload skips Spotify
        // One load at the start, one for the sign-in and one for the sign-out; the notification
        // without a change added none.
        QCOMPARE(fake->cloudLoads, 3);
        // Likes merged earlier stay: the library never removes likes.
        QVERIFY(FavoritesManager::instance().isLiked(QStringLiteral("sp:9")));
    }

    // A load that ends after the screen has gone stores nothing and merges nothing.
    void loadAfterTheScreenWentAway() {
        TempHome home;
        resetStores();
        auto* fake = new FakeLibrarySources;
        fake->state.spotify = true;
        // Keeps the first load waiting at gate 0, so that the controller can be destroyed in the
        // middle of it.
        fake->holdSpotify = true;
        fake->spotifyLikes = {track("sp:1", TrackSource::spotify, "Late", "X")};
        LibraryScreenController::setSourcesFactory([fake] { return fake; });
        auto ctl = std::make_unique<LibraryScreenController>();
        // The sources live as long as the screen; a late answer finds neither.
        fake->setParent(nullptr);
        // Detached just above, the fake survives the controller. Otherwise its gate would be gone
        // and there would be no late answer to test.
        ctl.reset();
        fake->release(0);
        // The resumed load needs a turn of the event loop; without the wait the check below could
        // pass before anything had run.
        QTest::qWait(20);
        QVERIFY(!FavoritesManager::instance().isLiked(QStringLiteral("sp:1")));
        // Without a parent the fake belongs to the test again.
        delete fake;
    }

    // Hiding from a card drops it; the hidden dialog's switch and "show all" bring it back; the
    // playlists tab count leaves hidden playlists out and ignores the query.
    void hideAndShowPlaylists() {
        TempHome home;
        resetStores();
        auto* fake = new FakeLibrarySources;
        fake->state.spotify = true;
        fake->spotifyPlaylists = {json("{\"id\":\"p1\",\"name\":\"Run\"}"), json("{\"id\":\"p2\",\"name\":\"Chill\"}")};
        LibraryScreenController::setSourcesFactory([fake] { return fake; });
        LibraryScreenController ctl;
        QTRY_COMPARE(ctl.playlistCards().size(), 2);
        // "chi" leaves only "Chill" among the cards, while the number on the tab stays 2.
        ctl.setSearchText(QStringLiteral("chi"));
        QCOMPARE(ctl.playlistCards().size(), 1);
        QCOMPARE(ctl.tabs()[1].toMap().value("count").toString(), QStringLiteral("2"));
        ctl.setSearchText(QString());
        // The query is empty again, so card 0 is "Run".
        ctl.hidePlaylist(0);
        QCOMPARE(ctl.playlistCards().size(), 1);
        QCOMPARE(ctl.hiddenCount(), 1);
        QCOMPARE(ctl.tabs()[1].toMap().value("count").toString(), QStringLiteral("1"));
        // The dialog's rows hold the visible playlists as well as the hidden ones, each with a
        // "hidden" flag, so two rows remain after one was hidden.
        const QVariantList rows = ctl.hiddenRows();
        QCOMPARE(rows.size(), 2);
        QVERIFY(rows[0].toMap().value("hidden").toBool());
        // The switch works by the playlist's key, not by its position, so it finds the right one
        // however the cards are arranged.
        ctl.toggleHidden(rows[0].toMap().value("key").toString());
        QCOMPARE(ctl.playlistCards().size(), 2);
        ctl.hidePlaylist(1);
        ctl.unhideAll();
        QCOMPARE(ctl.hiddenCount(), 0);
        QCOMPARE(ctl.playlistCards().size(), 2);
    }

    // ---- the page

    // The tabs offscreen over the real stores: an imported folder is listed and found by typing,
    // likes show on their tab, a removed artist asks first.
    void tabsOverRealStores() {
        TempHome home;
        resetStores();
        const QString folder = home.file(QStringLiteral("Music"));
        // Three tagged files, "Song 0" to "Song 2". Only the last is by "Lumen", so that typing
        // "lum" later leaves exactly one row.
        for (int i = 0; i < 3; ++i)
            QVERIFY(writeTaggedWav(folder + QStringLiteral("/t%1.wav").arg(i), {8000, 1, 0.2, 440.0 + i},
                                   {QStringLiteral("Song %1").arg(i), i == 2 ? QStringLiteral("Lumen") : QStringLiteral("Nox"), {}, {}, 0, 0}));
        // "Second" comes last in this list and is expected as the top row of the likes tab below.
        FavoritesManager::instance().syncWithUnifiedTracks(
            {track("sp:1", TrackSource::spotify, "First", "A"), track("sc:2", TrackSource::soundCloud, "Second", "B")});
        SoundCloudUser artist(5, QStringLiteral("Nova"), QString(), QString(), TrackSource::yandex);
        // One follower is the case that shows the count line keeping its plural form.
        artist.followersCount = 1;
        // The artist store was just reset, so this toggle adds the artist.
        FavoriteArtistsManager::instance().toggleFavorite(artist);
        auto* fake = new FakeLibrarySources;
        LibraryScreenController::setSourcesFactory([fake] { return fake; });

        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.resize(1100, 760);
        QQmlComponent component(view.engine());
        component.setData("import QtQuick\nimport Sorvane\nLibraryScreen { width: 1100; height: 760 }", QUrl("qrc:/tests/Library.qml"));
        // Created by hand and not through the view, so that a QML error can be printed. The
        // pointer is declared after the view and is destroyed before it, while the engine still
        // exists.
        std::unique_ptr<QQuickItem> screen(qobject_cast<QQuickItem*>(component.create()));
        QVERIFY2(screen, qPrintable(component.errorString()));
        // Makes the screen visible in the window only; ownership stays with the pointer above.
        screen->setParentItem(view.contentItem());
        view.show();
        // The checks that follow count visible tiles, which need a window that is really shown.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto* ctl = screen->property("controller").value<LibraryScreenController*>();
        QVERIFY(ctl);

        // Likes, newest first.
        QTRY_COMPARE(findAll(screen.get(), "trackTile").size(), 2);
        QCOMPARE(findAll(screen.get(), "tileTitle").value(0)->property("text").toString(), QStringLiteral("Second"));

        // Local files: empty, then an imported folder with its summary.
        ctl->setSelectedTab(3);
        QTRY_COMPARE(findAll(screen.get(), "emptyTitle").value(0)->property("text").toString(),
                     QStringLiteral("В библиотеке пока нет своих файлов"));
        // Watches before the import starts, so that its summary cannot be missed.
        QSignalSpy snack(ctl, &LibraryScreenController::snackBar);
        ctl->importFolder(folder);
        QTRY_COMPARE(snack.count(), 1);
        QCOMPARE(snack[0][0].toString(), QStringLiteral("Добавлено треков: 3"));
        QTRY_COMPARE(findAll(screen.get(), "trackTile").size(), 3);
        QCOMPARE(ctl->tabs()[3].toMap().value("count").toString(), QStringLiteral("3"));
        QCOMPARE(findAll(screen.get(), "libraryCountText").value(0)->property("text").toString(), QStringLiteral("3 треков"));

        // Typing filters at once; the text stays across tabs.
        QQuickItem* search = findAll(screen.get(), "librarySearch").value(0);
        // Setting the field's text stands in for typing.
        search->setProperty("text", QStringLiteral("lum"));
        QTRY_COMPARE(shownTitles(screen.get()), QStringList{QStringLiteral("Song 2")});
        QVERIFY(!findAll(screen.get(), "clearSearchButton").isEmpty());
        search->setProperty("text", QStringLiteral("nothing like it"));
        QTRY_COMPARE(findAll(screen.get(), "emptyAddFolder").size(), 1);  // the empty state keeps its buttons
        // The query is still "nothing like it", so the likes tab shows its empty state although
        // two likes are stored. That proves the text was carried over from the other tab.
        ctl->setSelectedTab(0);
        QTRY_COMPARE(findAll(screen.get(), "emptyTitle").value(0)->property("text").toString(),
                     QStringLiteral("У вас пока нет лайкнутых треков"));
        search->setProperty("text", QString());

        // Artists: the count line without a singular, and removal asks first.
        ctl->setSelectedTab(4);
        QTRY_COMPARE(findAll(screen.get(), "libraryArtistCell").size(), 1);
        QCOMPARE(findAll(screen.get(), "artistFollowers").value(0)->property("text").toString(), QStringLiteral("1 подписчиков"));
        // Emits the cell's own signal, as its remove button would. The count checked next must
        // still be 1, because so far the page has only asked.
        QMetaObject::invokeMethod(findAll(screen.get(), "libraryArtistCell").value(0), "removeRequested");
        QCOMPARE(FavoriteArtistsManager::instance().count(), 1);
        QObject* confirm = screen->findChild<QObject*>(QStringLiteral("confirmArtistDialog"));
        QVERIFY(confirm);
        QTRY_VERIFY(confirm->property("opened").toBool());
        QMetaObject::invokeMethod(confirm, "close");
        QCOMPARE(FavoriteArtistsManager::instance().count(), 1);  // dismissed: nothing removed
        // Asks a second time, since the first question was dismissed; only the dialog's
        // "confirmed" signal then removes the artist.
        QMetaObject::invokeMethod(findAll(screen.get(), "libraryArtistCell").value(0), "removeRequested");
        QMetaObject::invokeMethod(confirm, "confirmed");
        QTRY_COMPARE(FavoriteArtistsManager::instance().count(), 0);
        QTRY_COMPARE(findAll(screen.get(), "emptyTitle").value(0)->property("text").toString(),
                     QStringLiteral("Нет избранных исполнителей"));

        // Playlists, nothing signed in: create, import, visibility, refresh and both sign-in pills.
        ctl->setSelectedTab(1);
        // Each pill is waited for by itself, because the tab's content may take a moment to appear
        // after the switch.
        for (const char* pill : {"createPlaylistPill", "importPlaylistPill", "visibilityPill", "refreshPlaylistsPill",
                                 "youTubeSignInPill", "yandexSignInPill"})
            QTRY_COMPARE(findAll(screen.get(), pill).size(), 1);
        QCOMPARE(findAll(screen.get(), "visibilityPill").value(0)->property("label").toString(), QStringLiteral("Настроить видимость"));
        QCOMPARE(findAll(screen.get(), "libraryChip").size(), 1);
        QCOMPARE(findAll(screen.get(), "emptyTitle").value(0)->property("text").toString(), QStringLiteral("У вас пока нет плейлистов"));
    }
};

QTEST_MAIN(LibraryTest)
#include "tst_library.moc"
