// The theme workshop as a user meets it, in the real application with the workshop on loopback: the
// user opens the workshop, searches for a theme, opens its details (the player page rendered with
// it), installs it there and sees its colour on the main screen.
#include "core/appearance/theme_service.h"
#include "core/custom_themes/custom_theme_manager.h"
#include "journey_harness.h"
#include "ui/shell/navigation_service.h"
#include "ui/theme/shell_language.h"

#include <QJsonArray>
#include <QSignalSpy>

using namespace sorvane;
using namespace sorvane::test;

namespace {

// Opaque ARGB red shared by both ends of the test: listings() serves it as the theme's primary
// colour and installAndApplyIt() expects it back from ThemeService. It goes into the JSON as a
// double because 0xFFFF1744 is 4294907716, more than a signed 32-bit int holds, while a double
// keeps it exact.
constexpr quint32 kNeonRed = 0xFFFF1744;

// Body of the workshop's answer. Without a search it lists themes 42 and 43, with one only 42, so
// the number of cards alone (2 or 1) tells which answer the dialog is showing.
QByteArray listings(bool searched) {
    QJsonArray themes;
    themes.append(QJsonObject{{"id", "42"}, {"name", "Neon Blood"}, {"description", "Красный неон"},
                              {"primaryColor", double(kNeonRed)}, {"secondaryColor", double(0xFFFF8A80u)},
                              {"backgroundColor", double(0xFF1A0508u)}, {"likesCount", 5},
                              {"author", QJsonObject{{"id", "u1"}, {"username", "alice"}}}});
    if (!searched)
        themes.append(QJsonObject{{"id", "43"}, {"name", "Mono"}, {"primaryColor", double(0xFFFFFFFFu)},
                                  {"secondaryColor", double(0xFF888888u)}, {"backgroundColor", double(0xFF000000u)}});
    return QJsonDocument(QJsonObject{{"themes", themes}}).toJson(QJsonDocument::Compact);
}

}  // namespace

// The slots tell one story and depend on running in the declared order: the dialog opened by the
// first stays open for the search, the details and the install, and is closed only at the end.
class TestJourneyWorkshop : public QObject {
    Q_OBJECT
    std::unique_ptr<JourneyApp> m_app;
    // Red count of the main screen before the workshop opened; installAndApplyIt() measures the
    // applied theme against it.
    int m_redBefore = 0;

    // Popups are no items of the window: found among the main screen's objects.
    QObject* workshopDialog() const {
        return m_app->view.rootObject()->findChild<QObject*>(QStringLiteral("themeWorkshopDialog"));
    }
    // Returns -1 when the dialog or its controller is not there yet, so a missing dialog is never
    // taken for an empty result list.
    int cardsShown() const {
        QObject* dialog = workshopDialog();
        QObject* controller = dialog ? dialog->property("controller").value<QObject*>() : nullptr;
        return controller ? controller->property("cards").toList().size() : -1;
    }

private Q_SLOTS:
    void initTestCase() {
        ShellLanguage::instance().setOverride(QStringLiteral("ru"));
        m_app = std::make_unique<JourneyApp>();
        QVERIFY(m_app->world.server.port() != 0);
        // Registered before the application starts, so no listing request can arrive ahead of the
        // route. The handler runs for each request and looks at its "q" parameter.
        m_app->world.server.route("GET", "/api/v1/workshop/themes", [](const RecordedRequest& request) {
            return FakeResponse::json(listings(request.query.queryItemValue("q").contains(QLatin1String("neon"))));
        });
        QVERIFY(m_app->startOnMainScreen());
    }
    void cleanupTestCase() { m_app.reset(); }

    void openTheWorkshop() {
        // Has to come before the dialog opens, so that the baseline shows the main screen alone.
        m_redBefore = redPixels(m_app->view.grabWindow());
        // What the account page's "Theme Workshop" asks for.
        NavigationService::instance().showThemeWorkshop();
        QVERIFY(m_app->waitFor(QStringLiteral("workshopScroller")));
        QVERIFY(m_app->waitFor(QStringLiteral("themeCard_workshop_42"), 15000));
        QTRY_COMPARE(cardsShown(), 2);
    }

    void searchForATheme() {
        QVERIFY(m_app->click(QStringLiteral("workshopSearch")));
        // Taken just before typing; the four letters of "neon" may add one request in all, not
        // four.
        const int before = m_app->world.requestsStartingWith(QStringLiteral("/api/v1/workshop/themes"));
        m_app->type(QStringLiteral("neon"));
        // One request after the typing stopped, with the query.
        QTRY_COMPARE_WITH_TIMEOUT(cardsShown(), 1, 8000);
        // Leaves time for a surplus request to arrive; checked at once, the count could pass too
        // early.
        QTest::qWait(500);
        QCOMPARE(m_app->world.requestsStartingWith(QStringLiteral("/api/v1/workshop/themes")), before + 1);
        QCOMPARE(m_app->world.server.requests().last().query.queryItemValue("q"), QStringLiteral("neon"));
    }

    void openTheDetailsAndSeeThePlayerRendered() {
        QVERIFY(m_app->click(QStringLiteral("screenshotsPill")));
        QVERIFY(m_app->waitFor(QStringLiteral("detailsScreenshot")));
        QVERIFY(m_app->waitFor(QStringLiteral("detailsRendered"), 30000));
        QVERIFY(m_app->find(QStringLiteral("detailsAuthor")));
    }

    void installAndApplyIt() {
        QObject* controller = workshopDialog()->property("controller").value<QObject*>();
        // Created before the click so that the message cannot be missed. The signal is named as
        // text because the controller is known here only as a QObject.
        QSignalSpy messages(controller, SIGNAL(message(QString, bool)));
        QVERIFY(m_app->click(QStringLiteral("detailsApply")));
        // An empty active theme is ruled out before its id is read. The id is "workshop_" followed
        // by the served id "42".
        QTRY_VERIFY_WITH_TIMEOUT(CustomThemeManager::instance().activeTheme()
                                     && CustomThemeManager::instance().activeTheme()->id == u"workshop_42", 15000);
        QCOMPARE(ThemeService::instance().primaryColor().rgba(), kNeonRed);
        QTRY_COMPARE(messages.size(), 1);
        QCOMPARE(messages[0][0].toString(), QStringLiteral("Применена тема «Neon Blood»"));
        QCOMPARE(messages[0][1].toBool(), false);
        // The card now reads as the applied theme.
        QTRY_VERIFY(m_app->find(QStringLiteral("themeCard_workshop_42")));
        QObject* dialog = workshopDialog();
        QVERIFY(dialog);
        // The dialog must go first, since the red is to be counted on the main screen behind it.
        QMetaObject::invokeMethod(dialog, "close");
        QTRY_VERIFY_WITH_TIMEOUT(redPixels(m_app->view.grabWindow()) > m_redBefore + 20, 10000);
    }
};

QTEST_MAIN(TestJourneyWorkshop)
#include "tst_journey_workshop.moc"
