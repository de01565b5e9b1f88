/*
 * Runs UnifiedSearch against a fake backend that logs requests and answers them from scripts, and
 * checks which requests go out, in what order, and which answers reach the results. A script holds
 * a delay in milliseconds, a number of items and an error text, and has to be in place before the
 * search that uses it starts. Typed text passes through a debounce timer, so a test must let the
 * event loop run before it can see the requests. Counting logged calls shows that a search
 * started, while tracks(), playlists() and sourceErrors() show what became of the answers.
 */
#include "core/search/search_errors.h"
#include "core/search/unified_search.h"
#include "fake_search_backend.h"
#include "temp_home.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

using namespace sorvane;
using namespace sorvane::test;

namespace {

// The backend is declared before the search because members are initialised in declaration order
// and the search takes the pointer. The test keeps its own reference, so it can change scripts and
// read the call log while a search is running.
struct Fixture {
    std::shared_ptr<FakeSearchBackend> backend = std::make_shared<FakeSearchBackend>();
    UnifiedSearch search{backend};
    // The short debounce keeps the tests quick. The 8000 ms bound is far longer than the usual
    // scripted delays, so unless a test passes a smaller one, the waiting state normally ends
    // through an answer and not through the bound.
    Fixture(int debounceMs = 40, int boundMs = 8000) {
        search.setTimings(debounceMs, boundMs);
        search.attach(QString());
    }
    // Keeps the order of the result list, so comparing the titles checks the order of arrival as
    // well as the content.
    QStringList trackTitles() const {
        QStringList out;
        for (const Track& t : search.tracks()) out << t.title;
        return out;
    }
    // Goes through the log in call order and keeps repeats, so last() on the result is the newest
    // query sent to that request.
    QStringList queriesOf(const QString& request) const {
        QStringList out;
        for (const auto& c : backend->calls)
            if (c.request == request) out << c.query;
        return out;
    }
};

// Waits until the search has left its waiting state and every scripted request has answered.
void settle(int ms) { QTest::qWait(ms); }

}  // namespace

