// The player bar in a real Qt Quick scene over a real player (libmpv, null output): it shows nothing
// without a track, shows a playing track with a moving timeline, follows the position only inside its
// progress views, switches layouts at 800 px, seeks from the slider and skips on a swipe.
#include "quick_items.h"
#include "player_test_util.h"
#include "temp_home.h"

#include "core/player_ui/player_ui_settings.h"
#include "ui/theme/shell_language.h"
#include "ui/widgets/paced_clock.h"
#include "ui/widgets/player_bar/player_bar_services.h"
#include "ui/widgets/player_bar/squiggly_wave.h"
#include "ui/widgets/player_bar/thumb_shadow.h"

#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSet>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <functional>

#include <memory>

using namespace sorvane;

namespace {

class Scene {
public:
    explicit Scene(int width) {
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.resize(width, 240);
        view.setColor(QColor(0x0b, 0x0b, 0x0e));
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        QQmlComponent component(view.engine());
        component.setData(R"(
import QtQuick
import Sorvane
Item {
    id: root
    property int taps: 0
    property int expands: 0
    PlayerBar {
        id: bar
        objectName: "bar"
        width: root.width
        anchors.bottom: parent.bottom
        onTapped: root.taps++
        onExpandRequested: root.expands++
    }
}
)",
                          QUrl(QStringLiteral("qrc:/tests/PlayerBarScene.qml")));
        if (component.isError()) qWarning().noquote() << component.errorString();
        root = qobject_cast<QQuickItem*>(component.create());
        if (!root) return;
        view.setContent(QUrl(), nullptr, root);
        view.show();
        ok = QTest::qWaitForWindowExposed(&view);
    }
    QQuickItem* find(const char* name) const { return root ? sorvane::test::findVisibleItem(root, QString::fromLatin1(name)) : nullptr; }
    QQuickItem* bar() const { return find("bar"); }
    QPoint centreOf(QQuickItem* item, double fx = 0.5) const {
        return item->mapToScene(QPointF(item->width() * fx, item->height() / 2)).toPoint();
    }

    QQuickView view;
    QQuickItem* root = nullptr;
    bool ok = false;
};

QObject* progressOf(QQuickItem* builder) { return qvariant_cast<QObject*>(builder->property("progress")); }

// Every item under `item` for which `match` holds.
QList<QQuickItem*> itemsWhere(QQuickItem* item, const std::function<bool(QQuickItem*)>& match) {
    QList<QQuickItem*> found;
    if (match(item)) found << item;
    for (QQuickItem* child : item->childItems()) found << itemsWhere(child, match);
    return found;
}

qint64 g_nowMs = 0;

}  // namespace

class TestPlayerBarView : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempHome> m_home;
    std::unique_ptr<AudioPlayerService> m_player;
    TrackList m_queue;

    void playQueue(double seconds = 6.0) {
        m_queue = {test::wavTrack(m_home->path(), "Night Drive", seconds),
                   test::wavTrack(m_home->path(), "Second Light", seconds, 660)};
        PlayOptions options;
        options.queue = m_queue;
        options.index = 0;
        m_player->playTrack(m_queue[0], options);
    }

