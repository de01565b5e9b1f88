// Queue operations of the player and the choice of stream; playback runs on real libmpv (null output).
#include "player_test_util.h"
#include "temp_home.h"

#include "core/player/audio_player_service.h"
#include "core/player/stream_resolver.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

using namespace sorvane;
using namespace sorvane::test;

namespace {

// Stands in for the store of downloads. The map is public so that a test can add or drop a
// download between two calls of the resolver.
class FakeOffline : public OfflineFileSource {
public:
    // Track id to the path of the downloaded file.
    QHash<QString, QString> files;
    std::optional<QString> offlineFile(const Track& track) const override {
        const auto it = files.constFind(track.id);
        if (it == files.constEnd()) return std::nullopt;
        return *it;
    }
};

// A fallback whose result the test sets beforehand. An empty answer means that the search found
// nothing.
class FakeFallback : public FallbackStreamResolver {
public:
    QUrl answer;
    int calls = 0;
    // Empty both before the first call and after a call without a preference, so it says nothing
    // about whether the resolver was asked.
    std::optional<TrackSource> lastPreferred;
    // The track is taken by value, which keeps it alive in the coroutine's own frame. The origin
    // is left unknown on purpose of the checks: the resolver has to fill in where the stream came
    // from.
    QCoro::Task<std::optional<StreamChoice>> resolveFallback(Track, std::optional<TrackSource> preferred) override {
        ++calls;
        lastPreferred = preferred;
        if (answer.isEmpty()) co_return std::nullopt;
        co_return StreamChoice{answer, {}, StreamOrigin::unknown};
    }
};

// Notes the player's requests as text and carries none of them out, so whatever plays locally in
// these tests was started by the player itself.
class FakeJam : public JamBridge {
public:
    // With these defaults the player is a guest in a room, the case in which it may decide least
    // by itself.
    bool inRoom = true;
    bool host = false;
    QStringList calls;
    Track lastTrack;
    bool isInRoom() const override { return inRoom; }
    bool isHost() const override { return host; }
    // The position goes into the text, as in "play:1500". The track is kept apart because the
    // tests look at its extra fields.
    void requestPlayTrack(const Track& track, qint64 positionMs) override {
        lastTrack = track;
        calls << QStringLiteral("play:%1").arg(positionMs);
    }
    void requestPause() override { calls << QStringLiteral("pause"); }
    void requestResume() override { calls << QStringLiteral("resume"); }
    void requestSeek(qint64 positionMs) override { calls << QStringLiteral("seek:%1").arg(positionMs); }
};

// Joined with spaces, the one-letter titles let a test compare a whole queue with a string such as
// "a b c".
QStringList titles(const TrackList& list) {
    QStringList out;
    for (const Track& t : list) out << t.title;
    return out;
}

}  // namespace

