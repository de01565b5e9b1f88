// The player on real libmpv (null output) with generated files and a loopback HTTP server.
#include "loopback_http_server.h"
#include "player_test_util.h"
#include "temp_home.h"

#include "core/platform/app_paths.h"
#include "core/platform/media_time.h"
#include "core/player/audio_player_service.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QJsonDocument>
#include <QJsonObject>

#include <limits>

using namespace sorvane;
using namespace sorvane::test;

namespace {

// File-scope because a Qt message handler is a plain function and cannot capture a local list. The
// data rows of badStreamsLeaveAClearState share it, so that test clears it before installing the
// handler.
QStringList g_logLines;
// Holds what qInstallMessageHandler returned, so that captureLog can pass messages on and the test
// can put the old handler back when it has its error.
QtMessageHandler g_previousHandler = nullptr;
// Keeps a copy of the message text and then hands the message on, so capturing does not hide the
// output from whoever was listening before.
void captureLog(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    g_logLines << message;
    if (g_previousHandler) g_previousHandler(type, context, message);
}

// Serves `body` as the track's own stream, with the headers a service needs.
void serveOwnStream(AudioPlayerService& player, TrackSource source, const QUrl& url) {
    // The address is captured by value because the provider stays with the resolver after this
    // function has returned.
    player.defaultResolver()->setOwnStreamProvider(source, [url](Track) -> QCoro::Task<std::optional<StreamChoice>> {
        // The origin is left unknown here, yet streamChoiceOrder sees "own" in streamOpened for a
        // stream served this way, so the origin is settled after the provider has answered.
        co_return StreamChoice{url,
                               {{"Referer", "https://music.example/"},
                                {"X-Sorvane-Test", "token-123"},
                                {"User-Agent", "SorvaneTest/1.0"}},
                               StreamOrigin::unknown};
    });
}

// A listening room that the player is in (or not); it only records what it is asked.
class RoomStub : public JamBridge {
public:
    // Read afresh by isInRoom(), so a test sets it before it starts a track. The request methods
    // do nothing: a play command handed to the room rather than to the engine would show as a
    // track that never starts.
    bool inRoom = false;
    bool isInRoom() const override { return inRoom; }
    bool isHost() const override { return false; }
    void requestPlayTrack(const Track&, qint64) override {}
    void requestPause() override {}
    void requestResume() override {}
    void requestSeek(qint64) override {}
};

// The offline store as the stream choice reads it: a file once "downloaded".
class OfflineStub : public OfflineFileSource {
public:
    // Empty means nothing is stored. It is looked up at the time of the call, so a test can
    // "store" a file between two plays of the same track.
    QString path;
    std::optional<QString> offlineFile(const Track&) const override {
        if (path.isEmpty()) return std::nullopt;
        return path;
    }
};

// The id gets the "hitmo:" prefix whatever the source argument is: remoteTrack("bad") has the id
// "hitmo:bad". The 1000 ms are nominal and need not match the length of the stream a test serves.
Track remoteTrack(const QString& id, TrackSource source = TrackSource::hitmo) {
    return Track(QStringLiteral("hitmo:") + id, id, source, QStringLiteral("Remote ") + id, QStringLiteral("Artist"), 1000);
}

}  // namespace

// A WAV served as a file server does: whole, or from a byte on for a range request (a seek).
static FakeResponse rangedWav(const QByteArray& wav, const RecordedRequest& request) {
    // Starts as a reply with the whole file and is turned into a partial one below only if the
    // request asks for a later part.
    FakeResponse response = FakeResponse::text(wav, "audio/wav");
    response.headers << qMakePair(QByteArray("Accept-Ranges"), QByteArray("bytes"));
    const QByteArray range = request.header("Range");
    if (range.startsWith("bytes=")) {
        // Takes the digits between "bytes=" and the dash. For "bytes=1000-" the dash is at index
        // 10, so mid(6, 4) gives "1000". An end given after the dash is ignored: the reply runs to
        // the end of the file.
        const qsizetype from = range.mid(6, range.indexOf('-') - 6).toLongLong();
        // A start of 0, a start at or past the end, and text that is not a number (toLongLong
        // gives 0) all keep the whole-file reply. So does "bytes=-500", where nothing stands
        // before the dash.
        if (from > 0 && from < wav.size()) {
            response.status = 206;
            response.body = wav.mid(from);
            // The last byte in this header is inclusive, hence the minus one. For a file of 1000
            // bytes read from 400 it says "bytes 400-999/1000", with a body of 600 bytes.
            response.headers << qMakePair(QByteArray("Content-Range"),
                                          QByteArray("bytes ") + QByteArray::number(from) + '-' +
                                              QByteArray::number(wav.size() - 1) + '/' + QByteArray::number(wav.size()));
        }
    }
    return response;
}

