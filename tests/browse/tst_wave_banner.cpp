// The My Wave banner and quick wave button against the real player (null output) and the real wave
// controller, the own engine searching a fake catalogue that records what it was asked.
#include "core/player/audio_player_service.h"
#include "core/wave/wave_catalog.h"
#include "core/wave/wave_controller.h"
#include "core/storage/favorites_manager.h"
#include "player_test_util.h"
#include "temp_home.h"
#include "ui/screens/home_screen/wave_banner_controller.h"
#include "ui/theme/shell_language.h"
#include "wave_test_fakes.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QtTest>

#include <clocale>
#include <memory>

using namespace sorvane;
using namespace sorvane::test;

namespace {

// The id is passed for both leading constructor arguments, so a test can look for its own plain
// string in currentSeed() and playedSet(). With no artwork given, artworkUrl is set to an empty
// string.
Track track(const QString& id, const QString& title, const QString& artwork = {}) {
    Track t(id, id, TrackSource::soundCloud, title, QStringLiteral("Banner Artist"), 180000);
    t.artworkUrl = artwork;
    return t;
}

// The id is repeated in the cover address, so a test can tell from a URL which chart entry
// supplied it. As a seed such a track appears with a prefix: 501 becomes "sc:501".
SoundCloudTrack chartTrack(qint64 id) {
    SoundCloudTrack t;
    t.id = id;
    t.title = QStringLiteral("Chart %1").arg(id);
    t.duration = 200000;
    t.artworkUrl = QStringLiteral("https://i1.sndcdn.com/artworks-%1-large.jpg").arg(id);
    return t;
}

// Answers every search with fresh tracks and remembers the questions.
class RecordingCatalog : public WaveCatalog {
public:
    // Counts search() and related() together, so a zero proves that neither way of finding tracks
    // was used.
    int calls = 0;
    QStringList questions;
    QCoro::Task<QList<Track>> search(TrackSource source, QString query, int limit) override {
        ++calls;
        questions.append(query);
        co_return answer(source, limit);
    }
    QCoro::Task<QList<Track>> related(Track seed, int limit) override {
        ++calls;
        questions.append(QStringLiteral("related:") + seed.id);
        co_return answer(seed.source, limit);
    }
    // Says yes for every source, so the engine may ask for related tracks whatever the seed's
    // source is.
    bool hasRelated(TrackSource) const override { return true; }

private:
    // Gives at most six tracks: a limit of 50 yields 6, a limit of 4 yields 4, and zero or less
    // yields an empty list. Artists rotate through seven names by n % 7, so no two tracks of one
    // answer share an artist.
    QList<Track> answer(TrackSource source, int limit) {
        QList<Track> out;
        for (int i = 0; i < std::min(limit, 6); ++i) {
            const int n = ++m_serial;
            Track t(QStringLiteral("found-%1").arg(n), QString::number(n), source,
                    QStringLiteral("Found %1").arg(n), QStringLiteral("Found Artist %1").arg(n % 7), 190000);
            out.append(t);
        }
        return out;
    }
    // Runs on across search() and related(), so an id is not handed out twice by one catalogue.
    // Each Rig has its own catalogue and starts again at found-1.
    int m_serial = 0;
};

// Builds the chain for one test, from the temporary home up to the banner. The home is a member
// initialiser, so it exists before the constructor body touches settings, likes or files.
struct Rig {
    std::unique_ptr<TempHome> home = std::make_unique<TempHome>();
    std::shared_ptr<RecordingCatalog> catalog = std::make_shared<RecordingCatalog>();
    std::unique_ptr<AudioPlayerService> player;
    std::unique_ptr<WaveController> wave;
    std::unique_ptr<WaveBannerController> banner;

