// The player sheets' controllers over the real services: the queue sheet against a real player
// (libmpv, null output) whose current track stays current through drags, removals and clearing; the
// speed sheet's steps and timer; the equalizer sheet's labels and the player's filter; the comments
// sheet's load; and the download queue's rows per status over the offline store fed by a loopback
// server.
#include "loopback_http_server.h"
#include "player_test_util.h"
#include "temp_home.h"

#include "core/player/equalizer_service.h"
#include "core/storage/offline_manager.h"
#include "ui/theme/shell_language.h"
#include "ui/widgets/sheets/player_sheet_controllers.h"

#include <QCoroTimer>
#include <QtTest>

#include <memory>

using namespace sorvane;
using test::FakeResponse;

namespace {
QStringList titles(const QVariantList& rows) {
    QStringList out;
    for (const QVariant& r : rows) out << r.toMap().value(QStringLiteral("title")).toString();
    return out;
}
QVariantMap rowFor(const QVariantList& rows, const QString& title) {
    for (const QVariant& r : rows)
        if (r.toMap().value(QStringLiteral("title")).toString() == title) return r.toMap();
    return {};
}
// The player's stream lookup as the offline store sees it: every track streams from one address.
class FixedResolver : public OfflineStreamResolver {
public:
    explicit FixedResolver(QString url) : url(std::move(url)) {}
    QCoro::Task<std::optional<OfflineStream>> resolveForDownload(const Track&) override {
        co_return OfflineStream{url, {}};
    }
    QString url;
};
Track remoteTrack(const QString& id, const QString& title) {
    Track t(id, id.section(':', 1), TrackSource::soundCloud, title, QStringLiteral("Artist ") + title, 1000);
    return t;
}
}  // namespace

class TestPlayerSheets : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempHome> m_home;
    std::unique_ptr<AudioPlayerService> m_player;

    TrackList startQueue(int count, int index) {
        static const char* names[] = {"Alpha", "Bravo", "Charlie", "Delta"};
        TrackList queue;
        for (int i = 0; i < count; ++i) queue << test::wavTrack(m_home->path(), names[i], 8.0, 330 + 110 * i);
        PlayOptions options;
        options.queue = queue;
        options.index = index;
        m_player->playTrack(queue[index], options);
        return queue;
    }