class TestPlayerQueue : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test and each data row. Qt Test keeps one object for all of them, so the
    // list is emptied first, and the new home must exist before the files are written into it.
    void init() {
        m_home = std::make_unique<TempHome>();
        disableFades();
        m_tracks.clear();
        for (const char* name : {"a", "b", "c", "d", "e"}) m_tracks << wavTrack(m_home->path(), name, 6.0);
    }
    // Runs after the test function has returned, when its player is already destroyed and no
    // longer uses the files.
    void cleanup() { m_home.reset(); }

    // order holds the titles after the move, and newCurrent the index at which the track that was
    // current must then be found.
    void reorderMovesTheCurrentIndex_data() {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("order");
        QTest::addColumn<int>("newCurrent");
        QTest::newRow("current moves") << 2 << 2 << 0 << "c a b d e" << 0;
        // Taking a out moves c from 2 to 1. The target counts in the shortened list: a goes to
        // index 3 of b c d e, giving b c d a e.
        QTest::newRow("from before, to after") << 2 << 0 << 3 << "b c d a e" << 1;
        // e goes in at 1, before the current track, and pushes c from 2 to 3.
        QTest::newRow("from after, to before") << 2 << 4 << 1 << "a e b c d" << 3;
        QTest::newRow("both after") << 1 << 3 << 4 << "a b c e d" << 1;
        // The queue has five entries, so 5 is one past the last index. The move is ignored and not
        // clamped to the end.
        QTest::newRow("to out of range") << 2 << 0 << 5 << "a b c d e" << 2;
        QTest::newRow("from negative") << 2 << -1 << 0 << "a b c d e" << 2;
    }
    void reorderMovesTheCurrentIndex() {
        QFETCH(int, current);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, order);
        QFETCH(int, newCurrent);
        AudioPlayerService player(nullOutput());
        PlayOptions options;
        options.queue = m_tracks;
        options.index = current;
        // Not awaited: the queue and the index have to be in place when the call returns, since
        // the next line already reorders them.
        player.playTrack(m_tracks[current], options);
        player.reorderQueue(from, to);
        QCOMPARE(titles(player.queue()).join(' '), order);
        QCOMPARE(player.currentIndex(), newCurrent);
        // Checks the rule behind the table, independent of its numbers: a reorder must not change
        // which track is current.
        QCOMPARE(player.queue()[player.currentIndex()].title, m_tracks[current].title);
    }

    // One queue is taken apart step by step, so each index below counts in what the step before
    // left over. It starts as a b c d e with c current.
    void removeFromQueue() {
        AudioPlayerService player(nullOutput());
        PlayOptions options;
        options.queue = m_tracks;
        options.index = 2;
        player.playTrack(m_tracks[2], options);
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 5000);
        QCoro::waitFor(player.removeFromQueue(9));  // out of range: ignored
        QCoro::waitFor(player.removeFromQueue(-1));
        QCOMPARE(player.queue().size(), 5);
        QCoro::waitFor(player.removeFromQueue(0));  // before the current one
        QCOMPARE(titles(player.queue()).join(' '), QStringLiteral("b c d e"));
        QCOMPARE(player.currentIndex(), 1);
        // c leaves b c d e and d moves into its place, so the track changes while the index stays
        // 1.
        QCoro::waitFor(player.removeFromQueue(1));  // the current one: its successor plays
        QCOMPARE(player.currentTrack()->title, QStringLiteral("d"));
        QCOMPARE(player.currentIndex(), 1);
        QCoro::waitFor(player.removeFromQueue(2));  // e
        // The queue is b d with d current. Nothing follows d, so the index has to go back to 0.
        QCoro::waitFor(player.removeFromQueue(1));  // the current, last one: its predecessor plays
        QCOMPARE(player.currentTrack()->title, QStringLiteral("b"));
        QCOMPARE(player.currentIndex(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 5000);
        QCoro::waitFor(player.removeFromQueue(0));  // the only one: everything stops
        QVERIFY(player.queue().isEmpty());
        QVERIFY(!player.currentTrack());
        QCOMPARE(player.currentIndex(), -1);
        QVERIFY(!player.isPlaying());
        // Polled, unlike the checks above: the engine may let go of its media a little after the
        // player's own state has changed.
        QTRY_VERIFY(!player.hasMedia());
    }

    void addingToTheQueue() {
        AudioPlayerService player(nullOutput());
        QCoro::waitFor(player.addAllToQueue(TrackList{}));
        QVERIFY(player.queue().isEmpty());
        // An empty queue: the first of the list plays.
        QCoro::waitFor(player.addAllToQueue(TrackList{m_tracks[0], m_tracks[1]}));
        QCOMPARE(player.currentTrack()->title, QStringLiteral("a"));
        QCOMPARE(player.currentIndex(), 0);
        // A mixed list is filtered entry by entry: the number and the text are dropped and c is
        // still added, behind the track that is already current.
        QCoro::waitFor(player.addAllToQueue(QVariantList{QVariant::fromValue(m_tracks[2]), QVariant(42), QString("x")}));
        QCOMPARE(titles(player.queue()).join(' '), QStringLiteral("a b c"));
        player.addToQueue(QVariant(3.5));  // not a track: ignored
        player.addToQueue(m_tracks[3]);
        // Goes in right behind the current index 0 and not at the end, so e comes before b, which
        // was queued earlier.
        QCoro::waitFor(player.playNextTrack(m_tracks[4]));
        QCOMPARE(titles(player.queue()).join(' '), QStringLiteral("a e b c d"));
        QCOMPARE(player.currentTrack()->title, QStringLiteral("a"));
        // Clearing spares the current track, which becomes the single entry at index 0.
        player.clearQueue();
        QCOMPARE(titles(player.queue()).join(' '), QStringLiteral("a"));
        QCOMPARE(player.currentIndex(), 0);
    }

    void playTrackPlacesTheTrack() {
        AudioPlayerService player(nullOutput());
        // A queue without the track: the track goes first.
        PlayOptions options;
        // The track to play, a, is missing from this queue of b and c.
        options.queue = TrackList{m_tracks[1], m_tracks[2]};
        player.playTrack(m_tracks[0], options);
        QCOMPARE(titles(player.queue()).join(' '), QStringLiteral("a b c"));
        QCOMPARE(player.currentIndex(), 0);
        // A queue with the track and no index: its own place.
        options.queue = TrackList{m_tracks[1], m_tracks[2], m_tracks[3]};
        // The index is left unset, so it has to be found by looking for the track: c stands at 1
        // in b c d.
        player.playTrack(m_tracks[2], options);
        QCOMPARE(player.currentIndex(), 1);
        // The track alone: the queue entry with its id, else appended.
        player.playTrack(m_tracks[3]);
        // d is already in the queue at 2 and must not be added a second time.
        QCOMPARE(player.currentIndex(), 2);
        player.playTrack(m_tracks[4]);
        QCOMPARE(titles(player.queue()).join(' '), QStringLiteral("b c d e"));
        QCOMPARE(player.currentIndex(), 3);
        // The four plays above were started without waiting for one another; the player still has
        // to end up playing.
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 5000);
    }

    void autoPlayFalseLoadsPaused() {
        AudioPlayerService player(nullOutput());
        PlayOptions options;
        options.autoPlay = false;
        options.initialPositionMs = 2000;
        // Once this is awaited the media is open, so the checks below need no polling.
        QCoro::waitFor(player.playTrack(m_tracks[0], options));
        QVERIFY(player.hasMedia());
        QVERIFY(!player.isPlaying());
        QVERIFY(player.positionMs() >= 2000);
        QCoro::waitFor(player.play());
        QVERIFY(player.isPlaying());
    }

    // Drives the resolver without a player. Its cache lives through the whole test, so the order
    // of the steps and the forget() calls matter.
    void streamChoiceOrder() {
        auto resolver = std::make_shared<DefaultStreamResolver>();
        auto offline = std::make_shared<FakeOffline>();
        auto fallback = std::make_shared<FakeFallback>();
        resolver->setOfflineSource(offline);
        resolver->setFallbackResolver(fallback);

        // A local track plays its own file.
        auto choice = QCoro::waitFor(resolver->resolve(m_tracks[0], {}));
        QVERIFY(choice);
        QCOMPARE(choice->origin, StreamOrigin::local);
        QCOMPARE(choice->url.toLocalFile(), m_tracks[0].sourceId);

        // A missing local file with a cloud copy plays the cloud address.
        Track missing = localTrack(m_home->file("gone.mp3"), "gone");
        // The path in the track leads to no file, and the resolver then has to turn to this entry
        // of extra.
        missing.extra.insert(QStringLiteral("cloudAudioUrl"), QStringLiteral("https://cdn.example/a.mp3"));
        choice = QCoro::waitFor(resolver->resolve(missing, {}));
        QVERIFY(choice);
        QCOMPARE(choice->url, QUrl("https://cdn.example/a.mp3"));

        // A service track: the offline file comes first, then its own stream, then the fallback.
        Track remote("sc:7", "7", TrackSource::soundCloud, "Remote", "Artist", 1000);
        fallback->answer = QUrl("https://fallback.example/7.mp3");
        choice = QCoro::waitFor(resolver->resolve(remote, {}));
        QCOMPARE(choice->origin, StreamOrigin::fallback);
        // Drops what the first resolution may have cached under this id, so that the new provider
        // really gets asked.
        resolver->forget(remote.id);
        // The provider leaves the origin unknown, and the check below expects own: the resolver
        // sets it according to the route taken.
        resolver->setOwnStreamProvider(TrackSource::soundCloud, [](Track) -> QCoro::Task<std::optional<StreamChoice>> {
            co_return StreamChoice{QUrl("https://own.example/7.mp3"), {}, StreamOrigin::unknown};
        });
        choice = QCoro::waitFor(resolver->resolve(remote, {}));
        QCOMPARE(choice->origin, StreamOrigin::own);
        QCOMPARE(choice->url, QUrl("https://own.example/7.mp3"));
        // Cached for the run, but a download stored since comes first.
        QCOMPARE(resolver->cached(remote.id)->url, QUrl("https://own.example/7.mp3"));
        offline->files.insert(remote.id, m_tracks[1].sourceId);
        choice = QCoro::waitFor(resolver->resolve(remote, {}));
        QCOMPARE(choice->origin, StreamOrigin::offline);
        // With the download gone the service's own stream must come back, so the offline file
        // cannot have replaced it for good.
        offline->files.clear();
        choice = QCoro::waitFor(resolver->resolve(remote, {}));
        QCOMPARE(choice->origin, StreamOrigin::own);

        // The relay source sends every track through the fallback with that source preferred.
        choice = QCoro::waitFor(resolver->resolve(remote, StreamRequest{false, TrackSource::yandex, 0}));
        QCOMPARE(choice->origin, StreamOrigin::fallback);
        QCOMPARE(*fallback->lastPreferred, TrackSource::yandex);

        // Addresses other than files and http(s) are never opened.
        resolver->setOwnStreamProvider(TrackSource::soundCloud, [](Track) -> QCoro::Task<std::optional<StreamChoice>> {
            co_return StreamChoice{QUrl("ftp://own.example/7.mp3"), {}, StreamOrigin::unknown};
        });
        // Together with forget() below this closes the other ways to an address. Otherwise the
        // fallback or the cached https stream could answer and hide whether ftp is refused.
        fallback->answer = QUrl();
        resolver->forget(remote.id);
        QVERIFY(!QCoro::waitFor(resolver->resolve(remote, {})));
    }

    // Decides which addresses the player may hand to other members of a room. One that leads to
    // this machine or a private network would mean something else, or nothing, at their end.
    void shareableStreamUrls_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("shareable");
        QTest::newRow("cdn") << "https://cdn.example/a.mp3" << true;
        QTest::newRow("plain http") << "http://cdn.example/a.mp3" << true;
        QTest::newRow("loopback") << "http://127.0.0.1:8080/relay" << false;
        QTest::newRow("localhost") << "http://localhost/relay" << false;
        QTest::newRow("ipv6 loopback") << "http://[::1]/relay" << false;
        // A public https host that is refused all the same, so the test for private addresses is
        // not the whole rule.
        QTest::newRow("youtube video host") << "https://rr3---sn-abc.googlevideo.com/videoplayback" << false;
        QTest::newRow("file") << "file:///tmp/a.mp3" << false;
        QTest::newRow("private 10/8") << "http://10.1.2.3/a.mp3" << false;
        QTest::newRow("private 172.16/12") << "http://172.20.0.5/a.mp3" << false;
        // The private block runs from 172.16 to 172.31. The row above, 172.20, lies inside it, and
        // 172.32 is the first value past its end.
        QTest::newRow("public 172.32") << "http://172.32.0.5/a.mp3" << true;
        QTest::newRow("private 192.168/16") << "http://192.168.1.1/admin" << false;
        QTest::newRow("link local") << "http://169.254.169.254/latest/meta-data" << false;
        QTest::newRow("shared address space") << "http://100.64.0.1/a.mp3" << false;
        QTest::newRow("unspecified") << "http://0.0.0.0:8080/a.mp3" << false;
        QTest::newRow("ipv6 unique local") << "http://[fd00::1]/a.mp3" << false;
        QTest::newRow("ipv6 link local") << "http://[fe80::1]/a.mp3" << false;
        // The IPv4 address has to be taken out of its IPv6 form before the range checks, or this
        // loopback address would pass as a public one.
        QTest::newRow("ipv4-mapped loopback") << "http://[::ffff:127.0.0.1]/a.mp3" << false;
        QTest::newRow("mdns name") << "http://nas.local/a.mp3" << false;
        QTest::newRow("bare name") << "http://router/a.mp3" << false;
        // The host is the one accepted in the first row; the user name and password in front of it
        // are what rules the address out.
        QTest::newRow("user information") << "https://user:pw@cdn.example/a.mp3" << false;
        QTest::newRow("public address") << "http://93.184.216.34/a.mp3" << true;
    }
    void shareableStreamUrls() {
        QFETCH(QString, url);
        QFETCH(bool, shareable);
        QCOMPARE(DefaultStreamResolver::isShareableStreamUrl(QUrl(url)), shareable);
    }

    void inARoomTheRoomDecides() {
        AudioPlayerService player(nullOutput());
        auto jam = std::make_shared<FakeJam>();
        // From here on play, seek and resume become requests to the room, as long as they do not
        // come from the room itself.
        player.setJamBridge(jam);
        player.defaultResolver()->setOwnStreamProvider(TrackSource::soundCloud, [](Track) -> QCoro::Task<std::optional<StreamChoice>> {
            co_return StreamChoice{QUrl("https://own.example/7.mp3"), {}, StreamOrigin::unknown};
        });
        Track remote("sc:7", "7", TrackSource::soundCloud, "Remote", "Artist", 1000);
        PlayOptions options;
        options.queue = TrackList{remote, m_tracks[0]};
        options.initialPositionMs = 1500;
        QCoro::waitFor(player.playTrack(remote, options));
        QCOMPARE(jam->calls, QStringList{"play:1500"});
        // The stream is resolved before the request goes out and travels with the track, so the
        // room receives an address along with the position.
        QCOMPARE(jam->lastTrack.extra.value("jamStreamUrl").toString(), QStringLiteral("https://own.example/7.mp3"));
        // Asking the room opens nothing locally, but the queue passed in the options is kept.
        QVERIFY(!player.hasMedia());
        QCOMPARE(player.queue().size(), 2);

        QCoro::waitFor(player.seek(3000));
        QCoro::waitFor(player.play());
        QCOMPARE(jam->calls, (QStringList{"play:1500", "seek:3000", "resume"}));

        // The room's own commands play locally; a pause also stops the local player at once.
        PlayOptions fromRoom;
        // Marks the command as the room's own. Without it the call would be sent out as another
        // request, like the one above, and nothing would play here.
        fromRoom.fromJam = true;
        QCoro::waitFor(player.playTrack(m_tracks[0], fromRoom));
        QVERIFY(player.isPlaying());
        QCoro::waitFor(player.pause());
        QVERIFY(!player.isPlaying());
        // isPlaying() has to change at once, while the engine is given time to follow.
        QTRY_VERIFY(player.player()->isPaused());
        QCOMPARE(jam->calls.last(), QStringLiteral("pause"));
    }

    // The queue has a second track, so outside a room the end of the first would normally lead on
    // to it. A guest must neither advance nor ask the room to.
    void guestWaitsForTheHostAtTheEnd() {
        AudioPlayerService player(nullOutput());
        auto jam = std::make_shared<FakeJam>();
        player.setJamBridge(jam);
        const TrackList queue{wavTrack(m_home->path(), "short", 0.5), m_tracks[1]};
        PlayOptions options;
        options.queue = queue;
        options.fromJam = true;
        // Created before playback starts, so that the end of the very short track cannot be
        // missed.
        QSignalSpy completed(&player, &AudioPlayerService::trackCompleted);
        // Has to be announced before the message appears, and Qt Test fails the test if it does
        // not appear. The wording in the player is therefore part of this test.
        QTest::ignoreMessage(QtDebugMsg, "[AudioPlayer] In Jam room as guest: waiting for host to advance track.");
        player.playTrack(queue[0], options);
        QTRY_COMPARE_WITH_TIMEOUT(completed.count(), 1, 5000);
        // Leaves time for a wrong advance to show itself; checking right after the signal could be
        // too early to see one.
        QTest::qWait(200);
        QCOMPARE(player.currentIndex(), 0);
        QVERIFY(jam->calls.isEmpty());
    }

    void streamOverrideIsSavedAndReopens() {
        AudioPlayerService player(nullOutput());
        auto fallback = std::make_shared<FakeFallback>();
        // The two routes lead to different files, the fallback to b and the own stream to a, so
        // the switch really opens another file.
        fallback->answer = QUrl::fromLocalFile(m_tracks[1].sourceId);
        player.defaultResolver()->setFallbackResolver(fallback);
        player.defaultResolver()->setOwnStreamProvider(TrackSource::soundCloud, [this](Track) -> QCoro::Task<std::optional<StreamChoice>> {
            co_return StreamChoice{QUrl::fromLocalFile(m_tracks[0].sourceId), {}, StreamOrigin::unknown};
        });
        Track remote("sc:7", "7", TrackSource::soundCloud, "Remote", "Artist", 6000);
        player.playTrack(remote);
        // Waits until playback is past 500 ms. The position check after the switch can then tell a
        // resumed track from one that started over at 0.
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying() && player.positionMs() > 500, 5000);
        QSignalSpy changed(&player, &AudioPlayerService::changed);
        QCoro::waitFor(player.setStreamOverrideSource(TrackSource::yandex));
        QCOMPARE(*SettingsStore::instance().getString("stream_override_source"), QStringLiteral("yandex"));
        QCOMPARE(*fallback->lastPreferred, TrackSource::yandex);
        QVERIFY(player.isPlaying());
        QVERIFY(player.positionMs() >= 500);
        QVERIFY(changed.count() > 0);
        changed.clear();
        // The spy was cleared just before, so a single signal for an unchanged source would be
        // counted here.
        QCoro::waitFor(player.setStreamOverrideSource(TrackSource::yandex));  // equal: nothing
        QCOMPARE(changed.count(), 0);
        // No source means that the key is removed, not that an empty text is stored.
        QCoro::waitFor(player.setStreamOverrideSource(std::nullopt));
        QVERIFY(!SettingsStore::instance().contains("stream_override_source"));
    }

    void expiredCachedAddressIsResolvedAgain() {
        AudioPlayerService player(nullOutput());
        int resolutions = 0;
        // The first address (cached, as service addresses are) has expired; a new resolution works.
        Track remote("sc:9", "9", TrackSource::soundCloud, "Remote", "Artist", 6000);
        player.defaultResolver()->setOwnStreamProvider(TrackSource::soundCloud, [&](Track) -> QCoro::Task<std::optional<StreamChoice>> {
            ++resolutions;
            // Opening this address fails as long as nothing listens on port 1 of this machine.
            // Later calls return a file that plays.
            if (resolutions == 1) co_return StreamChoice{QUrl("http://127.0.0.1:1/expired.mp3"), {}, StreamOrigin::unknown};
            co_return StreamChoice{QUrl::fromLocalFile(m_tracks[0].sourceId), {}, StreamOrigin::unknown};
        });
        // Puts the bad address into the cache first, so that the play below starts from a stored
        // address and not from a new resolution.
        QVERIFY(QCoro::waitFor(player.resolver()->resolve(remote, {})));
        QCOMPARE(resolutions, 1);
        QSignalSpy errors(&player, &AudioPlayerService::playbackError);
        QCoro::waitFor(player.playTrack(remote));
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 8000);
        // Exactly two: one call filled the cache and one replaced the address after it failed to
        // open. The recovery stays silent, so no error signal may be seen either.
        QCOMPARE(resolutions, 2);
        QCOMPARE(errors.count(), 0);
    }

    // The samples are derived from the id alone: equal ids give equal curves and these two
    // different ids do not. The values stay between 0.05 and 1.
    void waveformIsStablePerTrack() {
        const WaveformData a = WaveformData::generated(QStringLiteral("sc:1"));
        QCOMPARE(a.samples.size(), 260);
        for (double v : a.samples) QVERIFY(v >= 0.05 && v <= 1.0);
        QCOMPARE(WaveformData::generated(QStringLiteral("sc:1")).samples, a.samples);
        QVERIFY(WaveformData::generated(QStringLiteral("sc:2")).samples != a.samples);
        AudioPlayerService player(nullOutput());
        QVERIFY(!player.waveform());
        // Not awaited: the waveform has to be there when the call returns, before the media has
        // opened.
        player.playTrack(m_tracks[0]);
        QVERIFY(player.waveform());
        QCOMPARE(player.waveform()->samples, WaveformData::generated(m_tracks[0].id).samples);
    }

private:
    std::unique_ptr<TempHome> m_home;
    // Their files lie in m_home, so the tracks can be played only between init() and cleanup().
    TrackList m_tracks;
};

QTEST_GUILESS_MAIN(TestPlayerQueue)
#include "tst_player_queue.moc"