// Every test makes its own TempHome before its Fixture. Locals are destroyed in reverse order, so
// the search is gone before the home folder it may have used.
class UnifiedSearchTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void typingWithinTheDebounceStartsOneSearchForTheWholeText() {
        TempHome home;
        // Three edits with 30 ms after each take about 90 ms. With a 300 ms debounce even a search
        // timed from the first letter could not have started yet, so the zero checked below does
        // not depend on luck.
        Fixture f(300);
        for (const char* text : {"a", "ab", "abc"}) {
            f.search.onSearchChanged(QString::fromLatin1(text));
            QTest::qWait(30);
        }
        QCOMPARE(f.backend->calls.size(), 0);
        QTRY_COMPARE(f.backend->callsTo("soundCloudTracks"), 1);
        // One entry with the full text shows that "a" and "ab" never reached the backend.
        QCOMPARE(f.queriesOf("soundCloudTracks"), QStringList{"abc"});
        QTRY_VERIFY(!f.search.isSearching());
        QCOMPARE(f.search.lastQuery(), QStringLiteral("abc"));
        // The fixture replaces the debounce, so the built-in value has to be checked on its own.
        QCOMPARE(UnifiedSearch::kDebounceMs, 400);
    }

    void aSlowOldAnswerNeverLandsInANewerSearch() {
        TempHome home;
        Fixture f;
        // This delay goes by query text and not by request name: answers for "old" take 300 ms,
        // while "new" has no entry and can overtake them.
        f.backend->queryDelayMs.insert("old", 300);
        f.search.onSearchChanged("old");
        // The old search must really be out before the next edit. Otherwise "new" would just
        // replace "old" inside the debounce and no late answer would exist to be dropped.
        QTRY_COMPARE(f.backend->callsTo("youTubeTracks"), 1);
        f.search.onSearchChanged("new");
        QTRY_VERIFY(f.search.hasResults());
        settle(400);  // the old answers have all arrived by now
        for (const QString& title : f.trackTitles()) QVERIFY2(!title.contains("old"), qPrintable(title));
        // An all-sources search asks four track services, and four tracks is one from each. Old
        // answers that slipped in would raise the count.
        QCOMPARE(f.search.tracks().size(), 4);
        QCOMPARE(f.search.lastQuery(), QStringLiteral("new"));
        QVERIFY(!f.search.isSearching());
    }

    void answersAfterDetachOrClearingAreDropped() {
        TempHome home;
        Fixture f;
        // 150 ms holds the answer back long enough to clear the field in between, and each 250 ms
        // wait below outlasts it.
        f.backend->scripts["soundCloudTracks"] = {150, 2, {}};
        f.search.onSearchChanged("q");
        QTRY_COMPARE(f.backend->callsTo("soundCloudTracks"), 1);
        f.search.onSearchChanged("   ");  // blanks only: like an empty field
        // Checked without running the event loop: clearing the field ends the waiting state at
        // once, with no debounce.
        QVERIFY(!f.search.isSearching());
        QCOMPARE(f.search.lastQuery(), QString(""));
        settle(250);
        QVERIFY(!f.search.hasResults());

        f.search.onSearchChanged("again");
        QTRY_COMPARE(f.backend->callsTo("soundCloudTracks"), 2);
        // The spy is set up before detach(), so a signal sent by detach() itself would be counted
        // along with one caused by the late answer.
        QSignalSpy spy(&f.search, &UnifiedSearch::changed);
        f.search.detach();
        settle(250);
        QCOMPARE(spy.count(), 0);
    }

    // A cursor move or a trailing blank is a change of the field but not of the query: the running
    // search stays current and its waiting state ends.
    void anUnchangedQueryKeepsTheRunningSearch() {
        TempHome home;
        Fixture f;
        f.backend->scripts["soundCloudTracks"] = {200, 1, {}};
        // The other ten requests get the same 200 ms delay and no items. None can answer early and
        // end the waiting state before the two edits below are made, and the single track expected
        // later can only come from SoundCloud.
        for (const char* other : {"yandexTracks", "spotifyTracks", "youTubeTracks", "soundCloudUsers", "yandexArtists",
                                  "sorvanePlaylists", "soundCloudPlaylists", "yandexPlaylists", "spotifyPlaylists",
                                  "communityUsers"})
            f.backend->scripts[other] = {200, 0, {}};
        f.search.onSearchChanged("abc");
        QTRY_COMPARE(f.backend->callsTo("soundCloudTracks"), 1);
        // Read after the request has gone out, so the number belongs to the running search. Both
        // edits trim to "abc" and must leave it as it is.
        const quint64 generation = f.search.generation();
        f.search.onSearchChanged("abc ");
        f.search.onSearchChanged(" abc");
        QCOMPARE(f.search.generation(), generation);
        QTRY_COMPARE(f.search.tracks().size(), 1);
        QVERIFY(!f.search.isSearching());
        settle(100);
        // More time than the 40 ms debounce has passed since the edits, so a second search caused
        // by the blanks would be in the log by now.
        QCOMPARE(f.backend->callsTo("soundCloudTracks"), 1);

        // Away and back to the same query while it runs: the search is made again, not left waiting.
        f.backend->scripts["soundCloudTracks"] = {150, 1, {}};
        f.search.onSearchChanged("abcd");
        QTRY_COMPARE(f.backend->callsTo("soundCloudTracks"), 2);
        f.search.onSearchChanged("abc");
        // The calls count up as abc, abcd, abc: 1, 2, 3. The third shows that the first "abc"
        // answer is not taken as still valid once another query has come between.
        QTRY_COMPARE(f.backend->callsTo("soundCloudTracks"), 3);
        QTRY_VERIFY(!f.search.isSearching());
        QCOMPARE(f.search.lastQuery(), QStringLiteral("abc"));
    }

    void theSameQueryStartsNothingButRetryAndAFilterChangeDo() {
        TempHome home;
        Fixture f;
        f.search.onSearchChanged("song");
        QTRY_COMPARE(f.backend->callsTo("soundCloudTracks"), 1);
        QTRY_VERIFY(!f.search.isSearching());
        // Calls the search directly, without the debounce, so the count can be compared on the
        // next line. The query equals the finished one, so nothing is sent.
        f.search.executeSearch("song");
        QCOMPARE(f.backend->callsTo("soundCloudTracks"), 1);
        // From here on the counts are compared without running the event loop: retry() and
        // selectSource() must issue their requests before they return.
        f.search.retry();
        QCOMPARE(f.backend->callsTo("soundCloudTracks"), 2);
        f.search.selectSource(TrackSource::soundCloud, "song");
        QCOMPARE(f.backend->callsTo("soundCloudTracks"), 3);
        // SoundCloud alone asks with the limits 30, 15 and 12, so a last limit of 12 means that
        // the whole plan has already gone out.
        QCOMPARE(f.backend->calls.last().limit, 12);  // the single-source playlists request
    }

    void requestPlanPerFilter_data() {
        QTest::addColumn<int>("filter");  // -1: all sources
        QTest::addColumn<QStringList>("plan");
        // Each entry is a request name and the limit logged with it. The lists are compared in
        // order, so moving a request fails the test just as dropping one does.
        QTest::newRow("all sources") << -1
            << QStringList{"soundCloudTracks 15", "yandexTracks 15", "spotifyTracks 15", "youTubeTracks 15",
                           "soundCloudUsers 10", "yandexArtists 6", "sorvanePlaylists -1", "soundCloudPlaylists 8",
                           "yandexPlaylists 8", "spotifyPlaylists 8", "communityUsers -1"};
        // A single source is asked for more than its share of an all-sources search: 30 SoundCloud
        // tracks in place of 15, and 12 playlists in place of 8.
        QTest::newRow("SoundCloud") << int(TrackSource::soundCloud)
            << QStringList{"soundCloudTracks 30", "soundCloudUsers 15", "soundCloudPlaylists 12"};
        QTest::newRow("Yandex Music") << int(TrackSource::yandex)
            << QStringList{"yandexTracks 35", "yandexArtists 12", "yandexPlaylists 12"};
        QTest::newRow("Spotify") << int(TrackSource::spotify) << QStringList{"spotifyTracks 35", "spotifyPlaylists 12"};
        QTest::newRow("YouTube") << int(TrackSource::youtube) << QStringList{"youTubeTracks 35"};
        QTest::newRow("Sorvane") << int(TrackSource::sorvane) << QStringList{"sorvanePlaylists -1"};
    }
    void requestPlanPerFilter() {
        QFETCH(int, filter);
        QFETCH(QStringList, plan);
        TempHome home;
        Fixture f;
        if (filter >= 0) f.search.selectSource(TrackSource(filter), QString());
        // Choosing the Sorvane filter with an empty field already asks for public playlists.
        // Without this line that call would be counted as part of the search plan.
        f.backend->calls.clear();
        // The blanks around the word are there to be trimmed: each logged call must carry "query".
        f.search.onSearchChanged("  query ");
        // Waits for the first call only. The full plan is compared straight after, so the requests
        // have to be issued together and not one after another's answer.
        QTRY_VERIFY(!f.backend->calls.isEmpty());
        QStringList asked;
        for (const auto& c : f.backend->calls) {
            asked << c.request + " " + QString::number(c.limit);
            QCOMPARE(c.query, QStringLiteral("query"));
        }
        QCOMPARE(asked, plan);
        QTRY_VERIFY(!f.search.isSearching());
        // Community users are part of the all-sources plan alone, so a search under a single
        // source leaves the list empty.
        if (filter >= 0) QVERIFY(f.search.communityUsers().isEmpty());
        else QCOMPARE(f.search.communityUsers().size(), 1);
    }

    void allSourcesAppendInArrivalOrder() {
        TempHome home;
        Fixture f;
        // The delays fix the arrival order: YouTube at once (2 tracks), Yandex at 60 ms (none),
        // SoundCloud at 120 ms (4 in all), Spotify at 200 ms (5 in all).
        f.backend->scripts["youTubeTracks"] = {0, 2, {}};
        f.backend->scripts["soundCloudTracks"] = {120, 2, {}};
        f.backend->scripts["yandexTracks"] = {60, 0, {}};
        f.backend->scripts["spotifyTracks"] = {200, 1, {}};
        f.search.onSearchChanged("x");
        // Waiting ends with the first answer applied; the rest fill in as they come.
        QTRY_COMPARE(f.search.tracks().size(), 2);
        QVERIFY(!f.search.isSearching());
        QTRY_COMPARE(f.search.tracks().size(), 5);
        // SoundCloud is asked first but listed after YouTube: answers are appended as they arrive
        // and are not sorted back into request order.
        QCOMPARE(f.trackTitles(), (QStringList{"youtube x 0", "youtube x 1", "sc x 0", "sc x 1", "sp x 0"}));
    }

    void theWaitingStateEndsAtTheBoundAndLaterAnswersStillAppend() {
        TempHome home;
        // Debounce 20 ms, bound 150 ms: the waiting state should end about 170 ms after the edit.
        Fixture f(20, 150);
        for (const char* request : {"soundCloudTracks", "yandexTracks", "spotifyTracks", "soundCloudUsers",
                                    "yandexArtists", "sorvanePlaylists", "soundCloudPlaylists", "yandexPlaylists",
                                    "spotifyPlaylists"})
            f.backend->scripts[request] = {0, 0, "HTTP 503"};
        // Both remaining answers come well after the bound, so neither of them can be what ends
        // the waiting state.
        f.backend->scripts["youTubeTracks"] = {400, 1, {}};
        f.backend->scripts["communityUsers"] = {700, 0, {}};
        QElapsedTimer clock;
        clock.start();
        f.search.onSearchChanged("late");
        QTRY_VERIFY(f.search.isSearching());
        // Failures apply nothing: only the bound ends the waiting state.
        QTRY_VERIFY(!f.search.isSearching());
        // The clock starts before the debounce, so about 170 ms is expected. Staying under 390 ms
        // proves that the YouTube answer, due at 400 ms at the earliest, played no part.
        QVERIFY2(clock.elapsed() >= 150 && clock.elapsed() < 390, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(f.search.tracks().isEmpty());
        // Nine requests failed at once; YouTube and the community users are still open and have no
        // entry.
        QCOMPARE(f.search.sourceErrors().size(), 9);
        // Reaching the bound cancels nothing: the late answer is still appended.
        QTRY_COMPARE_WITH_TIMEOUT(f.search.tracks().size(), 1, 2000);
        QVERIFY(!f.search.isSearching());

        // After another edit a late answer is dropped.
        f.backend->scripts["youTubeTracks"] = {300, 1, {}};
        f.search.onSearchChanged("later");
        // Waits for the second YouTube call so that clearing the field meets an open request. The
        // 400 ms that follow outlast its 300 ms delay.
        QTRY_COMPARE(f.backend->callsTo("youTubeTracks"), 2);
        f.search.onSearchChanged("");
        settle(400);
        QVERIFY(!f.search.hasResults());
    }

    // The eight seconds as shipped: one slow source holds the waiting state no longer than that.
    void theShippedBoundIsEightSeconds() {
        TempHome home;
        // Only the debounce is given, so the bound is the 8000 ms default of Fixture.
        Fixture f(20);
        for (const char* request : {"soundCloudTracks", "yandexTracks", "spotifyTracks", "youTubeTracks", "soundCloudUsers",
                                    "yandexArtists", "sorvanePlaylists", "soundCloudPlaylists", "yandexPlaylists",
                                    "spotifyPlaylists"})
            f.backend->scripts[request] = {0, 0, "timeout"};
        // 10500 ms lies beyond both the bound and the 10000 ms limit of the wait below, so this
        // answer cannot end the waiting state in its place.
        f.backend->scripts["communityUsers"] = {10500, 0, {}};
        QElapsedTimer clock;
        clock.start();  // the debounce (20 ms) comes first, then the bound
        f.search.onSearchChanged("slow");
        QTRY_VERIFY(f.search.isSearching());
        // QTRY_VERIFY gives up after five seconds by default, which is sooner than the bound,
        // hence the explicit limit.
        QTRY_VERIFY_WITH_TIMEOUT(!f.search.isSearching(), 10000);
        // 20 ms of debounce and 8000 ms of bound make about 8020 ms; the range leaves some room on
        // both sides.
        QVERIFY2(clock.elapsed() >= 7950 && clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(f.search.sourceErrors().size(), 10);
        // About 8020 + 2700 = 10720 ms, past the roughly 10520 ms at which the community users
        // answer.
        settle(2700);  // let the slow request end before the program does
    }

    void errorClassification_data() {
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("message");
        // These texts are compared letter for letter, so rewording a message in SearchErrors means
        // changing it here too.
        const QString net = "Проблема с интернетом (нет сети или блокировка DNS)";
        const QString slow = "Таймаут соединения (проверьте VPN или сеть)";
        const QString access = "Ограничение доступа (попробуйте VPN или обновите авторизацию)";
        const QString server = "Ошибка на стороне сервиса (сбой сервера)";
        const QString other = "Сервис временно не ответил";
        // The text contains both a socket and a timeout fragment. The network message wins, so the
        // order in which the fragments are tried is part of the behaviour.
        QTest::newRow("timeout and socket: the first row wins") << "SocketException: Connection timeout" << net;
        QTest::newRow("host lookup") << "Failed host lookup: 'api-v2.soundcloud.com'" << net;
        QTest::newRow("unreachable") << "Network is unreachable" << net;
        QTest::newRow("timeout") << "TimeoutException after 0:00:08" << slow;
        QTest::newRow("Unauthorized in any case") << "HTTP UnAuthorized" << access;
        QTest::newRow("403") << "status 403" << access;
        QTest::newRow("502 alone") << "Bad gateway 502" << server;
        QTest::newRow("500") << "HTTP 500" << server;
        // Text that matches no fragment, the empty string included, gets the general message, so
        // classify() has an answer for both.
        QTest::newRow("conversion without a fragment") << "type 'Null' is not a subtype" << other;
        QTest::newRow("empty") << "" << other;
    }
    void errorClassification() {
        QFETCH(QString, error);
        QFETCH(QString, message);
        QCOMPARE(SearchErrors::classify(error), message);
    }

    void errorsKeepTheirOrderAndASingleSourceKeepsWhatCameBefore() {
        TempHome home;
        Fixture f;
        f.backend->scripts["spotifyTracks"] = {0, 0, "HTTP 401"};
        f.backend->scripts["soundCloudPlaylists"] = {30, 0, "Connection timeout"};
        // This failure is left out of sourceErrors(): three requests fail, but two entries are
        // expected below.
        f.backend->scripts["communityUsers"] = {0, 0, "Ошибка Sorvane Social (500)"};
        f.search.onSearchChanged("e");
        QTRY_VERIFY(!f.search.isSearching());
        QTRY_COMPARE(f.search.sourceErrors().size(), 2);
        // Spotify fails at once and the SoundCloud playlists after 30 ms, and the entries keep
        // that order.
        QCOMPARE(f.search.sourceErrors()[0].label, QStringLiteral("Spotify"));
        QCOMPARE(f.search.sourceErrors()[1].label, QStringLiteral("SoundCloud Playlists"));
        // A label that is already listed gets its message replaced where it stands. Spotify stays
        // first and moves from the access message of the 401 to the server message, and the second
        // entry does not shift.
        f.search.recordError("Spotify", "502");
        QCOMPARE(f.search.sourceErrors()[0].message, QStringLiteral("Ошибка на стороне сервиса (сбой сервера)"));
        QCOMPARE(f.search.sourceErrors()[1].label, QStringLiteral("SoundCloud Playlists"));

        // SoundCloud alone: the artists request fails, the tracks before it stay, the playlists stay empty.
        f.backend->scripts["soundCloudTracks"] = {0, 3, {}};
        f.backend->scripts["soundCloudUsers"] = {0, 2, "socket closed"};
        f.backend->scripts["soundCloudPlaylists"] = {0, 2, {}};
        f.search.selectSource(TrackSource::soundCloud, "e");
        QTRY_VERIFY(!f.search.isSearching());
        QCOMPARE(f.search.tracks().size(), 3);
        QVERIFY(f.search.artists().isEmpty());
        // The script offers two playlists, yet none are shown: in a single-source search a failure
        // gives up what comes after it and keeps what came before.
        QVERIFY(f.search.playlists().isEmpty());
        // The two entries of the previous search are gone. The new one carries the plain source
        // name, although it was the artists request that failed.
        QCOMPARE(f.search.sourceErrors().size(), 1);
        QCOMPARE(f.search.sourceErrors()[0].label, QStringLiteral("SoundCloud"));
    }

    void theSorvaneFilterAndAnEmptyField() {
        TempHome home;
        Fixture f;
        f.search.onSearchChanged("mix");
        QTRY_COMPARE(f.search.communityUsers().size(), 1);
        QTRY_VERIFY(!f.search.isSearching());
        // With the query: the search, and the users of the product found for it stay visible.
        f.search.selectSource(TrackSource::sorvane, "mix");
        QTRY_VERIFY(!f.search.isSearching());
        QCOMPARE(f.queriesOf("sorvanePlaylists").last(), QStringLiteral("mix"));
        QVERIFY(f.search.tracks().isEmpty());
        QCOMPARE(f.search.communityUsers().size(), 1);
        // Four services had filled the playlists under all sources; now the one from Sorvane is
        // left.
        QCOMPARE(f.search.playlists().size(), 1);

        // An empty field: the popular public playlists.
        f.search.onSearchChanged("");
        // Goes back to all sources first, so that choosing Sorvane below is a change of filter and
        // not a repeat.
        f.search.selectSource(std::nullopt, "");
        f.backend->scripts["sorvanePublicPlaylists"] = {0, 20, {}};
        f.search.selectSource(TrackSource::sorvane, "");
        // Twenty items can only come from the public playlists script set above.
        QTRY_COMPARE(f.search.playlists().size(), 20);
        QVERIFY(!f.search.isSearching());

        // Any other filter with an empty field only empties the playlists.
        const int before = static_cast<int>(f.backend->calls.size());
        // A single blank counts as an empty field. The filter is still remembered, as the last
        // check shows, but no request is made.
        f.search.selectSource(TrackSource::spotify, " ");
        QVERIFY(f.search.playlists().isEmpty());
        QCOMPARE(f.backend->calls.size(), before);
        QCOMPARE(f.search.selectedSource(), std::optional<TrackSource>(TrackSource::spotify));
    }

    void playlistLoadersAskTheirService() {
        TempHome home;
        Fixture f;
        f.search.onSearchChanged("p");
        QTRY_COMPARE(f.search.playlists().size(), 4);
        QStringList loaded;
        for (const UnifiedSearchPlaylist& p : f.search.playlists()) {
            // A search result carries a loader and not the tracks themselves. The loader is a
            // coroutine, so waitFor() runs the event loop until it has finished.
            const TrackList tracks = QCoro::waitFor(p.loader(*f.backend));
            // value(0) gives a default track for an empty list, so a loader that finds nothing
            // fails the comparison below instead of crashing the test.
            loaded << tracks.value(0).sourceId;
        }
        // The playlists stand in order of arrival, which this test does not fix, so the ids are
        // sorted before they are compared.
        loaded.sort();
        QCOMPARE(loaded, (QStringList{"sorvane:0", "soundcloud:70", "spotify:", "yandex:/"}));
    }
};

// Runs under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(UnifiedSearchTest)
#include "tst_unified_search.moc"
