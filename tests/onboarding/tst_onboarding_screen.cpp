/*
 * Loads the real OnboardingScreen.qml into a QQuickView and checks how the screen, its controller
 * and the services behind it act together. Tests move the flow by invoking its methods by name or
 * by raising clicks on items found by objectName, then read QML properties, singletons and the
 * settings store. init() builds a new home, drops the singletons and only then loads the view, so
 * that bindings start from new state. Effects that arrive through bindings, animations or
 * coroutines are awaited with the QTRY macros.
 */
#include "core/appearance/font_service.h"
#include "core/appearance/player_ui_service.h"
#include "core/appearance/theme_service.h"
#include "core/onboarding/onboarding_service.h"
#include "core/localization/locale_service.h"
#include "core/platform/method_channel.h"
#include "core/player/audio_spectrum_service.h"
#include "core/platform/settings_store.h"
#include "temp_home.h"

#include <QCoroTask>
#include <QFile>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace sorvane;

class TestOnboardingScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempHome> m_home;
    // Declared after m_home, so it is also destroyed first if cleanup() has not run.
    std::unique_ptr<QQuickView> m_view;

    // Depth-first search that tests the item itself before its children and returns the first
    // match, or null if the name is nowhere below. The item passed in must not be null.
    static QQuickItem* findIn(QQuickItem* item, const QString& name) {
        if (item->objectName() == name) return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* hit = findIn(child, name)) return hit;
        return nullptr;
    }
    // Through the visual tree: a repeater's items are not QObject children of the screen.
    QQuickItem* find(const char* name) {
        QQuickItem* item = findIn(m_view->rootObject(), QString::fromLatin1(name));
        // The warning names the missing item before the caller goes on with a null result.
        if (!item) qWarning() << "no item" << name;
        return item;
    }
    // The controller and its flow are reached as plain QObjects through properties, so the tests
    // need no header of either class and call their methods by name.
    QObject* controller() { return m_view->rootObject()->property("controller").value<QObject*>(); }
    QObject* flow() { return controller()->property("flow").value<QObject*>(); }
    int step() { return m_view->rootObject()->property("currentStep").toInt(); }
    // Raises "clicked" by name instead of sending mouse events, so the item's position and size
    // play no part. If the item has no such method, invokeMethod returns false and the check
    // fails.
    void click(const char* name) { QVERIFY(QMetaObject::invokeMethod(find(name), "clicked")); }
    QString text(QQuickItem* item) {
        for (QObject* child : item->findChildren<QObject*>())
            if (child->metaObject()->indexOfProperty("text") >= 0 && !child->property("text").toString().isEmpty()
                && child->property("visible").toBool())
                return child->property("text").toString();
        return item->property("text").toString();
    }

