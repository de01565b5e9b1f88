/*
 * Tests the state behind the root view through its singleton: artwork colours, the frame locale,
 * the choice of home view and the window events. FakePlayer is handed to the service tree in place
 * of the player service, and each play() there leads, in the artwork theme mode only, to one
 * deferred colour update through the theme hooks. The window test drives the listener by emitting
 * the window manager's own signals and records what comes out. Because the state and the services
 * are process-wide, a test sets up the hooks, language or flags it needs before it checks
 * anything.
 */
#include "core/onboarding/onboarding_service.h"
#include "core/service_tree/service_tree.h"
#include "core/app_state/sorvane_app_state.h"
#include "core/app_state/window_listener.h"
#include "core/localization/locale_service.h"
#include "core/models/track.h"
#include "core/platform/window_manager.h"
#include "temp_home.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>

using namespace sorvane;

namespace {

// Stands in for the player service: only its current track matters to the root view.
class FakePlayer : public QObject {
    Q_OBJECT
    Q_PROPERTY(sorvane::Track currentTrack READ currentTrack NOTIFY currentTrackChanged)
    Q_PROPERTY(bool hasCurrentTrack READ hasCurrentTrack NOTIFY currentTrackChanged)
public:
    // Without a track this gives a default Track, so hasCurrentTrack tells "none" apart from a
    // track.
    Track currentTrack() const { return m_track.value_or(Track{}); }
    bool hasCurrentTrack() const { return m_track.has_value(); }
    // The track is stored before the signal goes out, since directly connected listeners read the
    // property from inside the emit. The signal fires even when the id is the same as before.
    void play(const QString& id) {
        Track t;
        t.id = id;
        m_track = t;
        Q_EMIT currentTrackChanged();
    }
Q_SIGNALS:
    void currentTrackChanged();
    void changed();

private:
    std::optional<Track> m_track;
};

}  // namespace

class RootStateTest : public QObject {
    Q_OBJECT

    struct WindowState {
        // An unset field means the event said nothing about that half of the state, which is
        // different from false.
        std::optional<bool> focused;
        std::optional<bool> minimized;
        bool operator==(const WindowState&) const = default;
    };

private Q_SLOTS:
    void artworkColourDependsOnlyOnTheId() {
        const QColor a = artworkColorForTrackId("sc:123456");
        QCOMPARE(artworkColorForTrackId("sc:123456"), a);
        QVERIFY(artworkColorForTrackId("ym:123456") != a);
        QCOMPARE(stableTrackIdHash(""), 2166136261u);  // the hash is fixed, not seeded per process
        // The 32-bit FNV-1a value of the single byte "a".
        QCOMPARE(stableTrackIdHash("a"), 0xe40c292cu);
        // 0xe40c292c is 3826002220; times 137.5 is 526075305250, and modulo 360 that leaves a hue
        // of 130 degrees. The product needs double: a float would lose the low digits that decide
        // the remainder.
        const float expectedHue = float(std::fmod(double(0xe40c292cu) * 137.5, 360.0));
        const QColor c = artworkColorForTrackId("a");
        // The tolerances are there because QColor keeps its components as 16-bit integers, so they
        // do not come back exactly.
        QVERIFY(qAbs(c.hslHueF() * 360.0f - expectedHue) < 0.5f);
        QVERIFY(qAbs(c.hslSaturationF() - 0.75f) < 0.01f);
        QVERIFY(qAbs(c.lightnessF() - 0.6f) < 0.01f);
        QCOMPARE(c.alphaF(), 1.0f);
    }

