// The user's own track cover in the artwork views (the player bar's and the now-playing view's): which
// tracks show it, a GIF cover playing through the animated picture player at the cover speed with a
// driven clock, the freeze rule, and the theme creator's and the workshop card's GIF previews.
#include "gif_writer.h"
#include "temp_home.h"

#include "core/appearance/background_service.h"
#include "core/models/track.h"
#include "ui/widgets/gif_frame_player/gif_frame_player.h"

#include <QCoroTask>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

#include <memory>

using namespace sorvane;

namespace {

const QList<QColor> kPalette = {QColor(200, 40, 120), QColor(40, 200, 160), QColor(250, 170, 40), QColor(60, 60, 220)};

struct Driven {
    qint64 us = 0;
    std::function<qint64()> source() {
        return [this] { return us; };
    }
};

// The players of GIF files under `item`.
QList<GifFramePlayerItem*> playersIn(QObject* item) { return item->findChildren<GifFramePlayerItem*>(); }

}  // namespace

class TestCustomCover : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempHome> m_home;
    QString m_gif, m_png;

    std::unique_ptr<QQuickView> show(const QByteArray& qml, QQuickItem** root) {
        auto view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(view->engine());
        component.setData(qml, QUrl(QStringLiteral("qrc:/custom_cover_test.qml")));
        *root = qobject_cast<QQuickItem*>(component.create());
        if (!*root) {
            qWarning() << component.errorString();
            return nullptr;
        }
        (*root)->setParent(view.get());
        (*root)->setParentItem(view->contentItem());
        view->resize(420, 420);
        view->show();
        return view;
    }

    // Both artwork views of `track`.
    std::unique_ptr<QQuickView> artworkOf(const Track& track, QQuickItem** bar, QQuickItem** nowPlaying) {
        QQuickItem* root = nullptr;
        auto view = show("import QtQuick\nimport Sorvane\nItem {\n  width: 420; height: 420\n  property var track\n"
                         "  PlayerArtwork { objectName: \"bar\"; size: 44; track: parent.track }\n"
                         "  NowPlayingArtwork { objectName: \"nowPlaying\"; y: 60; size: 300; track: parent.track }\n}\n",
                         &root);
        if (!view) return nullptr;
        root->setProperty("track", QVariant::fromValue(track));
        *bar = root->findChild<QQuickItem*>(QStringLiteral("bar"));
        *nowPlaying = root->findChild<QQuickItem*>(QStringLiteral("nowPlaying"));
        return view;
    }

    Track trackWithArtwork(const QString& artwork) const {
        Track track;
        track.id = QStringLiteral("t1");
        track.title = QStringLiteral("Glass Avenue");
        if (!artwork.isNull()) track.extra.insert(QStringLiteral("localArtworkPath"), artwork);
        return track;
    }