private Q_SLOTS:
    void init() {
        // The new home comes before the singleton resets, so that services created from here on
        // start in the new home.
        m_home = std::make_unique<test::TempHome>();
        OnboardingService::resetInstance();
        LocaleService::resetInstance();
        PlayerUiService::resetInstance();
        ThemeService::resetInstance();
        FontService::resetInstance();
        m_view = std::make_unique<QQuickView>();
        // The import path has to be set before setSource(), which resolves the imports of the
        // screen as it loads.
        m_view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->resize(1120, 760);
        m_view->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Sorvane/ui/screens/onboarding_screen/OnboardingScreen.qml")));
        QCOMPARE(m_view->status(), QQuickView::Ready);
        m_view->show();
    }
    void cleanup() {
        // The view goes first, so the screen and its bindings are gone before the home they worked
        // in.
        m_view.reset();
        m_home.reset();
    }

    // The steps stand side by side and all stay visible; the preview's spectrum strip asks the runner
    // 30 times a second only while its own step is the current one.
    void previewAsksForTheSpectrumOnlyOnItsStep() {
        int calls = 0;
        // Plays the runner's end of the spectrum channel: each request is counted and answered
        // with three zeros. It is declared after calls, which its handler captures by reference,
        // and so is destroyed before it.
        MethodChannel runnerSide(QString::fromLatin1(kAudioSpectrumChannel), ChannelSide::Runner);
        runnerSide.setMethodCallHandler([&calls](const MethodCall&, MethodReply reply) {
            ++calls;
            reply(MethodResult::success(QVariantList{0.0, 0.0, 0.0}));
        });
        AudioSpectrumService::instance().reset();
        QCOMPARE(step(), 0);
        QTest::qWait(400);
        // At 30 requests a second, 400 ms would bring about 12 calls, so zero shows that the strip
        // is idle on step 0.
        QCOMPARE(calls, 0);
        QMetaObject::invokeMethod(flow(), "goToStep", Q_ARG(int, 1));
        QTRY_VERIFY_WITH_TIMEOUT(calls > 3, 3000);
        QMetaObject::invokeMethod(flow(), "goToStep", Q_ARG(int, 2));
        QTRY_COMPARE(step(), 2);
        // Leaves 100 ms for requests already under way. After that the count must stay the same
        // for 400 ms.
        QTest::qWait(100);
        const int settled = calls;
        QTest::qWait(400);
        QCOMPARE(calls, settled);
    }

    // A step is built when first reached, with every step the move passes over; built, it stays.
    void stepsAreBuiltWhenReached() {
        // Uses findIn() and not find(), because here a missing item is an expected answer and
        // should not log a warning.
        const auto built = [this](const char* name) { return findIn(m_view->rootObject(), QString::fromLatin1(name)) != nullptr; };
        QVERIFY(built("welcomeHeading"));
        QVERIFY(!built("toggle_showExplicitBadge"));
        QVERIFY(!built("summaryBox"));
        QMetaObject::invokeMethod(flow(), "goToStep", Q_ARG(int, 4));
        QVERIFY(built("toggle_showExplicitBadge"));
        QVERIFY(!built("summaryBox"));
        // The pages in between were passed over and are there as the move shows them.
        int loaded = 0;
        for (QQuickItem* page : find("stepPages")->childItems())
            if (page->property("item").value<QQuickItem*>()) ++loaded;
        // A jump from 0 to 4 loads pages 0, 1, 2, 3 and 4, which makes five. Page 5 stays empty,
        // as the missing summaryBox has just shown.
        QCOMPARE(loaded, 5);
        QMetaObject::invokeMethod(flow(), "goToStep", Q_ARG(int, 0));
        QVERIFY(built("toggle_showExplicitBadge"));
        QMetaObject::invokeMethod(flow(), "goToStep", Q_ARG(int, 5));
        QVERIFY(built("summaryBox"));
    }

    void controlsFollowTheStep() {
        QVERIFY(!find("backButton")->isVisible());
        QVERIFY(find("languageLink")->isVisible());
        QCOMPARE(find("continueButton")->property("text").toString(), QStringLiteral("Начать настройку"));

        click("continueButton");
        QCOMPARE(step(), 1);
        QVERIFY(find("backButton")->isVisible());
        QVERIFY(!find("languageLink")->isVisible());
        QCOMPARE(find("continueButton")->property("text").toString(), QStringLiteral("Продолжить"));

        // Jumps from step 1 to the last one, where back is the only one of the three buttons left.
        // Clicking it gives step 4, not the step the jump came from.
        QMetaObject::invokeMethod(flow(), "goToStep", Q_ARG(int, 5));
        QCOMPARE(step(), 5);
        QVERIFY(!find("continueButton")->isVisible());
        QVERIFY(!find("skipButton")->isVisible());
        QVERIFY(find("backButton")->isVisible());
        click("backButton");
        QCOMPARE(step(), 4);
        // The page area moves there over 260 ms.
        QTRY_COMPARE(find("stepPages")->x(), -4.0 * find("stepPages")->width() / 6.0);
        // After the move the page follows the window's width.
        m_view->resize(900, 700);
        // The strip is six pages wide, so its width / 6 above is one page. At a window width of
        // 900, step 4 puts it at x = -3600, and the wait allows the resize to reach the QML items.
        QTRY_COMPARE(find("stepPages")->x(), -4.0 * 900);
    }

    // The language switches every text without moving the step or touching the preview.
    void languageToggleKeepsStepAndPreview() {
        QMetaObject::invokeMethod(flow(), "goToStep", Q_ARG(int, 1));
        QObject* preview = controller()->property("preview").value<QObject*>();
        // Puts the preview on track 1, so a preview rebuilt by the language change would show up
        // as index 0.
        QMetaObject::invokeMethod(preview, "nextTrack");
        LocaleService::instance().toggle();
        QTRY_VERIFY(LocaleService::instance().isEn());
        QCOMPARE(step(), 1);
        QCOMPARE(preview->property("trackIndex").toInt(), 1);
        QCOMPARE(find("continueButton")->property("text").toString(), QStringLiteral("Continue"));
        QCOMPARE(find("skipButton")->property("text").toString(), QStringLiteral("Skip"));
    }

    void skipCompletesAndAsksToLeave() {
        QMetaObject::invokeMethod(flow(), "goToStep", Q_ARG(int, 3));
        // The signal is declared in QML and has no C++ member to point to, hence the string form.
        // The spy is attached before the click so that an early signal is not missed.
        QSignalSpy leave(m_view->rootObject(), SIGNAL(leaveRequested()));
        click("skipButton");
        // The click starts completion without waiting for it, so both the flag and the signal are
        // polled for.
        QTRY_VERIFY(OnboardingService::instance().isCompleted());
        QTRY_COMPARE(leave.count(), 1);
        QCOMPARE(SettingsStore::instance().getBool(QStringLiteral("sorvane_onboarding_completed")), std::optional<bool>(true));
    }

    void switchesAndSummary() {
        QMetaObject::invokeMethod(flow(), "goToStep", Q_ARG(int, 4));
        QQuickItem* badge = find("toggle_showExplicitBadge");
        QVERIFY(!badge->property("value").toBool());
        QMetaObject::invokeMethod(badge, "toggled", Q_ARG(bool, true));
        // The value is waited for, since it has to come back to the item after the change has been
        // taken in.
        QTRY_VERIFY(badge->property("value").toBool());
        QCOMPARE(SettingsStore::instance().getBool(QStringLiteral("sorvane_player_show_explicit_badge")), std::optional<bool>(true));

        QMetaObject::invokeMethod(flow(), "goToStep", Q_ARG(int, 5));
        // The theme changes while the summary is already on show, so the text must follow a live
        // change and not just the state at build time.
        QMetaObject::invokeMethod(controller(), "setTheme", Q_ARG(QString, QStringLiteral("dopamine_ellekit")));
        QTRY_COMPARE(find("summaryTheme")->property("text").toString(), QStringLiteral("ElleKit Purple"));
        // The new home of init() has no connected service and no imported track, hence 0 of 4 and
        // 0.
        QCOMPARE(find("summaryServices")->property("text").toString(), QStringLiteral("0 из 4"));
        QCOMPARE(find("summaryTracks")->property("text").toString(), QStringLiteral("0"));
    }

    // With a custom font active no chip is selected; a chip removes the custom font and is selected.
    void fontChipReplacesCustomFont() {
        const QString system = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
        // The font is a file of the system, so the test is skipped where it is not installed.
        if (!QFile::exists(system)) QSKIP("no system font file to load");
        QVERIFY(QCoro::waitFor(FontService::instance().loadCustomFontFile(system, QStringLiteral("all"))));
        QMetaObject::invokeMethod(flow(), "goToStep", Q_ARG(int, 1));
        QTRY_VERIFY(controller()->property("customFontActive").toBool());
        // The custom font takes the selection away: the selected id becomes empty instead of
        // keeping the last chip.
        QCOMPARE(controller()->property("selectedFontId").toString(), QString());
        QMetaObject::invokeMethod(controller(), "selectFont", Q_ARG(QString, QStringLiteral("roboto")));
        QTRY_COMPARE(controller()->property("selectedFontId").toString(), QStringLiteral("roboto"));
        QVERIFY(!FontService::instance().hasCustomFont());
        // The choice must reach the store as well as the controller, or it would be lost at the
        // next start.
        QCOMPARE(SettingsStore::instance().getString(QStringLiteral("sorvane_font_id")), std::optional<QString>("roboto"));
        QCOMPARE(controller()->property("fontFamily").toString(), QStringLiteral("Roboto"));
    }
};

QTEST_MAIN(TestOnboardingScreen)
#include "tst_onboarding_screen.moc"