private Q_SLOTS:
    void init() {
        m_home = std::make_unique<test::TempHome>();
        test::disableFades();
        ShellLanguage::instance().setOverride(QStringLiteral("en"));
        PlayerUiSettings::instance().setOverrides({}, {});
        m_player = std::make_unique<AudioPlayerService>(test::nullOutput());
        PlayerBarServices::instance().setPlayer(m_player.get());
    }
    void cleanup() {
        PlayerBarServices::instance().setPlayer(nullptr);
        m_player.reset();
        m_home.reset();
    }

    void nothingWithoutATrack() {
        Scene scene(1000);
        QVERIFY(scene.ok);
        QQuickItem* bar = scene.root->findChild<QQuickItem*>(QStringLiteral("bar"));
        QVERIFY(bar);
        QVERIFY(!bar->isVisible());
        QCOMPARE(bar->implicitHeight(), 0.0);
    }

    // The playing track in the wide bar: title, a timeline that moves, and per-position updates only
    // inside the progress builder (the chrome does not notify, the slider's builder does).
    void playingTrackWithMovingTimeline() {
        // The first track builds the bar's panel: that must not set off a binding loop.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Binding loop")));
        Scene scene(1000);
        QVERIFY(scene.ok);
        playQueue();
        QTRY_VERIFY_WITH_TIMEOUT(scene.bar() && m_player->isPlaying() && m_player->positionMs() > 300, 8000);
        QQuickItem* bar = scene.bar();
        QTRY_COMPARE(bar->height(), 76.0);
        QQuickItem* title = scene.find("titleBlock");
        QVERIFY(title);
        QCOMPARE(title->property("title").toString(), QStringLiteral("Night Drive"));
        QQuickItem* position = scene.find("positionText");
        QQuickItem* duration = scene.find("durationText");
        QQuickItem* slider = scene.find("studioSlider");
        QVERIFY(position && duration && slider);
        QTRY_COMPARE_WITH_TIMEOUT(duration->property("text").toString(), QStringLiteral("0:06"), 3000);

        QObject* chrome = qvariant_cast<QObject*>(bar->property("chrome"));
        QObject* progress = progressOf(scene.find("rowProgress"));
        QVERIFY(chrome && progress);
        const int chromeBefore = chrome->property("notifyCount").toInt();
        const int progressBefore = progress->property("notifyCount").toInt();
        const double valueBefore = slider->property("value").toDouble();
        const QString textBefore = position->property("text").toString();
        QTest::qWait(1300);
        QVERIFY(slider->property("value").toDouble() > valueBefore);
        QVERIFY2(position->property("text").toString() != textBefore, qPrintable(textBefore));
        QCOMPARE(chrome->property("notifyCount").toInt(), chromeBefore);
        QVERIFY(progress->property("notifyCount").toInt() - progressBefore >= 8);

        const QImage shot = scene.view.grabWindow();
        QVERIFY(!shot.isNull());
    }

    // A long track moves the bar less than two pixels a second: the bar takes the whole second the
    // time code shows, so both change in the same frame.
    void slowBarStepsWithTheTimeCode() {
        Scene scene(1000);
        QVERIFY(scene.ok);
        m_queue = {test::flacTrack(m_home->path(), "Long Road", 400.0)};
        PlayOptions options;
        options.queue = m_queue;
        m_player->playTrack(m_queue[0], options);
        QTRY_VERIFY_WITH_TIMEOUT(scene.find("studioSlider") && m_player->isPlaying() && m_player->durationMs() > 399000, 8000);
        QQuickItem* slider = scene.find("studioSlider");
        QQuickItem* position = scene.find("positionText");
        QVERIFY(slider && position);
        QVERIFY2(slider->width() * 1000 / m_player->durationMs() <= 2.0, qPrintable(QString::number(slider->width())));
        QSet<QString> texts;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 2600) {
            const QStringList parts = position->property("text").toString().split(u':');
            QCOMPARE(parts.size(), 2);
            const double shownMs = (parts[0].toInt() * 60 + parts[1].toInt()) * 1000.0;
            const double barMs = slider->property("value").toDouble() * m_player->durationMs();
            QVERIFY2(std::abs(barMs - shownMs) < 1.0, qPrintable(QStringLiteral("%1 %2").arg(barMs).arg(shownMs)));
            texts.insert(position->property("text").toString());
            QTest::qWait(15);
        }
        QVERIFY(texts.size() >= 2);
    }

    void layoutByWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::newRow("800 is wide") << 800 << true;
        QTest::newRow("799 is narrow") << 799 << false;
    }
    void layoutByWidth() {
        QFETCH(int, width);
        QFETCH(bool, wide);
        Scene scene(width);
        QVERIFY(scene.ok);
        playQueue();
        QTRY_VERIFY_WITH_TIMEOUT(scene.bar() && m_player->isPlaying(), 8000);
        QQuickItem* bar = scene.bar();
        QTRY_COMPARE(bar->height(), wide ? 76.0 : 66.0);  // narrow: the 2 px line over a 64 px panel
        QCOMPARE(scene.find("positionText") != nullptr, wide);
        QCOMPARE(scene.find("shuffleButton") != nullptr, wide);
        QCOMPARE(scene.find("volumeSlider") != nullptr, wide);
        QQuickItem* line = scene.find("narrowProgressLine");
        QCOMPARE(line != nullptr, !wide);
        if (!wide) {
            QQuickItem* fill = scene.find("narrowProgressFill");
            QVERIFY(fill);
            const double before = fill->width();
            QTRY_VERIFY_WITH_TIMEOUT(fill->width() > before, 3000);
        }
    }

    // The wave repaints while it moves and comes to rest after a pause.
    void waveSliderPaintsOnlyWhileItMoves() {
        PlayerUiSettings::instance().setOverrides({}, QStringLiteral("wave"));
        Scene scene(1000);
        QVERIFY(scene.ok);
        playQueue();
        QTRY_VERIFY_WITH_TIMEOUT(scene.find("squigglySlider") && m_player->isPlaying(), 8000);
        auto* wave = scene.find("squigglySlider")->findChild<SquigglyWave*>();
        QVERIFY(wave);
        QTRY_VERIFY(wave->amplitude() > 2.0);
        const int before = wave->paintCount();
        QTest::qWait(500);
        QVERIFY2(wave->paintCount() - before >= 5, qPrintable(QString::number(wave->paintCount() - before)));
        m_player->pause();
        QTRY_VERIFY_WITH_TIMEOUT(wave->amplitude() == 0.0, 3000);
        QTest::qWait(150);
        const int rest = wave->paintCount();
        QTest::qWait(500);
        QCOMPARE(wave->paintCount(), rest);
    }

    // While the wave moves the window redraws at its steps; the time code and the played part take
    // the position at those steps instead of costing frames in between, and a seek shows at once.
    void waveRowFollowsTheWaveSteps() {
        g_nowMs = 0;
        PacedClock::setTimeSource([] { return g_nowMs; });
        const auto restoreClock = qScopeGuard([] { PacedClock::setTimeSource({}); });
        PlayerUiSettings::instance().setOverrides({}, QStringLiteral("wave"));
        Scene scene(1000);
        QVERIFY(scene.ok);
        playQueue();
        QTRY_VERIFY_WITH_TIMEOUT(scene.find("squigglySlider") && scene.find("positionText") && m_player->isPlaying(), 8000);
        QQuickItem* slider = scene.find("squigglySlider");
        auto* clock = qvariant_cast<PacedClock*>(slider->property("phaseClock"));
        auto* wave = slider->findChild<SquigglyWave*>();
        QQuickItem* text = scene.find("positionText");
        QVERIFY(clock && wave && text);
        QTRY_VERIFY(clock->running());
        // The wave's time stands still: nothing the row shows moves while the player plays on.
        const double progress = wave->progress();
        const QString shown = text->property("text").toString();
        QTRY_VERIFY_WITH_TIMEOUT(m_player->positionMs() > 1100, 4000);
        QCOMPARE(text->property("text").toString(), shown);
        QCOMPARE(wave->progress(), progress);
        // The next step brings both up to the player.
        g_nowMs += clock->period() / clock->steps() + 1;
        clock->tick();
        QVERIFY(wave->progress() > progress);
        QCOMPARE(text->property("text").toString(), PlayerBarServices::instance().formatDuration(m_player->positionMs()));
        // A seek is a jump: shown without waiting for a step.
        m_player->seek(4500);
        QTRY_COMPARE_WITH_TIMEOUT(text->property("text").toString(), QStringLiteral("0:04"), 3000);
        QVERIFY(wave->progress() > 0.7);
    }

    // The capsule draws without an offscreen layer or effect source: each of those re-rendered on a
    // change of the fill or the time codes and cost the window a second frame.
    void capsuleDrawsWithoutLayers() {
        PlayerUiSettings::instance().setOverrides({}, QStringLiteral("capsule"));
        Scene scene(1000);
        QVERIFY(scene.ok);
        playQueue();
        QTRY_VERIFY_WITH_TIMEOUT(scene.find("capsuleSlider") && m_player->isPlaying(), 8000);
        const auto layered = itemsWhere(scene.find("capsuleSlider"), [](QQuickItem* item) {
            auto* layer = qvariant_cast<QObject*>(item->property("layer"));
            return item->inherits("QQuickShaderEffectSource") || (layer && layer->property("enabled").toBool());
        });
        QVERIFY2(layered.isEmpty(), layered.isEmpty() ? "" : layered.first()->metaObject()->className());
    }

    // The thin bar's thumb casts its shadow without a layer or an effect source either, and without a
    // shader made while the program runs (the effects module's drop shadow generated one per instance).
    void studioThumbDrawsWithoutLayers() {
        Scene scene(1000);
        QVERIFY(scene.ok);
        playQueue();
        QTRY_VERIFY_WITH_TIMEOUT(scene.find("studioSlider") && m_player->isPlaying(), 8000);
        QQuickItem* slider = scene.find("studioSlider");
        const auto layered = itemsWhere(slider, [](QQuickItem* item) {
            auto* layer = qvariant_cast<QObject*>(item->property("layer"));
            return item->inherits("QQuickShaderEffectSource") || (layer && layer->property("enabled").toBool());
        });
        QVERIFY2(layered.isEmpty(), layered.isEmpty() ? "" : layered.first()->metaObject()->className());
        const auto shadows = itemsWhere(slider, [](QQuickItem* item) { return item->inherits("sorvane::ThumbShadow"); });
        QCOMPARE(shadows.size(), 1);
        QVERIFY(shadows.first()->isVisible() && shadows.first()->width() > 8);
    }

    // The shadow is the disk blurred: nothing of the colour is lost or added (the blur only spreads
    // it), the middle of a disk wider than the blur keeps the full colour, the picture's edge is clear
    // and the shadow is round.
    void thumbShadowIsTheBlurredDisk_data() {
        QTest::addColumn<double>("diameter");
        QTest::addColumn<int>("taps");
        QTest::addColumn<double>("deviation");
        QTest::newRow("resting thumb") << 8.0 << 4 << 1.5;
        QTest::newRow("hovered thumb") << 12.0 << 4 << 1.5;
        QTest::newRow("hovered, twice the pixels") << 24.0 << 9 << 2.7;
    }
    void thumbShadowIsTheBlurredDisk() {
        QFETCH(double, diameter);
        QFETCH(int, taps);
        QFETCH(double, deviation);
        const int side = static_cast<int>(diameter) + 2 * taps;
        const QImage image = ThumbShadow::render(QSize(side, side), diameter, taps, deviation, QColor(0, 0, 0, 102));
        QCOMPARE(image.size(), QSize(side, side));
        double alphaSum = 0;
        int colouredPixels = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const QRgb p = image.pixel(x, y);
                alphaSum += qAlpha(p);
                if (qRed(p) || qGreen(p) || qBlue(p)) ++colouredPixels;
                // Round: the same at the mirrored and the transposed place.
                QVERIFY(std::abs(qAlpha(p) - qAlpha(image.pixel(side - 1 - x, y))) <= 1);
                QVERIFY(std::abs(qAlpha(p) - qAlpha(image.pixel(y, x))) <= 1);
            }
        QCOMPARE(colouredPixels, 0);
        // The disk's area (its antialiased edge counted as it covers), times the shadow's alpha.
        double area = 0;
        const double r = diameter / 2;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                area += std::clamp(r - std::hypot(x + 0.5 - side / 2.0, y + 0.5 - side / 2.0) + 0.5, 0.0, 1.0);
        QVERIFY2(std::abs(alphaSum - area * 102) < area * 102 * 0.01, qPrintable(QString::number(alphaSum / (area * 102))));
        if (diameter / 2 > taps) QVERIFY(qAlpha(image.pixel(side / 2, side / 2)) >= 100);
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QVERIFY(qAlpha(image.pixel(0, side / 2)) < 8);
    }

    void capsuleStyleHasNoTimeTexts() {
        PlayerUiSettings::instance().setOverrides({}, QStringLiteral("capsule"));
        Scene scene(1000);
        QVERIFY(scene.ok);
        playQueue();
        QTRY_VERIFY_WITH_TIMEOUT(scene.find("capsuleSlider") && m_player->isPlaying(), 8000);
        QVERIFY(!scene.find("positionText"));
        QVERIFY(!scene.find("studioSlider"));
        // A press on the capsule seeks there.
        QQuickItem* capsule = scene.find("capsuleSlider");
        QTest::mouseClick(&scene.view, Qt::LeftButton, {}, scene.centreOf(capsule, 0.25));
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(m_player->positionMs() - 1500) < 300, 3000);
    }

    void clickOnTheSliderSeeks() {
        Scene scene(1000);
        QVERIFY(scene.ok);
        playQueue();
        QTRY_VERIFY_WITH_TIMEOUT(scene.find("studioSlider") && m_player->isPlaying() && m_player->durationMs() == 6000, 8000);
        QQuickItem* slider = scene.find("studioSlider");
        QTest::mouseClick(&scene.view, Qt::LeftButton, {}, scene.centreOf(slider, 0.75));
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(m_player->positionMs() - 4500) < 300, 3000);
    }

    // A drag over the panel moves it and skips; a plain click runs the tap action; transport buttons
    // act on the player.
    void swipeTapAndButtons() {
        Scene scene(1000);
        QVERIFY(scene.ok);
        playQueue();
        QTRY_VERIFY_WITH_TIMEOUT(scene.bar() && m_player->isPlaying(), 8000);
        QQuickItem* title = scene.find("titleBlock");
        QVERIFY(title);
        const QPoint start = scene.centreOf(title);

        QTest::mouseClick(&scene.view, Qt::LeftButton, {}, start);
        QTRY_COMPARE(scene.root->property("taps").toInt(), 1);

        QTest::mousePress(&scene.view, Qt::LeftButton, {}, start);
        for (int i = 1; i <= 8; ++i) {
            QTest::mouseMove(&scene.view, start - QPoint(i * 15, 0));
            QTest::qWait(16);
        }
        QTest::mouseRelease(&scene.view, Qt::LeftButton, {}, start - QPoint(120, 0));
        QTRY_COMPARE_WITH_TIMEOUT(m_player->currentTrack()->id, m_queue[1].id, 4000);
        QCOMPARE(scene.root->property("taps").toInt(), 1);
        QTest::qWait(400);  // the panel slides back in

        QQuickItem* shuffle = scene.find("shuffleButton");
        QVERIFY(shuffle);
        QTest::mouseClick(&scene.view, Qt::LeftButton, {}, scene.centreOf(shuffle));
        QTRY_VERIFY(m_player->isShuffle());
        QQuickItem* expand = scene.find("expandButton");
        QTest::mouseClick(&scene.view, Qt::LeftButton, {}, scene.centreOf(expand));
        QTRY_COMPARE(scene.root->property("expands").toInt(), 1);
        QQuickItem* play = scene.find("playPauseButton");
        QTest::mouseClick(&scene.view, Qt::LeftButton, {}, scene.centreOf(play));
        QTRY_VERIFY_WITH_TIMEOUT(!m_player->isPlaying(), 3000);
    }
};

QTEST_MAIN(TestPlayerBarView)
#include "tst_player_bar_view.moc"