private Q_SLOTS:
    void init() {
        m_home = std::make_unique<test::TempHome>();
        BackgroundService::resetInstance();
        QCoro::waitFor(BackgroundService::instance().init());
        // Declared 0 ms: each frame lasts 100 ms. The name's capitals still make it a GIF.
        m_gif = m_home->file(QStringLiteral("cover.GIF"));
        QVERIFY(test::writeGif(m_gif, 8, 8, kPalette, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
        m_png = m_home->file(QStringLiteral("art.png"));
        QImage art(8, 8, QImage::Format_RGB32);
        art.fill(Qt::darkCyan);
        QVERIFY(art.save(m_png));
    }
    void cleanup() {
        BackgroundService::resetInstance();
        m_home.reset();
    }

    // Which tracks show the custom cover, and that a GIF one plays in each view.
    void whichTracksShowIt_data() {
        QTest::addColumn<QString>("cover");
        QTest::addColumn<bool>("overrideAll");
        QTest::addColumn<QString>("artwork");  // a null text: the track has none
        QTest::addColumn<int>("barPlayers");
        QTest::addColumn<int>("nowPlayingPlayers");
        QTest::newRow("replaces every track's artwork") << "gif" << true << "png" << 1 << 1;
        QTest::newRow("a track with artwork keeps it") << "gif" << false << "png" << 0 << 0;
        QTest::newRow("a track without artwork shows it") << "gif" << false << QString() << 1 << 1;
        QTest::newRow("artwork that fails gives way to it") << "gif" << false << "missing" << 1 << 1;
        QTest::newRow("a still picture is no animation") << "png" << true << "png" << 0 << 0;
        QTest::newRow("no custom cover") << "" << true << QString() << 0 << 0;
    }
    void whichTracksShowIt() {
        QFETCH(QString, cover);
        QFETCH(bool, overrideAll);
        QFETCH(QString, artwork);
        QFETCH(int, barPlayers);
        QFETCH(int, nowPlayingPlayers);
        const QString coverPath = cover == QLatin1String("gif") ? m_gif : cover == QLatin1String("png") ? m_png : QString();
        QCoro::waitFor(BackgroundService::instance().setCustomCover(
            coverPath.isEmpty() ? std::nullopt : std::optional<QString>(coverPath), 1.0, overrideAll));
        const QString artworkPath = artwork.isNull() ? QString()
                                  : artwork == QLatin1String("png") ? m_png
                                                                    : m_home->file(QStringLiteral("gone.png"));
        QQuickItem *bar = nullptr, *nowPlaying = nullptr;
        auto view = artworkOf(trackWithArtwork(artworkPath), &bar, &nowPlaying);
        QVERIFY(view && bar && nowPlaying);
        // A failing picture gives way only once its load has failed.
        QTest::qWait(200);
        QTRY_COMPARE(playersIn(bar).size(), barPlayers);
        QTRY_COMPARE(playersIn(nowPlaying).size(), nowPlayingPlayers);
        for (GifFramePlayerItem* player : playersIn(bar) + playersIn(nowPlaying)) {
            QTRY_COMPARE(player->status(), QStringLiteral("playing"));
            QCOMPARE(player->fit(), QStringLiteral("cover"));
            QVERIFY(player->ticking());
        }
    }

    // Frames advance by accumulated time at the cover speed, hold still under the freeze rule and
    // resume without catching up; a new speed applies at the next tick, without a reload.
    void playsAtTheCoverSpeedAndHoldsWhenFrozen() {
        QCoro::waitFor(BackgroundService::instance().setCustomCover(m_gif, 2.0, true));
        // Held still while they load, so that only the driven clock ever moves them.
        QCoro::waitFor(BackgroundService::instance().setBackgroundPaused(true));
        QQuickItem *bar = nullptr, *nowPlaying = nullptr;
        auto view = artworkOf(trackWithArtwork(m_png), &bar, &nowPlaying);
        QVERIFY(view && bar && nowPlaying);
        QTRY_COMPARE(playersIn(bar).size(), 1);
        QTRY_COMPARE(playersIn(nowPlaying).size(), 1);
        const QList<GifFramePlayerItem*> players = playersIn(bar) + playersIn(nowPlaying);
        std::vector<Driven> clocks(size_t(players.size()));
        for (qsizetype i = 0; i < players.size(); ++i) {
            GifFramePlayerItem* p = players[i];
            p->setTimeSource(clocks[size_t(i)].source());
            QTRY_COMPARE(p->status(), QStringLiteral("playing"));
            QCOMPARE(p->playbackSpeed(), 2.0);
            QVERIFY(!p->ticking());
        }
        QCoro::waitFor(BackgroundService::instance().setBackgroundPaused(false));
        const auto step = [&](qint64 us) {
            for (qsizetype i = 0; i < players.size(); ++i) {
                clocks[size_t(i)].us += us;
                players[i]->tickNow();
            }
        };
        const auto framesAre = [&](int index) {
            for (GifFramePlayerItem* p : players)
                if (p->frameIndex() != index) return false;
            return true;
        };
        step(1'000'000);  // the first tick records its time
        QVERIFY(framesAre(0));
        step(49'000);
        QVERIFY(framesAre(0));
        step(1'000);  // 50 ms at speed 2: one 100-ms frame
        QVERIFY(framesAre(1));
        step(120'000);  // a slow display frame passes two frames and keeps 40 ms
        QVERIFY(framesAre(3));

        QCoro::waitFor(BackgroundService::instance().setBackgroundPaused(true));
        for (GifFramePlayerItem* p : players) QVERIFY(!p->ticking());
        step(3'000'000);
        QVERIFY(framesAre(3));
        QCoro::waitFor(BackgroundService::instance().setBackgroundPaused(false));
        for (GifFramePlayerItem* p : players) QVERIFY(p->ticking());
        step(500'000);  // records, does not catch up the pause
        QVERIFY(framesAre(3));
        step(29'000);  // 40 ms were kept: 58 ms more are not enough
        QVERIFY(framesAre(3));
        step(1'000);
        QVERIFY(framesAre(0));

        // Pause-on-blur: unfocused holds, refocused goes on.
        QCoro::waitFor(BackgroundService::instance().setPauseAnimationsOnBlur(true));
        BackgroundService::instance().setWindowState(false, std::nullopt);
        for (GifFramePlayerItem* p : players) QVERIFY(!p->ticking());
        BackgroundService::instance().setWindowState(true, std::nullopt);
        for (GifFramePlayerItem* p : players) QVERIFY(p->ticking());

        QCoro::waitFor(BackgroundService::instance().setCustomCover(m_gif, 0.5, std::nullopt));
        const QList<GifFramePlayerItem*> after = playersIn(bar) + playersIn(nowPlaying);
        QCOMPARE(after, players);
        for (GifFramePlayerItem* p : players) {
            QCOMPARE(p->playbackSpeed(), 0.5);
            QCOMPARE(p->status(), QStringLiteral("playing"));
        }
        step(1);  // records
        step(199'000);  // 99.5 ms at half speed: not yet
        QVERIFY(framesAre(0));
        step(1'000);
        QVERIFY(framesAre(1));
    }

    // The theme creator's file preview and the workshop card's backdrop play a GIF through the same
    // player at speed 1, cropped; a card whose GIF is missing shows its swatch.
    void creatorAndWorkshopPreviews() {
        QQuickItem* root = nullptr;
        auto view = show("import QtQuick\nimport Sorvane\nItem {\n  width: 420; height: 420\n"
                         "  property string gif\n  property string missing\n"
                         "  ThemeCreatorFilePreview { objectName: \"creator\"; width: 80; height: 80; path: parent.gif;"
                         " creator: ThemeCreatorState {} }\n"
                         "  ThemePlayerPreview { objectName: \"card\"; y: 100; width: 200; height: 120;"
                         " card: ({ backgroundIsGif: true, backgroundGifPath: parent.gif, background: \"#101010\" }) }\n"
                         "  ThemePlayerPreview { objectName: \"gone\"; y: 240; width: 200; height: 120;"
                         " card: ({ backgroundIsGif: true, backgroundGifPath: parent.missing }) }\n}\n",
                         &root);
        QVERIFY(view && root);
        root->setProperty("missing", m_home->file(QStringLiteral("gone.gif")));
        root->setProperty("gif", m_gif);
        for (const char* name : {"creator", "card"}) {
            auto* holder = root->findChild<QQuickItem*>(QString::fromLatin1(name));
            QVERIFY(holder);
            QTRY_COMPARE(playersIn(holder).size(), 1);
            GifFramePlayerItem* p = playersIn(holder).first();
            QTRY_COMPARE(p->status(), QStringLiteral("playing"));
            QCOMPARE(p->playbackSpeed(), 1.0);
            QCOMPARE(p->fit(), QStringLiteral("cover"));
            QVERIFY(p->isVisible());
            QCoro::waitFor(BackgroundService::instance().setBackgroundPaused(true));
            QVERIFY(!p->ticking());
            QCoro::waitFor(BackgroundService::instance().setBackgroundPaused(false));
            QVERIFY(p->ticking());
        }
        auto* gone = root->findChild<QQuickItem*>(QStringLiteral("gone"));
        QVERIFY(gone);
        QTRY_COMPARE(playersIn(gone).size(), 1);
        GifFramePlayerItem* missing = playersIn(gone).first();
        QTRY_COMPARE(missing->status(), QStringLiteral("failed"));
        QVERIFY(!gone->findChild<QQuickItem*>(QStringLiteral("workshopGifPreview"))->isVisible());
        QVERIFY(gone->findChild<QQuickItem*>(QStringLiteral("themeSwatch"))->isVisible());
    }
};

QTEST_MAIN(TestCustomCover)
#include "tst_custom_cover.moc"