    explicit Rig(WaveEngine engine = WaveEngine::yandex) {
        // Qt adopts the system locale on Unix when the application object is created, which
        // happens before any test. This puts C number handling back to a decimal point before the
        // player is built.
        std::setlocale(LC_NUMERIC, "C");
        // Likes live in a singleton that outlasts a test; without this, tracks liked in an earlier
        // row could become the seed here.
        FavoritesManager::resetInstance();
        disableFades();
        // The engine is picked through the stored setting, so it has to be written before the wave
        // controller is created.
        SettingsStore::instance().setString(QString::fromLatin1(WaveController::kEngineKey), WaveController::engineName(engine));
        player = std::make_unique<AudioPlayerService>(nullOutput(), std::make_shared<LocalFileResolver>(home->path()));
        // No Yandex client: its stream answers nothing, so a Yandex start goes on from the seed.
        wave = std::make_unique<WaveController>(catalog, nullptr);
        wave->setStores(&FavoritesManager::instance(), nullptr);
        wave->attach(player.get());
        banner = std::make_unique<WaveBannerController>();
        // The banner is handed the player, not the wave controller. The controller was attached to
        // that player just before, so a tap already finds a wave behind it.
        banner->setPlayer(player.get());
    }
    // Tears down in reverse order of building: the wave and the banner were given raw pointers to
    // the player, so the player has to outlive both.
    ~Rig() {
        banner.reset();
        wave.reset();
        player.reset();
        // Its likes are written a moment after a change: into this home, before the home is removed.
        FavoritesManager::resetInstance();
    }
    // This toggles, so callers pass a new id each time; the same track twice would take the like
    // back. A failed QVERIFY returns from like() only: the failure is recorded, but the calling
    // test runs on.
    void like(const Track& t) { QVERIFY(QCoro::waitFor(FavoritesManager::instance().toggleLike(t))); }
    // Waits for wave mode and a current track together, since the mode alone does not show that
    // anything was found to play. Gives false after 10 seconds.
    bool waitWaveOn() { return QTest::qWaitFor([&] { return player->isWaveMode() && player->currentTrack(); }, 10000); }
};

}  // namespace