// Qt Test runs init() and cleanup() around every test function and every data row, so each case
// has a home of its own, and each builds its own player. Playback runs in real time except with
// the pcm output, so the checks poll with QTRY macros, and tone lengths are chosen to outlast the
// waits made while they play.
class TestAudioPlayer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The fade switch is written after the test's home is made, so that it belongs to that home.
    // Tests that want fades turn them on again before they build or use the player.
    void init() {
        m_home = std::make_unique<TempHome>();
        disableFades();
    }
    // Runs after the test function has returned, when its local players are already destroyed, so
    // the home goes last.
    void cleanup() { m_home.reset(); }

    void playsLocalFilesAndReportsPosition_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("wav") << "wav";
        QTest::newRow("flac") << "flac";
    }
    void playsLocalFilesAndReportsPosition() {
        QFETCH(QString, kind);
        AudioPlayerService player(nullOutput());
        const Track track = kind == QLatin1String("wav") ? wavTrack(m_home->path(), "a", 2.0)
                                                         : flacTrack(m_home->path(), "a", 2.0);
        QSignalSpy positions(&player, &AudioPlayerService::positionChanged);
        player.playTrack(track);
        // Checked without running the event loop: playTrack() has to mark buffering and set the
        // current track before it returns, not when the engine answers.
        QVERIFY(player.isBuffering());
        QCOMPARE(player.currentTrack()->id, track.id);
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(player.positionMs() > 300, 5000);
        QVERIFY(!player.isBuffering());
        QVERIFY(player.hasMedia());
        QTRY_COMPARE_WITH_TIMEOUT(player.durationMs(), 2000, 3000);
        QVERIFY(player.progress() > 0.0 && player.progress() < 1.0);
        // Position notifications are throttled to one per 60 ms at most.
        positions.clear();
        // 600 ms at one notification per 60 ms gives 10, and one more may fall on the edge of the
        // window, hence 11. The lower bound of 3 shows that notifications do come, since none at
        // all would also pass the upper one.
        QTest::qWait(600);
        QVERIFY2(positions.count() <= 11, qPrintable(QString::number(positions.count())));
        QVERIFY(positions.count() >= 3);
    }

    // The tone lasts 6 s and must be completed in under 5 s, which playback in real time could not
    // do.
    void pcmOutputRunsUntimed() {
        AudioPlayerOptions options = nullOutput();
        options.engine.audioOutput = QStringLiteral("pcm");
        options.engine.pcmFile = m_home->file("out.wav");
        AudioPlayerService player(options);
        QSignalSpy completed(&player, &AudioPlayerService::trackCompleted);
        QElapsedTimer clock;
        clock.start();
        player.playTrack(wavTrack(m_home->path(), "a", 6.0));
        QTRY_COMPARE_WITH_TIMEOUT(completed.count(), 1, 5000);
        QVERIFY2(clock.elapsed() < 5000, "pcm output should not wait for real time");
        // 44100 * 4 = 176400 bytes is one second of 16-bit stereo, so the file must hold real
        // sound and not just a header. It is polled, as the last data may be written after the
        // completion signal.
        QTRY_VERIFY(QFileInfo(m_home->file("out.wav")).size() > 44100 * 4);
    }

    void listenersRunOnEveryChange() {
        AudioPlayerService player(nullOutput());
        int calls = 0;
        const int id = player.addListener([&calls] { ++calls; });
        player.playTrack(wavTrack(m_home->path(), "a", 1.0));
        QTRY_VERIFY_WITH_TIMEOUT(calls > 3, 5000);
        // After removal the counter must stand still. toggleShuffle() is the change used to try
        // it, because it needs no engine and no waiting.
        player.removeListener(id);
        const int before = calls;
        player.toggleShuffle();
        QCOMPARE(calls, before);
    }

    void httpStreamCarriesRequestHeaders() {
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        ToneSpec spec;
        spec.seconds = 1.5;
        server.route("GET", "/stream/1", FakeResponse::text(makeWav(spec), "audio/wav"));
        AudioPlayerService player(nullOutput());
        serveOwnStream(player, TrackSource::hitmo, server.url("/stream/1"));
        // The spy exists before playTrack(), as buffering turns on inside that call and the first
        // entry would otherwise be missed.
        QSignalSpy buffering(&player, &AudioPlayerService::bufferingStreamChanged);
        player.playTrack(remoteTrack("1"));
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 8000);
        QTRY_VERIFY_WITH_TIMEOUT(player.positionMs() > 200, 5000);
        // Buffering begins with the resolution and ends once; each change is delivered once.
        QVERIFY(buffering.size() >= 2);
        // Even entries must be true and odd ones false: true, false, true, false. A value sent
        // twice shifts the parity and fails here.
        for (int i = 0; i < buffering.size(); ++i) QCOMPARE(buffering[i].first().toBool(), i % 2 == 0);
        QVERIFY(!player.isBuffering());
        const auto requests = server.requestsTo("/stream/1");
        QVERIFY(!requests.isEmpty());
        QCOMPARE(requests.first().header("Referer"), QByteArray("https://music.example/"));
        QCOMPARE(requests.first().header("X-Sorvane-Test"), QByteArray("token-123"));
        QCOMPARE(requests.first().header("User-Agent"), QByteArray("SorvaneTest/1.0"));
        int agents = 0;
        // Counts the header instead of only reading the first one: the stream's own agent has to
        // replace the engine's default, not be sent beside it. Header names are compared without
        // case, as HTTP treats them.
        for (const auto& [name, value] : requests.first().headers)
            if (name.compare("User-Agent", Qt::CaseInsensitive) == 0) ++agents;
        QCOMPARE(agents, 1);
    }

    // Which stream a track plays: a room's address only while in the room and never stuck on a dead
    // one; an offline file stored since the last play beats the address cached then.
    void streamChoiceOrder_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("room address outside a room") << "stale room";
        QTest::newRow("dead room address in a room") << "dead room";
        QTest::newRow("offline file stored since") << "offline";
    }
    // All three rows start with a track that carries a room address, and all must first play the
    // own stream. What was chosen is read from streamOpened, and the server's request list
    // confirms it.
    void streamChoiceOrder() {
        QFETCH(QString, kind);
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        ToneSpec spec;
        spec.seconds = 1.0;
        server.route("GET", "/own", FakeResponse::text(makeWav(spec), "audio/wav"));
        AudioPlayerService player(nullOutput());
        serveOwnStream(player, TrackSource::hitmo, server.url("/own"));
        auto room = std::make_shared<RoomStub>();
        // True in one row only. In the other two the player is outside a room, so the address
        // carried by the track must be passed over without being tried.
        room->inRoom = kind == "dead room";
        player.setJamBridge(room);
        auto offline = std::make_shared<OfflineStub>();
        player.defaultResolver()->setOfflineSource(offline);
        Track track = remoteTrack("9");
        // A public address that leads nowhere (outside traffic ends at a closed port in tests).
        track.extra.insert("jamStreamUrl", "http://room.example/room.mp3");
        PlayOptions options;
        options.fromJam = room->inRoom;  // a room's own command
        QStringList opened;
        connect(&player, &AudioPlayerService::streamOpened, this,
                [&opened](const Track&, const StreamChoice& choice) { opened << streamOriginName(choice.origin); });
        player.playTrack(track, options);
        // The wait is longer than elsewhere because in the "dead room" row the engine has to fail
        // on the room's address before the own stream gets its turn.
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 12000);
        // The exact list matters: in the "dead room" row the failed address must not appear as an
        // opened stream before "own".
        QCOMPARE(opened, QStringList{"own"});
        QVERIFY(!server.requestsTo("/own").isEmpty());
        if (kind == "offline") {
            // localTrack() hands the file path to Track as its second argument, and it is read
            // back here as sourceId. The file appears after the first play, when the own address
            // has already been used.
            offline->path = wavTrack(m_home->path(), "stored", 1.0).sourceId;
            // Counted before the second play, so that the comparison at the end shows that no
            // further request went to the own address.
            const qsizetype ownRequests = server.requestsTo("/own").size();
            player.playTrack(track);
            QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 2, 8000);
            QCOMPARE(opened.last(), QStringLiteral("offline"));
            QCOMPARE(server.requestsTo("/own").size(), ownRequests);
        }
    }

    void hlsStreamOfMp3Segments() {
        // SoundCloud hands out HLS playlists; every segment request carries the stream's headers.
        const QString lame = QStandardPaths::findExecutable(QStringLiteral("lame"));
        // The segments have to be real MP3 data, which the test makes with an outside encoder.
        // Without it the test is skipped, not failed.
        if (lame.isEmpty()) QSKIP("lame is not installed");
        ToneSpec spec;
        spec.seconds = 2.0;
        const QString wav = m_home->file("seg.wav");
        const QString mp3 = m_home->file("seg.mp3");
        QVERIFY(writeBytes(wav, makeWav(spec)));
        QCOMPARE(QProcess::execute(lame, {"--silent", "-b", "128", wav, mp3}), 0);
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        // The segment paths are resolved against the playlist's address, so they come back to this
        // server. The ENDLIST tag marks the list as complete; without it the player would take it
        // for a live stream and wait for more segments instead of completing.
        server.route("GET", "/playlist.m3u8",
                     FakeResponse::text("#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:3\n#EXT-X-MEDIA-SEQUENCE:0\n"
                                        "#EXTINF:2.0,\n/seg/0.mp3\n#EXTINF:2.0,\n/seg/1.mp3\n#EXT-X-ENDLIST\n",
                                        "application/vnd.apple.mpegurl"));
        // One file answers for both segments through the wildcard, so the list plays as two times
        // 2 s.
        server.route("GET", "/seg/*", FakeResponse::fromFile(mp3, "audio/mpeg"));
        AudioPlayerService player(nullOutput());
        serveOwnStream(player, TrackSource::hitmo, server.url("/playlist.m3u8"));
        QSignalSpy completed(&player, &AudioPlayerService::trackCompleted);
        player.playTrack(remoteTrack("hls"));
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying() && player.positionMs() > 200, 8000);
        QTRY_COMPARE_WITH_TIMEOUT(completed.count(), 1, 10000);
        const auto segments = server.requestsTo("/seg/*");
        // Both segments must have been fetched, otherwise the header check in the loop could pass
        // on an empty or half-read list.
        QVERIFY(segments.size() >= 2);
        for (const RecordedRequest& request : segments)
            QCOMPARE(request.header("X-Sorvane-Test"), QByteArray("token-123"));
    }

    void badStreamsLeaveAClearState_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("404") << 0;
        QTest::newRow("stall") << 1;
        QTest::newRow("not audio") << 2;
        QTest::newRow("closed at once") << 3;
    }
    // Whatever way a stream fails, the outcome must be the same: exactly one error, neither
    // playing nor buffering, the queue untouched, the failed track still current, and a player
    // that can play something else.
    void badStreamsLeaveAClearState() {
        QFETCH(int, kind);
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        FakeResponse response;
        switch (kind) {
        case 0: response = FakeResponse::withStatus(404, "missing"); break;
        // A stalled reply brings no error of its own, so the engine's network timeout has to end
        // the wait. nullOutput() sets that to 3 s, well inside the 15 s allowed below.
        case 1: response.stall = true; break;
        case 2: response = FakeResponse::text("this is not audio at all", "audio/mpeg"); break;
        case 3: response.closeConnection = true; break;
        }
        server.route("GET", "/bad", response);
        AudioPlayerService player(nullOutput());
        serveOwnStream(player, TrackSource::hitmo, server.url("/bad"));
        const Track other = wavTrack(m_home->path(), "other", 1.0);
        // Gives the player something to move on to. After the failure "bad" must still be the
        // current track, so an error does not skip ahead as the end of a track does.
        player.addToQueue(other);
        QSignalSpy errors(&player, &AudioPlayerService::playbackError);
        g_logLines.clear();
        g_previousHandler = qInstallMessageHandler(captureLog);
        player.playTrack(remoteTrack("bad"));
        QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 15000);
        qInstallMessageHandler(g_previousHandler);
        // Shows that the player's messages did reach the capture; without this the search for an
        // address would also pass on an empty log.
        QVERIFY(g_logLines.filter(QStringLiteral("[AudioPlayer]")).size() >= 2);
        // Stream addresses never reach the log.
        QVERIFY2(g_logLines.filter(QStringLiteral("127.0.0.1")).isEmpty(), qPrintable(g_logLines.join('\n')));
        QVERIFY(!player.isBuffering());
        QVERIFY(!player.isPlaying());
        // The two entries are "other", queued beforehand, and "bad", which playTrack() added.
        QCOMPARE(player.queue().size(), 2);
        QCOMPARE(player.currentTrack()->id, QStringLiteral("hitmo:bad"));
        // No stream address reaches a log or an error text.
        QVERIFY(!errors.first().first().toString().contains(QStringLiteral("127.0.0.1")));
        // The player still works afterwards.
        player.playTrack(other);
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 5000);
    }

    void notAudioLocalFileFails() {
        const QString path = m_home->file("fake.mp3");
        // The name says MP3 but the bytes hold no audio, so the failure has to come from the
        // content and not from a missing file.
        QVERIFY(writeBytes(path, QByteArray(4096, 'x')));
        AudioPlayerService player(nullOutput());
        QSignalSpy errors(&player, &AudioPlayerService::playbackError);
        player.playTrack(localTrack(path, "fake"));
        QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 8000);
        QVERIFY(!player.isBuffering());
        QVERIFY(!player.isPlaying());
    }

    void serverClosingMidwayEndsCleanly() {
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        ToneSpec spec;
        spec.seconds = 3.0;
        FakeResponse response = FakeResponse::text(makeWav(spec), "audio/wav");
        // The server hangs up after a quarter of the body, about 0.75 s of the 3 s tone. The size
        // is taken from the finished response, so this line has to follow the one that builds it.
        response.closeAfterBytes = response.body.size() / 4;
        server.route("GET", "/cut", response);
        AudioPlayerService player(nullOutput());
        serveOwnStream(player, TrackSource::hitmo, server.url("/cut"));
        player.playTrack(remoteTrack("cut"));
        // Either the end of what arrived or an error: both end playback without buffering.
        QTRY_VERIFY_WITH_TIMEOUT(player.positionMs() > 0 || !player.isBuffering(), 8000);
        QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying() && !player.isBuffering(), 15000);
        QCOMPARE(player.queue().size(), 1);
    }

    void newerPlayTrackWins() {
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        ToneSpec spec;
        FakeResponse slow = FakeResponse::text(makeWav(spec), "audio/wav");
        // The reply comes 1.5 s late, long after the second playTrack() call has taken over.
        slow.delayMs = 1500;
        server.route("GET", "/slow", slow);
        AudioPlayerService player(nullOutput());
        serveOwnStream(player, TrackSource::hitmo, server.url("/slow"));
        const Track fast = wavTrack(m_home->path(), "fast", 3.0);
        player.playTrack(remoteTrack("slow"));
        // Gives the first track time to begin starting, so that the second call replaces work
        // under way and not merely a call that had no effect yet.
        QTest::qWait(100);
        player.playTrack(fast);
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 5000);
        // 2.5 s is longer than the 1.5 s delay, so a late reply has had its chance to take over,
        // and shorter than the 3 s tone, so the newer track must still be playing.
        QTest::qWait(2500);
        QCOMPARE(player.currentTrack()->id, fast.id);
        QVERIFY(player.isPlaying());
        // Without a queue in the options playTrack() adds the track to the present queue, so the
        // replaced track stays listed.
        QCOMPARE(player.queue().size(), 2);
    }

    void endOfTrackGoesToNext() {
        AudioPlayerService player(nullOutput());
        const TrackList queue{wavTrack(m_home->path(), "one", 0.6), wavTrack(m_home->path(), "two", 2.0)};
        QSignalSpy completed(&player, &AudioPlayerService::trackCompleted);
        PlayOptions options;
        options.queue = queue;
        options.index = 0;
        player.playTrack(queue[0], options);
        QTRY_COMPARE_WITH_TIMEOUT(completed.count(), 1, 6000);
        // Polled, because the step to the next entry may follow the completion signal and not be
        // done when it is sent.
        QTRY_COMPARE_WITH_TIMEOUT(player.currentIndex(), 1, 3000);
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 5000);
        QCOMPARE(player.currentTrack()->title, QStringLiteral("two"));
    }

    void endOfQueueStops() {
        AudioPlayerService player(nullOutput());
        const Track only = wavTrack(m_home->path(), "only", 0.5);
        QSignalSpy completed(&player, &AudioPlayerService::trackCompleted);
        player.playTrack(only);
        QTRY_COMPARE_WITH_TIMEOUT(completed.count(), 1, 6000);
        QTRY_VERIFY(!player.isPlaying());
        // The queue keeps its place at the finished track with the position back at 0, rather than
        // losing the current entry. That is what lets playOrPause() start it again.
        QCOMPARE(player.currentIndex(), 0);
        QCOMPARE(player.positionMs(), 0);
        // Playing again opens the track anew.
        player.playOrPause();
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 5000);
    }

    void repeatOnePlaysTheTrackAgain() {
        AudioPlayerService player(nullOutput());
        const TrackList queue{wavTrack(m_home->path(), "one", 0.5), wavTrack(m_home->path(), "two", 1.0)};
        player.toggleRepeat();
        QVERIFY(player.isRepeatOne());
        QSignalSpy completed(&player, &AudioPlayerService::trackCompleted);
        PlayOptions options;
        options.queue = queue;
        player.playTrack(queue[0], options);
        // The second completion can only come from a second run. As "one" lasts 0.5 s and the
        // index is still 0, the track was repeated and "two" was not reached.
        QTRY_COMPARE_WITH_TIMEOUT(completed.count(), 2, 8000);
        QCOMPARE(player.currentIndex(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 5000);
    }

    void shuffleWrapsAndShuffleQueueKeepsCurrentFirst() {
        AudioPlayerService player(nullOutput());
        TrackList queue;
        for (int i = 0; i < 6; ++i) queue << wavTrack(m_home->path(), QStringLiteral("t%1").arg(i), 3.0);
        PlayOptions options;
        options.queue = queue;
        options.index = 5;
        player.playTrack(queue[5], options);
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 5000);
        // Without shuffle the end of the queue goes nowhere.
        QCoro::waitFor(player.next());
        QCOMPARE(player.currentIndex(), 5);
        player.toggleShuffle();
        QCoro::waitFor(player.next());
        // From the last entry next() with shuffle on wraps to index 0. The result is fixed, not
        // random, which is why the test can name t0 here and t1 after the next step.
        QCOMPARE(player.currentIndex(), 0);
        QCOMPARE(player.currentTrack()->title, QStringLiteral("t0"));

        QCoro::waitFor(player.next());  // now t1
        // The current track t1 is at index 1 and must move to the front, so the index becomes 0
        // while the same track stays current.
        player.shuffleQueue();
        QCOMPARE(player.currentIndex(), 0);
        QCOMPARE(player.queue().first().title, QStringLiteral("t1"));
        QStringList titles;
        for (const Track& t : player.queue()) titles << t.title;
        // The new order is random, so the titles are sorted before comparing: this checks that no
        // entry was lost or doubled, not how they were arranged.
        titles.sort();
        QCOMPARE(titles, (QStringList{"t0", "t1", "t2", "t3", "t4", "t5"}));
    }

    void previousUnderAndOverFourSeconds() {
        AudioPlayerService player(nullOutput());
        const TrackList queue{wavTrack(m_home->path(), "one", 8.0), wavTrack(m_home->path(), "two", 8.0)};
        PlayOptions options;
        options.queue = queue;
        options.index = 1;
        // Starting at 5 s puts the position past the 4 s limit at once, without waiting for the
        // tone to get there.
        options.initialPositionMs = 5000;
        player.playTrack(queue[1], options);
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying() && player.positionMs() >= 5000, 5000);
        QCoro::waitFor(player.previous());
        QCOMPARE(player.currentIndex(), 1);  // over 4 s: back to the start
        QVERIFY(player.positionMs() < 1000);
        // Waits until the track runs again from its start. The position is then just over 100 ms,
        // far below 4 s, so the next previous() has to change the entry.
        QTRY_VERIFY_WITH_TIMEOUT(player.positionMs() > 100, 3000);
        QCoro::waitFor(player.previous());
        QCOMPARE(player.currentIndex(), 0);  // under 4 s: the previous entry
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 5000);
        // At the first entry under 4 s it seeks to the start.
        QCoro::waitFor(player.previous());
        QCOMPARE(player.currentIndex(), 0);
    }

    void sleepTimerAtEndOfTrackPauses() {
        AudioPlayerService player(nullOutput());
        const TrackList queue{wavTrack(m_home->path(), "one", 0.6), wavTrack(m_home->path(), "two", 2.0)};
        PlayOptions options;
        options.queue = queue;
        player.playTrack(queue[0], options);
        // Set before the event loop runs again, so the 0.6 s track cannot end before the timer is
        // in place.
        player.startSleepTimerAtEndOfTrack();
        QVERIFY(player.stopAtEndOfTrack());
        QSignalSpy completed(&player, &AudioPlayerService::trackCompleted);
        QTRY_COMPARE_WITH_TIMEOUT(completed.count(), 1, 6000);
        // Time for a wrong step to "two" to show itself. The end-of-track mark is also used up by
        // then, so it stops one track and not the following ones.
        QTest::qWait(300);
        QCOMPARE(player.currentIndex(), 0);
        QVERIFY(!player.isPlaying());
        QVERIFY(!player.stopAtEndOfTrack());
    }

    void timedSleepTimerPausesAndCounts() {
        AudioPlayerService player(nullOutput());
        player.playTrack(wavTrack(m_home->path(), "long", 10.0));
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 5000);
        player.startSleepTimerAtEndOfTrack();
        player.startSleepTimer(1500);
        QVERIFY(!player.stopAtEndOfTrack());  // one replaces the other
        QVERIFY(player.hasSleepTimer());
        QVERIFY(*player.sleepTimerRemainingMs() <= 1500);
        QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying(), 4000);
        // A timer that has fired must leave nothing behind: hasSleepTimer() is false and the
        // remaining time has no value, rather than being 0.
        QVERIFY(!player.hasSleepTimer());
        QVERIFY(!player.sleepTimerRemainingMs());
        player.startSleepTimer(60000);
        player.cancelSleepTimer();
        QVERIFY(!player.hasSleepTimer());
    }

    void savedStateIsRestoredByANewInstance() {
        const TrackList queue{wavTrack(m_home->path(), "one", 5.0), wavTrack(m_home->path(), "two", 5.0)};
        {
            // The inner scope destroys the first player before the second one is built, so the
            // second can take its state only from what was saved.
            AudioPlayerService player(nullOutput());
            player.setVolume(42);
            // The second argument asks for the rate to be remembered. volumeAndRateAreClamped
            // leaves it out and finds no "playback_rate" in the settings.
            QCoro::waitFor(player.setPlaybackRate(1.25, true));
            PlayOptions options;
            options.queue = queue;
            options.index = 1;
            player.playTrack(queue[1], options);
            QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 5000);
            QCoro::waitFor(player.seek(2000));
            QCoro::waitFor(player.pause());
        }
        TempHome::restart();
        AudioPlayerService restored(nullOutput());
        QCOMPARE(restored.queue().size(), 2);
        QCOMPARE(restored.currentIndex(), 1);
        QCOMPARE(restored.currentTrack()->id, queue[1].id);
        // The track may play on for a moment between the seek and the pause, so up to 500 ms past
        // the sought position is accepted.
        QVERIFY(restored.positionMs() >= 2000 && restored.positionMs() < 2500);
        QCOMPARE(restored.volume(), 42.0);
        QCOMPARE(restored.playbackRate(), 1.25);
        QVERIFY(!restored.hasMedia());
        // Nothing loaded yet: play opens the saved track at the saved position.
        QCoro::waitFor(restored.playOrPause());
        QTRY_VERIFY_WITH_TIMEOUT(restored.isPlaying(), 5000);
        QVERIFY(restored.positionMs() >= 2000);
        // Asks the engine itself, since the service could report 1.25 while the newly opened
        // stream ran at normal speed.
        QCOMPARE(restored.player()->property("speed").toDouble(), 1.25);
    }

    void corruptSavedStateStartsEmpty_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("movedAside");
        // Only text that does not parse is moved aside. The other two rows are valid JSON with
        // unusable values: they start empty as well, but no copy is kept.
        QTest::newRow("not json") << QByteArray("{\"queue\": [oops") << true;
        QTest::newRow("index out of range") << QByteArray(R"({"queue": [], "currentIndex": 7, "positionMs": 99})") << false;
        QTest::newRow("wrong types") << QByteArray(R"({"queue": 5, "currentTrack": "x", "currentIndex": "a"})") << false;
    }
    void corruptSavedStateStartsEmpty() {
        QFETCH(QByteArray, content);
        QFETCH(bool, movedAside);
        const QString path = QDir(AppPaths::applicationSupport()).filePath(QStringLiteral("player_state.json"));
        // Written before the player is built, as the state is read on construction: the checks
        // follow at once, with no event loop in between.
        QVERIFY(writeBytes(path, content));
        AudioPlayerService player(nullOutput());
        QVERIFY(!player.currentTrack());
        QCOMPARE(player.currentIndex(), -1);
        QVERIFY(player.queue().isEmpty());
        QCOMPARE(player.positionMs(), 0);
        const QStringList aside = QDir(AppPaths::applicationSupport()).entryList({QStringLiteral("player_state.json.corrupt-*")});
        QCOMPARE(!aside.isEmpty(), movedAside);
        QCoro::waitFor(player.playOrPause());  // nothing to play, nothing happens
        QVERIFY(!player.isPlaying());
    }

    // Read at every start: a number no track can reach must not end the program.
    void absurdSavedPositionIsBounded_data() {
        QTest::addColumn<QByteArray>("position");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("1e16") << QByteArray("1e16") << kMaxMediaMs;
        // Read as a double this rounds up to 2^63, one more than qint64 can hold, so it has to be
        // bounded before it is converted to an integer.
        QTest::newRow("INT64_MAX") << QByteArray("9223372036854775807") << kMaxMediaMs;
        QTest::newRow("1e300") << QByteArray("1e300") << kMaxMediaMs;
        QTest::newRow("negative") << QByteArray("-5000") << qint64(0);
        // The fraction is cut off, not rounded: 1500.7 gives 1500 and not 1501.
        QTest::newRow("fraction") << QByteArray("1500.7") << qint64(1500);
    }
    void absurdSavedPositionIsBounded() {
        QFETCH(QByteArray, position);
        QFETCH(qint64, expected);
        const Track track = wavTrack(m_home->path(), "one", 3.0);
        // The position is pasted in as raw text, so the parser meets the number exactly as the row
        // spells it. The queue is empty and the index -1, yet the current track is restored from
        // its own entry.
        const QByteArray state = R"({"queue": [], "currentIndex": -1, "positionMs": )" + position +
                                 R"(, "currentTrack": )" + QJsonDocument(track.toJson()).toJson(QJsonDocument::Compact) + "}";
        QVERIFY(writeBytes(QDir(AppPaths::applicationSupport()).filePath(QStringLiteral("player_state.json")), state));
        AudioPlayerService player(nullOutput());
        QVERIFY(player.currentTrack());
        // The track lasts 3 s, but the upper rows expect kMaxMediaMs: the saved position is held
        // to the general limit, not to the track's length. The seek that follows must obey the
        // same limit.
        QCOMPARE(player.positionMs(), expected);
        QCoro::waitFor(player.seek(std::numeric_limits<qint64>::max()));
        QVERIFY(player.positionMs() <= kMaxMediaMs);
    }

    // A stream longer than the engine reads ahead: it is not taken whole into memory, and a seek
    // past what was read fetches the rest with a range request and plays on from there.
    void seekPastTheStreamsReadAhead() {
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        ToneSpec spec;
        spec.seconds = 150.0;  // 26 MB of 16-bit stereo
        const QByteArray wav = makeWav(spec);
        // The route takes a function because the reply depends on the Range header. Capturing the
        // QByteArray by value shares its data, so the 26 MB are not copied.
        server.route("GET", "/stream/long", [wav](const RecordedRequest& request) { return rangedWav(wav, request); });
        AudioPlayerService player(nullOutput());
        serveOwnStream(player, TrackSource::hitmo, server.url("/stream/long"));
        player.playTrack(remoteTrack("long"));
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 8000);
        QTRY_VERIFY_WITH_TIMEOUT(player.positionMs() > 200, 5000);
        QTest::qWait(500);
        QCoro::waitFor(player.seek(140000));
        // Being 300 ms past the target shows that sound moves on after the seek; the sought
        // position alone could be reported before any data arrived.
        QTRY_VERIFY_WITH_TIMEOUT(player.positionMs() > 140300, 8000);
        QVERIFY(player.isPlaying());
        qsizetype furthest = 0;
        for (const RecordedRequest& request : server.requestsTo("/stream/long")) {
            const QByteArray range = request.header("Range");
            // Reads the start of the range as rangedWav() does and keeps the greatest. Requests
            // for the whole file leave it at 0.
            if (range.startsWith("bytes=")) furthest = std::max(furthest, qsizetype(range.mid(6, range.indexOf('-') - 6).toLongLong()));
        }
        // 140 s in is near byte 140 * 176400 = 24.7 million of 26.5 million. Asking for more than
        // half leaves room for a reader that starts somewhat earlier, while plain reading from the
        // start would leave the value at 0.
        QVERIFY2(furthest > wav.size() / 2, qPrintable(QString::number(furthest)));
    }

    void pauseResumeAndSeek() {
        AudioPlayerService player(nullOutput());
        player.playTrack(wavTrack(m_home->path(), "long", 10.0));
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 5000);
        QCoro::waitFor(player.playOrPause());
        QVERIFY(!player.isPlaying());
        // The service marks the pause at once, but the engine follows in its own time, so its
        // state is polled.
        QTRY_COMPARE(player.player()->isPaused(), true);
        const qint64 at = player.positionMs();
        QTest::qWait(300);
        QVERIFY(qAbs(player.positionMs() - at) < 100);
        QCoro::waitFor(player.seek(6000));
        // Exact, because a paused player has to report the sought position itself and nothing is
        // playing that could move it.
        QCOMPARE(player.positionMs(), 6000);
        QCoro::waitFor(player.playOrPause());
        QVERIFY(player.isPlaying());
        QTRY_VERIFY_WITH_TIMEOUT(player.positionMs() > 6100, 3000);
    }

    void volumeFadeOnPause() {
        // Undoes the switch made in init(). The long fade of 1.5 s leaves time to look at the
        // engine in the middle of it.
        SettingsStore::instance().setBool(QStringLiteral("sorvane_enable_volume_fade"), true);
        SettingsStore::instance().setInt(QStringLiteral("sorvane_volume_fade_duration"), 1500);
        AudioPlayerService player(nullOutput());
        player.setVolume(80);
        player.playTrack(wavTrack(m_home->path(), "long", 10.0));
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(player.player()->property("volume").toDouble(), 80.0, 5000);  // faded in
        // Not waited for, unlike the other pauses: waiting could let the fade finish before the
        // checks that need it still running.
        player.pause();
        QVERIFY(!player.isPlaying());      // marked at once
        QTest::qWait(150);
        // The fade works on the engine's volume, which must lie between 0 and 80 here. The
        // service's own volume stays at the 80 that was set, as the last check shows.
        const double mid = player.player()->property("volume").toDouble();
        QVERIFY2(mid > 0 && mid < 80, qPrintable(QString::number(mid)));
        QVERIFY(!player.player()->isPaused());  // still fading
        QTRY_VERIFY_WITH_TIMEOUT(player.player()->isPaused(), 5000);
        QCOMPARE(player.volume(), 80.0);
    }

    void volumeFadesAcrossATrackChange() {
        SettingsStore::instance().setBool(QStringLiteral("sorvane_enable_volume_fade"), true);
        SettingsStore::instance().setInt(QStringLiteral("sorvane_volume_fade_duration"), 200);
        AudioPlayerService player(nullOutput());
        player.setVolume(60);
        const Track first = wavTrack(m_home->path(), "first", 10.0);
        const Track second = wavTrack(m_home->path(), "second", 10.0);
        PlayOptions options;
        // Starting the first track at 6 s keeps the two apart by position alone: anything from the
        // first is above 6000, anything from the second stays below 3000 for the length of this
        // test.
        options.initialPositionMs = 6000;
        player.playTrack(first, options);
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying() && player.positionMs() > 6000, 5000);
        player.playTrack(second);
        // While the first track fades out its positions no longer count.
        for (int i = 0; i < 10; ++i) {
            // Ten looks 30 ms apart cover about 300 ms, the whole 200 ms fade-out and the change
            // after it.
            QVERIFY2(player.positionMs() < 3000, qPrintable(QString::number(player.positionMs())));
            QTest::qWait(30);
        }
        QTRY_COMPARE_WITH_TIMEOUT(player.player()->property("volume").toDouble(), 60.0, 3000);
        QVERIFY(player.isPlaying());
        QVERIFY(player.positionMs() < 3000);
    }

    // A pause pressed while the next track is still starting (its address being found, the track
    // before fading out, its stream opening) holds: the stream opens paused and stays so until play.
    void pauseWhileATrackStartsHolds_data() {
        QTest::addColumn<QString>("phase");
        QTest::newRow("address being found") << "resolve";
        QTest::newRow("stream opening") << "open";
        QTest::newRow("track before fading out") << "fade";
    }
    // The server is declared before the player so that it is destroyed after it and is still there
    // while the player closes its stream.
    void pauseWhileATrackStartsHolds() {
        QFETCH(QString, phase);
        LoopbackHttpServer server;
        AudioPlayerService player(nullOutput());
        QVERIFY(prepareStart(phase, server, player));
        // Created after prepareStart(), since in the "fade" phase the track before has already
        // opened a stream, which would make the count 2.
        QSignalSpy opened(&player, &AudioPlayerService::streamOpened);
        player.playTrack(remoteTrack("next"));
        // 150 ms falls inside all three phases: the address and the stream are each held back for
        // 700 ms, and the fade-out lasts 600 ms.
        QTest::qWait(150);
        player.pause();
        QVERIFY(!player.isPlaying());
        // The pause does not cancel the start: the stream still opens, but in a paused engine. The
        // 400 ms after that would show any playback that began by itself.
        QTRY_COMPARE_WITH_TIMEOUT(opened.count(), 1, 8000);
        QCOMPARE(player.currentTrack()->id, remoteTrack("next").id);
        QVERIFY(player.player()->isPaused());
        QTest::qWait(400);
        QVERIFY(!player.isPlaying());
        QVERIFY2(player.positionMs() < 100, qPrintable(QString::number(player.positionMs())));
        // Play goes on from there.
        QCoro::waitFor(player.play());
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying() && player.positionMs() > 200, 5000);
        QVERIFY(!player.player()->isPaused());
    }

    // A seek made while the track is still starting is where it plays from (it was dropped: the
    // stream opened at its start while the position read the seek's).
    void seekWhileATrackStartsHolds_data() { pauseWhileATrackStartsHolds_data(); }
    void seekWhileATrackStartsHolds() {
        QFETCH(QString, phase);
        LoopbackHttpServer server;
        AudioPlayerService player(nullOutput());
        QVERIFY(prepareStart(phase, server, player));
        player.playTrack(remoteTrack("next"));
        QTest::qWait(150);
        QCoro::waitFor(player.seek(6000));
        QCOMPARE(player.positionMs(), 6000);
        // Follows the lowest position reported after the seek. A stream that opened at its start
        // would pull it down near 0, even if a later jump put it right. 5900 leaves 100 ms for an
        // inexact seek.
        qint64 lowest = player.positionMs();
        connect(&player, &AudioPlayerService::positionChanged, this, [&] { lowest = qMin(lowest, player.positionMs()); });
        // Playing from the start would need more than 6 s to reach 6300, so within 4 s this can
        // only come true if the seek was kept.
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying() && player.positionMs() > 6300, 4000);
        QCOMPARE(player.currentTrack()->id, remoteTrack("next").id);
        QVERIFY2(lowest >= 5900, qPrintable(QString::number(lowest)));
        if (phase == QLatin1String("fade")) QTest::qWait(700);  // the fade-in ends before the player goes
    }

    void volumeAndRateAreClamped_data() {
        QTest::addColumn<double>("volume");
        QTest::addColumn<double>("expectedVolume");
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("expectedRate");
        // The rows give the limits: volume stays within 0 to 100 and rate within 0.5 to 2.0.
        // Values inside pass unchanged.
        QTest::newRow("below") << -5.0 << 0.0 << 0.1 << 0.5;
        QTest::newRow("inside") << 55.5 << 55.5 << 1.15 << 1.15;
        QTest::newRow("above") << 250.0 << 100.0 << 3.0 << 2.0;
    }
    void volumeAndRateAreClamped() {
        QFETCH(double, volume);
        QFETCH(double, expectedVolume);
        QFETCH(double, rate);
        QFETCH(double, expectedRate);
        AudioPlayerService player(nullOutput());
        player.setVolume(volume);
        QCOMPARE(player.volume(), expectedVolume);
        // The settings must hold the bounded value too, so that 250 is not stored and read back
        // later.
        QCOMPARE(*SettingsStore::instance().getDouble(QStringLiteral("last_played_volume")), expectedVolume);
        QCoro::waitFor(player.setPlaybackRate(rate));
        QCOMPARE(player.playbackRate(), expectedRate);
        QVERIFY(!SettingsStore::instance().contains(QStringLiteral("playback_rate")));  // not remembered
        QCoro::waitFor(player.setBpm(138));
        // The tempo is turned into a rate against 120 beats per minute: 138 / 120 = 1.15.
        QCOMPARE(player.playbackRate(), 1.15);
    }

