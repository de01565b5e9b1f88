// The accounts page as a user meets it, in the real application with every outside host at the
// loopback fake: Accounts opened from the settings rail, Yandex Music signed in through its manual
// token dialog, the card turning to the signed-in account, the reload confirming it, and the sign-out
// turning it back. The steps run in order and share one application.
#include "journey_harness.h"

#include "core/onboarding/onboarding_service.h"
#include "ui/theme/shell_language.h"

#include <QtTest>

using namespace sorvane;
using namespace sorvane::test;

class TestJourneyAccounts : public QObject {
    Q_OBJECT

    std::unique_ptr<JourneyApp> m_app;

    QString text(const QString& name) const {
        QQuickItem* item = m_app->find(name);
        return item ? item->property("text").toString() : QString();
    }
    bool visible(const QString& name) const {
        QQuickItem* item = m_app->find(name);
        return item && item->isVisible();
    }

    // The page scrolls to bring the item into the window, as the user's wheel would.
    void scrollTo(const QString& name) {
        QQuickItem* item = m_app->find(name);
        QQuickItem* scroll = m_app->find(QStringLiteral("settingsPageScroll"));
        QVERIFY(item && scroll);
        auto* content = scroll->property("contentItem").value<QQuickItem*>();
        QVERIFY(content);
        const qreal y = item->mapToItem(content, QPointF(0, 0)).y();
        scroll->setProperty("contentY", qMax<qreal>(0, y - 40));
        QTest::qWait(100);
    }

private Q_SLOTS:
    void initTestCase() {
        if (readRealFixture(QStringLiteral("soundcloud/search_tracks.json")).isEmpty())
            QSKIP("the recorded SoundCloud answers are absent");
        ShellLanguage::instance().setOverride(QStringLiteral("ru"));
        m_app = std::make_unique<JourneyApp>();
        QVERIFY(m_app->world.server.port() != 0);
        QVERIFY(m_app->startOnMainScreen());
    }
    void cleanupTestCase() { m_app.reset(); }

    void openAccounts() {
        QTest::qWait(200);
        QVERIFY(m_app->click(QStringLiteral("railSettings")));
        QVERIFY(m_app->waitFor(QStringLiteral("settingsDialog")));
        QVERIFY(m_app->waitFor(QStringLiteral("railSection_accounts")));
        QVERIFY(m_app->click(QStringLiteral("railSection_accounts")));
        QVERIFY(m_app->waitFor(QStringLiteral("settingsAccountsPage")));
        QVERIFY(m_app->waitFor(QStringLiteral("serviceCard_yandexAction")));
        QTRY_COMPARE(text(QStringLiteral("serviceCard_yandexAction")), QStringLiteral("Войти в Яндекс Музыку"));
        QVERIFY(m_app->find(QStringLiteral("serviceCard_spotify")));
        QVERIFY(m_app->find(QStringLiteral("serviceCard_soundcloud")));
        QVERIFY(m_app->find(QStringLiteral("serviceCard_youtube")));
    }

    void signInToYandexThroughTheTokenDialog() {
        scrollTo(QStringLiteral("serviceCard_yandex"));
        QVERIFY(m_app->click(QStringLiteral("chip_yandexToken")));
        QVERIFY(m_app->waitFor(QStringLiteral("manualTokenField")));
        QQuickItem* field = m_app->find(QStringLiteral("manualTokenField"));
        m_app->clickItem(field);
        QTRY_VERIFY(field->hasActiveFocus());
        m_app->type(QString::fromLatin1(OutsideWorld::yandexToken()));
        QVERIFY(m_app->click(QStringLiteral("manualSave")));
        // The card turns: the account's name, the Plus chip and the sign-out button.
        QTRY_COMPARE_WITH_TIMEOUT(text(QStringLiteral("serviceCard_yandexAction")), QStringLiteral("Выйти"), 10000);
        QTRY_COMPARE(text(QStringLiteral("serviceCard_yandexUser")), QStringLiteral("Путник"));
        QTRY_VERIFY(!m_app->find(QStringLiteral("manualTokenField")));
        QVERIFY(m_app->find(QStringLiteral("chip_yandexCache")));
    }

    void reloadConfirmsTheSignIn() {
        scrollTo(QStringLiteral("serviceCard_yandex"));
        QVERIFY(m_app->click(QStringLiteral("serviceCard_yandexReload")));
        QTRY_COMPARE_WITH_TIMEOUT(m_app->find(QStringLiteral("settingsSnack"))->property("text").toString(), QStringLiteral("Сервис Яндекс Музыка успешно перезагружен"), 10000);
    }

    void signOut() {
        QVERIFY(m_app->find(QStringLiteral("serviceCard_yandexUser")));
        QVERIFY(m_app->click(QStringLiteral("serviceCard_yandexAction")));
        QTRY_COMPARE(text(QStringLiteral("serviceCard_yandexAction")), QStringLiteral("Войти в Яндекс Музыку"));
        QVERIFY(!visible(QStringLiteral("serviceCard_yandexUser")));
    }
};

QTEST_MAIN(TestJourneyAccounts)
#include "tst_journey_accounts.moc"