// Each test keeps its Rig on the stack, so a failed check that returns early still runs the
// ordered teardown.
class WaveBannerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Titles and notices are compared as English text below, so the language is fixed whatever the
    // machine uses.
    void initTestCase() { ShellLanguage::instance().setOverride(QStringLiteral("en")); }

    // The track the wave starts from, as the player's wave controller receives it.
    void seedRule_data() {
        QTest::addColumn<bool>("playing");
        QTest::addColumn<int>("likes");
        QTest::addColumn<int>("chart");
        QTest::addColumn<QString>("seed");
        // All three candidates exist in this row, so it proves the order and not just that a
        // playing track can be a seed.
        QTest::newRow("current track first") << true << 2 << 3 << "now-playing";
        // Likes are added in counting order, liked-1 and then liked-2, so the newest is the one
        // with the highest number.
        QTest::newRow("else the newest like") << false << 2 << 3 << "liked-2";
        QTest::newRow("else the first of the chart") << false << 0 << 3 << "sc:501";
        QTest::newRow("nothing at all") << false << 0 << 0 << "";
    }
    void seedRule() {
        QFETCH(bool, playing);
        QFETCH(int, likes);
        QFETCH(int, chart);
        QFETCH(QString, seed);
        Rig rig;
        if (playing) {
            PlayOptions options;
            QCoro::waitFor(rig.player->playTrack(track(QStringLiteral("now-playing"), QStringLiteral("Now")), options));
            QTRY_VERIFY(rig.player->currentTrack());
        }
        for (int i = 1; i <= likes; ++i) rig.like(track(QStringLiteral("liked-%1").arg(i), QStringLiteral("Liked %1").arg(i)));
        QList<SoundCloudTrack> trending;
        for (int i = 0; i < chart; ++i) trending.append(chartTrack(501 + i));
        rig.banner->setTrending(trending);

        // Read before the tap: once the wave plays, its own track is the current one and would
        // answer as the seed.
        const std::optional<Track> expected = rig.banner->currentSeed();
        QCOMPARE(expected ? expected->id : QString(), seed);
        // Set up before the tap, so that a notice sent during the call itself is counted too.
        QSignalSpy notices(rig.banner.get(), &WaveBannerController::notice);
        rig.banner->tapBanner();
        if (seed.isEmpty()) {
            // Nothing to start from: nothing was asked of the catalogue, and the wave that could not
            // start is off again (never "playing" with nothing queued) and says so.
            QTRY_COMPARE(notices.count(), 1);
            QVERIFY(!rig.player->isWaveMode());
            QCOMPARE(notices.first().at(0).toString(), QStringLiteral("My Wave found no tracks. Try again later."));
            QCOMPARE(rig.catalog->calls, 0);
            QVERIFY(rig.wave->playedSet().isEmpty());
        } else {
            QVERIFY(rig.waitWaveOn());
            // The played set shows which track the controller really received, so this ties the
            // banner's announced seed to the one used. The id is printed on failure.
            QVERIFY2(rig.wave->playedSet().contains(seed), qPrintable(seed));
        }
    }

    // The own engine cannot start here: both controls answer with the notice and start nothing.
    void ownEngineOffShowsTheNotice_data() {
        QTest::addColumn<bool>("quick");
        QTest::newRow("banner") << false;
        QTest::newRow("quick button") << true;
    }
    void ownEngineOffShowsTheNotice() {
        QFETCH(bool, quick);
        Rig rig(WaveEngine::sorvane);
        QVERIFY(rig.banner->ownEngine());
        QSignalSpy notices(rig.banner.get(), &WaveBannerController::notice);
        if (quick) rig.banner->tapQuick();
        else rig.banner->tapBanner();
        // Compared straight after the tap with no waiting, so the notice has to be sent within the
        // call.
        QCOMPARE(notices.count(), 1);
        QCOMPARE(notices.first().at(0).toString(),
                 QStringLiteral("Sorry, Sorvane Wave is currently unavailable. We are still working on it."));
        QCOMPARE(notices.first().at(1).toInt(), 3000);
        // Gives a wave started by mistake time to show itself; without the wait the two checks
        // below could pass too early.
        QTest::qWait(100);
        QVERIFY(!rig.player->isWaveMode());
        QCOMPARE(rig.catalog->calls, 0);
    }

    // A wave that runs with the own engine (switched to it elsewhere) stops from either control.
    void aRunningOwnWaveStops_data() { ownEngineOffShowsTheNotice_data(); }
    void aRunningOwnWaveStops() {
        QFETCH(bool, quick);
        // Starts with the Yandex engine, because a tap does not start a wave while the own engine
        // is selected.
        Rig rig;
        rig.like(track(QStringLiteral("liked-1"), QStringLiteral("Liked")));
        rig.banner->tapBanner();
        QVERIFY(rig.waitWaveOn());
        // Switches on the controller itself. The banner's chooseEngine(true) would stop the
        // running wave, and there would be nothing left to stop by a tap.
        QCoro::waitFor(rig.wave->setWaveEngine(WaveEngine::sorvane));
        QTRY_VERIFY(rig.banner->ownEngine());
        QVERIFY(rig.banner->waveOn());
        QCOMPARE(rig.banner->title(), QStringLiteral("Sorvane Wave is playing"));
        QCOMPARE(rig.banner->quickTooltip(), QStringLiteral("Sorvane Wave is playing"));
        QSignalSpy notices(rig.banner.get(), &WaveBannerController::notice);
        if (quick) rig.banner->tapQuick();
        else rig.banner->tapBanner();
        QVERIFY(!rig.player->isWaveMode());
        // The same tap that shows a notice when idle is silent when it stops a wave.
        QCOMPARE(notices.count(), 0);
        QCOMPARE(rig.banner->title(), QStringLiteral("My Wave (Sorvane)"));
    }

    // Engine chips: the selected one does nothing; the own engine's chip never restarts a running
    // wave with it (the wave stops, the notice says why); the Yandex chip switches back.
    void engineChips() {
        Rig rig;
        rig.like(track(QStringLiteral("liked-1"), QStringLiteral("Liked")));
        rig.banner->tapBanner();
        QVERIFY(rig.waitWaveOn());
        QCOMPARE(rig.banner->title(), QStringLiteral("Yandex Wave is playing"));
        // The generation serves as a restart marker: if it is unchanged after choosing the
        // selected engine again, the wave was left alone.
        const quint64 generation = rig.wave->generation();
        rig.banner->chooseEngine(false);
        QCOMPARE(rig.wave->generation(), generation);
        QVERIFY(rig.player->isWaveMode());

        QSignalSpy notices(rig.banner.get(), &WaveBannerController::notice);
        // Remembered before the switch, so that the comparison after the 100 ms wait reveals any
        // search made for the new engine.
        const int asked = rig.catalog->calls;
        rig.banner->chooseEngine(true);
        QTRY_VERIFY(rig.banner->ownEngine());
        QVERIFY(!rig.player->isWaveMode());
        QCOMPARE(notices.count(), 1);
        QTest::qWait(100);
        QCOMPARE(rig.catalog->calls, asked);
        // The choice is stored even though the own engine started nothing.
        QCOMPARE(SettingsStore::instance().getString(QString::fromLatin1(WaveController::kEngineKey)).value_or(QString()), QStringLiteral("sorvane"));

        rig.banner->chooseEngine(false);
        QTRY_VERIFY(!rig.banner->ownEngine());
        // Switching back selects the engine but does not resume the stopped wave.
        QVERIFY(!rig.player->isWaveMode());
    }

    // Source chips follow the player's sources; the last selected one stays selected.
    void sourceChips() {
        Rig rig(WaveEngine::sorvane);
        // A local copy is needed because the banner's list shrinks while the loop runs. With three
        // sources the loop switches off the third, waits for a size of 2, switches off the second
        // and ends at 1.
        QList<int> selected;
        for (const QVariant& v : rig.banner->sources()) selected.append(v.toInt());
        QVERIFY(!selected.isEmpty());
        while (selected.size() > 1) {
            rig.banner->toggleSource(selected.takeLast());
            QTRY_COMPARE(rig.banner->sources().size(), selected.size());
        }
        const int last = selected.first();
        QVERIFY(rig.banner->isSourceSelected(last));
        rig.banner->toggleSource(last);
        QTest::qWait(50);
        QVERIFY(rig.banner->isSourceSelected(last));
        QCOMPARE(rig.banner->sources().size(), 1);
        // Just one source is selected here, so any different one is off and toggling it must
        // switch it on.
        const int other = last == int(TrackSource::soundCloud) ? int(TrackSource::yandex) : int(TrackSource::soundCloud);
        rig.banner->toggleSource(other);
        QTRY_VERIFY(rig.banner->isSourceSelected(other));
    }

    // The tuning menu: a mode item sets the mode; the reset answers with its notice, unless the
    // banner is gone by then.
    void tuningMenu() {
        Rig rig(WaveEngine::sorvane);
        QSignalSpy changed(rig.banner.get(), &WaveBannerController::changed);
        rig.banner->selectMenuItem(QStringLiteral("mode:new"));
        QTRY_COMPARE(rig.banner->waveMode(), QStringLiteral("new"));
        QVERIFY(changed.count() >= 1);
        QSignalSpy reset(rig.banner.get(), &WaveBannerController::resetNotice);
        // Taken before the reset, which has to raise it.
        const quint64 generation = rig.wave->generation();
        rig.banner->selectMenuItem(QStringLiteral("action:reset"));
        QTRY_COMPARE(reset.count(), 1);
        QCOMPARE(reset.first().at(0).toString(), QStringLiteral("Wave recommendations reset to clean state"));
        QCOMPARE(reset.first().at(1).toInt(), 2000);
        QVERIFY(rig.wave->generation() > generation);
        // Unknown items have no result to compare; the banner just has to get through them. The
        // reset after them is left pending on purpose for the next step.
        rig.banner->selectMenuItem(QStringLiteral("mode:unknown-kind-of-thing"));
        rig.banner->selectMenuItem(QStringLiteral("something else"));
        rig.banner->selectMenuItem(QStringLiteral("action:reset"));
        rig.banner.reset();  // left the view before the reset answered
        // Runs the event loop so that the pending reset can finish while no banner exists.
        QTest::qWait(50);
    }

    // Covers: one candidate is one cover in a 38 px strip; nine are three covers in 82 px.
    void artworkStrip_data() {
        QTest::addColumn<bool>("playing");
        QTest::addColumn<int>("likes");
        QTest::addColumn<int>("chart");
        QTest::addColumn<int>("covers");
        QTest::addColumn<int>("width");
        QTest::newRow("none") << false << 0 << 0 << 0 << 0;
        QTest::newRow("one") << false << 0 << 1 << 1 << 38;
        // Candidates are 1 playing + 4 liked + 4 from the chart = 9, of which three covers are
        // shown. The two extra covers add 44 px to the 38 px of a single one.
        QTest::newRow("nine") << true << 4 << 4 << 3 << 82;
    }
    void artworkStrip() {
        QFETCH(bool, playing);
        QFETCH(int, likes);
        QFETCH(int, chart);
        QFETCH(int, covers);
        QFETCH(int, width);
        Rig rig;
        if (playing) {
            QCoro::waitFor(rig.player->playTrack(track(QStringLiteral("now-playing"), QStringLiteral("Now"),
                                                       QStringLiteral("https://i1.sndcdn.com/artworks-now-large.jpg"))));
            QTRY_VERIFY(rig.player->currentTrack());
        }
        for (int i = 1; i <= likes; ++i) rig.like(track(QStringLiteral("liked-%1").arg(i), QStringLiteral("Liked %1").arg(i)));
        QList<SoundCloudTrack> trending;
        for (int i = 0; i < chart; ++i) trending.append(chartTrack(700 + i));
        rig.banner->setTrending(trending);
        const int candidates = int(WaveBannerController::artworkCandidates(rig.player->currentTrack(),
                                                                           FavoritesManager::instance().favorites(), trending).size());
        // The liked tracks have no artwork here and are still counted, so the list of candidates
        // is longer than the list of usable covers.
        QCOMPARE(candidates, (playing ? 1 : 0) + likes + chart);
        QCOMPARE(rig.banner->artworkUrls().size(), covers);
        QCOMPARE(rig.banner->stripWidth(), width);
        // The playing track's cover leads the strip; with nothing playing and no likes, the first
        // chart entry's does.
        if (playing) QVERIFY(rig.banner->artworkUrls().first().contains(QLatin1String("artworks-now")));
        else if (chart) QVERIFY(rig.banner->artworkUrls().first().contains(QLatin1String("artworks-700")));
    }
};

// The moc output is included below because the Q_OBJECT class is defined in a .cpp file; without
// it the class's meta-object would be missing when linking.
QTEST_MAIN(WaveBannerTest)
#include "tst_wave_banner.moc"