private:
    // Serves a 10 s tone as the remote track "next" and sets up the phase its start is to be caught
    // in: its address found late ("resolve"), its stream answered late ("open"), or a track before
    // it playing, to fade out ("fade").
    bool prepareStart(const QString& phase, LoopbackHttpServer& server, AudioPlayerService& player) {
        if (phase == QLatin1String("fade")) {
            SettingsStore::instance().setBool(QStringLiteral("sorvane_enable_volume_fade"), true);
            SettingsStore::instance().setInt(QStringLiteral("sorvane_volume_fade_duration"), 600);
        }
        // Listening comes before server.url() is asked for the address. Failures are returned as
        // false because QVERIFY cannot be used in a function with a result; the callers wrap the
        // call in QVERIFY instead.
        if (!server.listen()) return false;
        ToneSpec spec;
        spec.seconds = 10.0;
        const QByteArray wav = makeWav(spec);
        const int openMs = phase == QLatin1String("open") ? 700 : 0;
        server.route("GET", "/tone", [wav, openMs](const RecordedRequest& request) {
            FakeResponse response = rangedWav(wav, request);
            const QByteArray range = request.header("Range");
            // Delays the opening request, which has no range or starts at byte 0. A range from a
            // later byte is answered at once, so a seek is not slowed by the "open" phase.
            if (!range.startsWith("bytes=") || range == "bytes=0-") response.delayMs = openMs;
            return response;
        });
        const QUrl url = server.url("/tone");
        const int resolveMs = phase == QLatin1String("resolve") ? 700 : 0;
        player.defaultResolver()->setOwnStreamProvider(TrackSource::hitmo, [url, resolveMs](Track) -> QCoro::Task<std::optional<StreamChoice>> {
            // The sleep suspends the coroutine and leaves the event loop running, so the test can
            // pause or seek meanwhile. The captured values live in the lambda object, not in the
            // coroutine, so that object has to outlive the sleep.
            if (resolveMs > 0) co_await QCoro::sleepFor(std::chrono::milliseconds(resolveMs));
            co_return StreamChoice{url, {}, StreamOrigin::unknown};
        });
        // The other two phases begin with the test's own playTrack() call and need nothing playing
        // yet.
        if (phase != QLatin1String("fade")) return true;
        player.playTrack(wavTrack(m_home->path(), "before", 10.0));
        // The track before must really be sounding, or there would be nothing to fade out. On a
        // timeout this gives false and the calling test fails there.
        return QTest::qWaitFor([&] { return player.isPlaying() && player.positionMs() > 100; }, 5000);
    }

    // Set by init() and emptied by cleanup(), so it is valid only inside a test function and its
    // helpers.
    std::unique_ptr<TempHome> m_home;
};

// Runs on a QCoreApplication, which gives the event loop the player needs without a display.
QTEST_GUILESS_MAIN(TestAudioPlayer)
#include "tst_audio_player.moc"