    void artworkColourGoesToTheThemeOnlyInItsMode() {
        test::TempHome home;
        ServiceTree tree;
        FakePlayer player;
        tree.setRules("AudioPlayerService", [&](ServiceTree&) -> QObject* { return &player; });
        ServiceTree::setCurrent(&tree);

        QString mode = "oled";
        QList<QColor> updates;
        SorvaneAppState& state = SorvaneAppState::instance();
        // The hooks capture mode and updates by reference, so assigning mode below changes the
        // theme without setting the hooks again.
        state.setThemeHooks([&] { return mode; }, [&](const QColor& c) { updates << c; }, nullptr);
        state.attach();
        QVERIFY(tree.isMade("AudioPlayerService"));  // the first build reads the player

        player.play("sc:1");  // another theme mode
        // The update is deferred, so the event loop must run before an empty list proves anything.
        QTest::qWait(20);
        QVERIFY(updates.isEmpty());

        mode = "dynamic_artwork";
        state.applyArtworkColor(QString());  // no current track
        QTest::qWait(20);
        QVERIFY(updates.isEmpty());

        player.play("sc:2");
        QVERIFY(updates.isEmpty());  // at the end of the frame, not inside the build
        QTRY_COMPARE(updates.size(), 1);
        QCOMPARE(updates.first(), artworkColorForTrackId("sc:2"));
        // The tree is a local, so the current pointer is cleared before it goes out of scope.
        ServiceTree::setCurrent(nullptr);
    }

    void frameLocaleFollowsTheLanguage() {
        test::TempHome home;
        LocaleService::resetInstance();
        SorvaneAppState& state = SorvaneAppState::instance();
        QCOMPARE(state.localeName(), QString("ru-RU"));
        QCoro::waitFor(LocaleService::instance().setLanguage(AppLanguage::en));
        QCOMPARE(state.localeName(), QString("en-US"));
        QCOMPARE(QLocale().name(), QString("en_US"));
        // The supported list stays at en-US in either language; only the locale name moves.
        QCOMPARE(state.supportedLocales(), QStringList{"en-US"});
        QCoro::waitFor(LocaleService::instance().setLanguage(AppLanguage::ru));
        QCOMPARE(state.localeName(), QString("ru-RU"));
        QCOMPARE(QLocale().name(), QString("ru_RU"));
        QCOMPARE(state.supportedLocales(), QStringList{"en-US"});
    }

    void homeViewFollowsTheFirstRunFlag() {
        test::TempHome home;
        SorvaneAppState& state = SorvaneAppState::instance();
        // The spy is connected before init() so that the changes from both loading and completing
        // are counted.
        QSignalSpy changed(&state, &SorvaneAppState::homeViewChanged);
        QCoro::waitFor(OnboardingService::instance().init());
        QVERIFY(!state.showsMainScreen());
        QCoro::waitFor(OnboardingService::instance().completeOnboarding());
        QVERIFY(state.showsMainScreen());
        QVERIFY(changed.count() >= 2);
        // Only the first line of the error reaches the message; the text after the line break is
        // dropped.
        QCOMPARE(state.failedViewMessage("boom\nat line 3"), QString("Ошибка отображения: boom"));
    }

    void windowEventsReachTheWindowState() {
        WindowManager& windows = WindowManager::instance();
        QList<WindowState> reports;
        int closes = 0;
        SorvaneWindowListener listener(windows, [&] { ++closes; });
        listener.setWindowStateSink([&](std::optional<bool> f, std::optional<bool> m) { reports << WindowState{f, m}; });

        Q_EMIT windows.minimized();
        Q_EMIT windows.restored();
        Q_EMIT windows.maximized();
        Q_EMIT windows.unmaximized();
        Q_EMIT windows.focused();
        Q_EMIT windows.blurred();
        Q_EMIT windows.closeRequested();
        // Seven signals give six reports: the close request goes to the callback alone. Restored,
        // maximized and unmaximized each report "not minimized" and leave the focus unset.
        const QList<WindowState> expected{
            {std::nullopt, true}, {std::nullopt, false}, {std::nullopt, false},
            {std::nullopt, false}, {true, std::nullopt}, {false, std::nullopt},
        };
        QCOMPARE(reports, expected);
        QCOMPARE(closes, 1);
    }
};

QTEST_MAIN(RootStateTest)
#include "tst_root_state.moc"