private Q_SLOTS:
    void init() {
        m_home = std::make_unique<test::TempHome>();
        test::disableFades();
        ShellLanguage::instance().setOverride(QStringLiteral("en"));
        m_player = std::make_unique<AudioPlayerService>(test::nullOutput());
    }
    void cleanup() {
        CommentsSheetController::setLoaderOverride({});
        m_player.reset();
        OfflineManager::resetInstance();
        m_home.reset();
    }

    // Drags keep the playing track current wherever it moves; a drop on its own place calls nothing.
    void queueReorderKeepsTheCurrentTrack() {
        const TrackList queue = startQueue(4, 1);
        QTRY_VERIFY_WITH_TIMEOUT(m_player->isPlaying(), 8000);
        QueueSheetController sheet;
        sheet.setPlayer(m_player.get());
        QCOMPARE(sheet.count(), 4);
        QCOMPARE(sheet.countText(), QStringLiteral("4 tracks"));
        QVERIFY(sheet.rows()[1].toMap().value(QStringLiteral("current")).toBool());

        QSignalSpy changes(&sheet, &QueueSheetController::changed);
        QVERIFY(!sheet.move(2, 2));
        QCOMPARE(changes.count(), 0);

        QVERIFY(sheet.move(1, 3));  // the current row itself
        QCOMPARE(titles(sheet.rows()), (QStringList{"Alpha", "Charlie", "Delta", "Bravo"}));
        QCOMPARE(m_player->currentIndex(), 3);
        QCOMPARE(m_player->currentTrack()->id, queue[1].id);
        QVERIFY(sheet.rows()[3].toMap().value(QStringLiteral("current")).toBool());

        QVERIFY(sheet.move(0, 3));  // a row from above the current one to below it
        QCOMPARE(titles(sheet.rows()), (QStringList{"Charlie", "Delta", "Bravo", "Alpha"}));
        QCOMPARE(m_player->currentIndex(), 2);
        QVERIFY(sheet.move(3, 0));  // and back above it
        QCOMPARE(m_player->currentIndex(), 3);
        QCOMPARE(m_player->currentTrack()->id, queue[1].id);
        QVERIFY(m_player->isPlaying());
    }

    // Removing the last entry while it plays moves to the one before; clearing keeps only the current
    // track; a tap on the current row pauses instead of restarting.
    void queueRemoveClearAndTap() {
        const TrackList queue = startQueue(3, 2);
        QTRY_VERIFY_WITH_TIMEOUT(m_player->isPlaying(), 8000);
        QueueSheetController sheet;
        sheet.setPlayer(m_player.get());

        sheet.remove(2);
        QTRY_COMPARE_WITH_TIMEOUT(m_player->currentTrack() ? m_player->currentTrack()->id : QString(), queue[1].id, 8000);
        QTRY_VERIFY_WITH_TIMEOUT(m_player->isPlaying(), 8000);
        QCOMPARE(titles(sheet.rows()), (QStringList{"Alpha", "Bravo"}));
        QCOMPARE(sheet.currentIndex(), 1);

        const qint64 before = m_player->positionMs();
        sheet.tap(1);
        QTRY_VERIFY_WITH_TIMEOUT(!m_player->isPlaying(), 4000);
        QVERIFY(m_player->positionMs() >= before);  // paused, not restarted
        sheet.tap(1);
        QTRY_VERIFY_WITH_TIMEOUT(m_player->isPlaying(), 4000);

        sheet.tap(0);  // another row plays with the queue unchanged
        QTRY_COMPARE_WITH_TIMEOUT(m_player->currentIndex(), 0, 8000);
        QCOMPARE(sheet.count(), 2);

        sheet.clear();
        QCOMPARE(titles(sheet.rows()), QStringList{"Alpha"});
        QCOMPARE(sheet.countText(), QStringLiteral("1 track"));
        ShellLanguage::instance().setOverride(QStringLiteral("ru"));
        QCOMPARE(sheet.countText(), QStringLiteral("1 треков"));
        QCOMPARE(sheet.shuffle(), QStringLiteral("Очередь перемешана"));

        sheet.remove(0);  // the only entry: empty queue, playback stops
        QTRY_COMPARE_WITH_TIMEOUT(sheet.count(), 0, 4000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_player->isPlaying(), 4000);
        QCOMPARE(sheet.countText(), QStringLiteral("0 треков"));
    }

    // Tempo steps, presets, the remembered rate and the sleep timer through the real player; holding a
    // step button on a driven clock.
    void speedSheetOverThePlayer() {
        SpeedSheetController sheet;
        sheet.setPlayer(m_player.get());
        QCOMPARE(sheet.rateText(), QStringLiteral("1.00x"));
        QCOMPARE(sheet.bpm(), 120);
        QVERIFY(sheet.presets()[1].toMap().value(QStringLiteral("highlighted")).toBool());

        qint64 now = 0;
        sheet.repeater().setTimeSource([&] { return now; });
        sheet.pressStep(QStringLiteral("bpm"), +1);
        QTRY_COMPARE(sheet.bpm(), 121);
        now = 300 + 40 * 5;  // five repeats
        sheet.repeater().tick();
        QTRY_COMPARE(sheet.bpm(), 126);
        sheet.releaseStep();

        sheet.setBpm(300);  // kept within the slider's range
        QTRY_COMPARE(sheet.bpm(), 240);
        QVERIFY(!sheet.canStepBpm(+1));
        sheet.pressStep(QStringLiteral("bpm"), +1);  // a disabled button does nothing
        QCOMPARE(sheet.bpm(), 240);

        sheet.applyPreset(1.15);
        QTRY_COMPARE(sheet.rateText(), QStringLiteral("1.15x"));
        QVERIFY(sheet.presets()[2].toMap().value(QStringLiteral("highlighted")).toBool());

        // Custom minutes: 20 down to 5 in three taps, then the button is disabled.
        for (int i = 0; i < 3; ++i) {
            sheet.pressStep(QStringLiteral("minutes"), -1);
            sheet.releaseStep();
        }
        QCOMPARE(sheet.customMinutes(), 5);
        QVERIFY(!sheet.canStepMinutes(-1));
        sheet.resetMinutes();
        QCOMPARE(sheet.customMinutes(), 20);

        QVERIFY(!sheet.timerActive());
        sheet.startSleepTimer(75);
        QVERIFY(sheet.timerActive());
        QVERIFY(sheet.remainingText() == QStringLiteral("75:00") || sheet.remainingText() == QStringLiteral("74:59"));
        sheet.startAtEndOfTrack();  // replaces the timed one
        QVERIFY(sheet.stopAtEndOfTrack());
        QVERIFY(!m_player->hasSleepTimer());
        sheet.cancelSleepTimer();
        QVERIFY(!sheet.timerActive());
    }

    // The labels read from the service, the chip highlight, and the filter the player is given.
    void equalizerSheetOverTheService() {
        EqualizerService& eq = EqualizerService::instance();
        eq.init(m_player.get());
        eq.setEnabled(true);
        EqualizerSheetController sheet(&eq);
        const int rock = 3;
        QCOMPARE(sheet.presets()[rock].toMap().value(QStringLiteral("shownName")).toString(), QStringLiteral("Rock"));
        sheet.applyPreset(rock);
        const QVariantList bands = sheet.bandRows();
        QCOMPARE(bands[0].toMap().value(QStringLiteral("label")).toString(), QStringLiteral("+5"));
        QCOMPARE(bands[2].toMap().value(QStringLiteral("label")).toString(), QStringLiteral("-1"));
        QCOMPARE(bands[3].toMap().value(QStringLiteral("label")).toString(), QStringLiteral("-2"));
        QCOMPARE(bands[5].toMap().value(QStringLiteral("label")).toString(), QStringLiteral("+3"));
        QCOMPARE(bands[9].toMap().value(QStringLiteral("label")).toString(), QStringLiteral("+4"));
        QCOMPARE(bands[5].toMap().value(QStringLiteral("frequency")).toString(), QStringLiteral("1k"));
        QCOMPARE(sheet.bassBoostText(), QStringLiteral("20%"));
        QVERIFY(sheet.presets()[rock].toMap().value(QStringLiteral("highlighted")).toBool());
        QVERIFY(!m_player->audioFilter().isEmpty());
        QCOMPARE(m_player->audioFilter(), eq.filterChain());

        sheet.setBand(4, 3.0);
        for (const QVariant& p : sheet.presets()) QVERIFY(!p.toMap().value(QStringLiteral("highlighted")).toBool());

        sheet.setReverb(0.35);
        QCOMPARE(sheet.reverbText(), QStringLiteral("35%"));
        sheet.reset();
        for (const QVariant& b : sheet.bandRows()) {
            QCOMPARE(b.toMap().value(QStringLiteral("label")).toString(), QStringLiteral("0"));
            QVERIFY(!b.toMap().value(QStringLiteral("standsOut")).toBool());
        }
        QCOMPARE(sheet.reverbText(), QStringLiteral("0%"));
        QVERIFY(sheet.presets()[0].toMap().value(QStringLiteral("highlighted")).toBool());
        QVERIFY(sheet.enabled());  // reset leaves the switch alone
        ShellLanguage::instance().setOverride(QStringLiteral("ru"));
        QCOMPARE(sheet.presets()[1].toMap().value(QStringLiteral("shownName")).toString(), QStringLiteral("Усиление баса"));
        eq.setEnabled(false);
        QCOMPARE(m_player->audioFilter(), QString());
    }

    // One load per opening; the load asks for SoundCloud tracks only; a sheet closed before the answer
    // is left alone; a throw shows the error text.
    void commentsLoad() {
        QList<qint64> asked;
        bool fail = false;
        CommentsSheetController::setLoaderOverride([&](qint64 id) -> QCoro::Task<QList<SoundCloudComment>> {
            asked << id;
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(50);
            co_await timer;
            if (fail) throw std::runtime_error("tree unreadable");
            SoundCloudComment late, early;
            late.id = 1;
            late.timestamp = 130000;
            early.id = 2;
            early.timestamp = 40000;
            co_return QList<SoundCloudComment>{late, early};
        });

        {
            CommentsSheetController sheet;
            sheet.setTrackVariant(QVariant::fromValue(remoteTrack(QStringLiteral("sc:777"), QStringLiteral("T"))));
            QVERIFY(sheet.isLoading());
            sheet.load();
            QTRY_VERIFY(!sheet.isLoading());
            QCOMPARE(asked, QList<qint64>{777});
            QCOMPARE(sheet.count(), 2);
            QCOMPARE(sheet.comments()[0].toMap().value(QStringLiteral("timestampText")).toString(), QStringLiteral("0:40"));
            QCOMPARE(sheet.comments()[0].toMap().value(QStringLiteral("author")).toString(), QStringLiteral("SoundCloud User"));
            QCOMPARE(sheet.comments()[0].toMap().value(QStringLiteral("letter")).toString(), QStringLiteral("S"));
            // The sheet keeps the track it was opened with.
            sheet.setTrackVariant(QVariant::fromValue(remoteTrack(QStringLiteral("sc:778"), QStringLiteral("U"))));
            QCOMPARE(sheet.track().id, QStringLiteral("sc:777"));

            fail = true;
            sheet.load();
            QTRY_VERIFY(!sheet.isLoading());
            QCOMPARE(sheet.error(), QStringLiteral("Не удалось загрузить комментарии"));
            QCOMPARE(sheet.count(), 2);  // the previous comments stay
            fail = false;
        }
        {
            auto sheet = std::make_unique<CommentsSheetController>();
            sheet->setTrackVariant(QVariant::fromValue(remoteTrack(QStringLiteral("sc:9"), QStringLiteral("Gone"))));
            sheet->load();
            sheet.reset();  // closed before the answer
            QTest::qWait(120);
            QCOMPARE(asked.last(), qint64(9));
        }
        {
            CommentsSheetController sheet;
            Track local = test::localTrack(QStringLiteral("/music/a.mp3"), QStringLiteral("Local"));
            sheet.setTrackVariant(QVariant::fromValue(local));
            QVERIFY(!CommentsSheetController::offersComments(local));
            const int before = asked.size();
            sheet.load();
            QTRY_VERIFY(!sheet.isLoading());
            QCOMPARE(asked.size(), before);  // a hashed numeric id is never asked for
            QCOMPARE(sheet.count(), 0);
        }
    }

    // Rows per status as the offline store moves them: running with its percentage, failed with its
    // error, done with play, cancelled with retry; stop all and clear report what they did; a retry
    // starts a new task at the head.
    void downloadQueueRowsPerStatus() {
        test::LoopbackHttpServer server;
        QVERIFY(server.listen());
        server.route("GET", "/done", FakeResponse::text("ID3" + QByteArray(4000, 'd'), "audio/mpeg"));
        bool brokenMended = false;
        server.route("GET", "/broken", [&](const test::RecordedRequest&) {
            return brokenMended ? FakeResponse::text("ID3" + QByteArray(2000, 'b'), "audio/mpeg")
                                : FakeResponse::withStatus(500, "nope");
        });
        FakeResponse slow = FakeResponse::text("ID3" + QByteArray(400000, 's'), "audio/mpeg");
        slow.chunkSize = 4000;
        slow.chunkDelayMs = 40;
        server.route("GET", "/slow", slow);

        OfflineManager& store = OfflineManager::instance();
        QCoro::waitFor(store.init());
        DownloadQueueSheetController sheet(&store, m_player.get());
        QCOMPARE(sheet.rows().size(), 0);
        QCOMPARE(sheet.subtitle(), QStringLiteral("All tracks saved for offline"));
        QCOMPARE(sheet.footer(), QStringLiteral("Total downloaded: 0 tracks (0.0 MB)"));

        QVERIFY(QCoro::waitFor(store.downloadTrack(remoteTrack("sc:1", "Done"), server.url("/done").toString())));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^\\[OfflineManager\\] Download failed for sc:2"));
        QVERIFY(!QCoro::waitFor(store.downloadTrack(remoteTrack("sc:2", "Broken"), server.url("/broken").toString())));
        store.downloadTrack(remoteTrack("sc:3", "Slow"), server.url("/slow").toString());
        store.downloadTrack(remoteTrack("sc:4", "Dropped"), server.url("/slow").toString());
        QTRY_VERIFY_WITH_TIMEOUT(rowFor(sheet.rows(), "Slow").value("progress").toDouble() > 0.25, 8000);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^\\[OfflineManager\\] Download failed for sc:4"));
        sheet.cancel(QStringLiteral("sc_4"));

        QCOMPARE(titles(sheet.rows()), (QStringList{"Dropped", "Slow", "Broken", "Done"}));  // newest first
        const QVariantMap running = rowFor(sheet.rows(), "Slow");
        QCOMPARE(running.value("status").toString(), QStringLiteral("downloading"));
        QVERIFY(running.value("statusText").toString().endsWith('%'));
        QCOMPARE(rowFor(sheet.rows(), "Broken").value("status").toString(), QStringLiteral("failed"));
        QVERIFY(!rowFor(sheet.rows(), "Broken").value("statusText").toString().isEmpty());
        QCOMPARE(rowFor(sheet.rows(), "Done").value("status").toString(), QStringLiteral("completed"));
        QCOMPARE(rowFor(sheet.rows(), "Done").value("artist").toString(), QStringLiteral("Artist Done"));
        QCOMPARE(rowFor(sheet.rows(), "Dropped").value("status").toString(), QStringLiteral("cancelled"));
        QCOMPARE(sheet.activeCount(), 1);
        QCOMPARE(sheet.subtitle(), QStringLiteral("Downloading 1 track"));
        QVERIFY(sheet.footer().startsWith(QStringLiteral("Total downloaded: 1 tracks (")));  // the running part file counts

        // A retry of the failed one is a new task at the head (the route answers now).
        brokenMended = true;
        store.setStreamResolver(std::make_shared<FixedResolver>(server.url("/broken").toString()));
        sheet.retry(QStringLiteral("sc_2"));
        QCOMPARE(titles(sheet.rows()).first(), QStringLiteral("Broken"));
        QCOMPARE(titles(sheet.rows()).count(QStringLiteral("Broken")), 1);
        QTRY_COMPARE_WITH_TIMEOUT(rowFor(sheet.rows(), "Broken").value("status").toString(), QStringLiteral("completed"), 8000);

        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^\\[OfflineManager\\] Cancelled 1 downloads"));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^\\[OfflineManager\\] Download failed for sc:3: cancelled"));
        QCOMPARE(sheet.stopAll(), QStringLiteral("Downloads stopped: 1"));
        // The cancelled transfer winds down on its own: its part file goes.
        QTRY_VERIFY(!QFile::exists(QDir(store.downloadsPath()).filePath(QStringLiteral("sc_3.part"))));
        QCOMPARE(sheet.activeCount(), 0);
        QCOMPARE(rowFor(sheet.rows(), "Slow").value("status").toString(), QStringLiteral("cancelled"));

        sheet.play(QStringLiteral("sc_1"));
        QTRY_VERIFY_WITH_TIMEOUT(m_player->currentTrack() && m_player->currentTrack()->id == QStringLiteral("sc:1"), 8000);

        QCOMPARE(sheet.clearFinished(), QStringLiteral("Entries cleared: 4"));
        QCOMPARE(sheet.rows().size(), 0);
        QCOMPARE(sheet.footer(), QStringLiteral("Total downloaded: 2 tracks (0.0 MB)"));
    }
};

QTEST_MAIN(TestPlayerSheets)
#include "tst_player_sheets.moc"
