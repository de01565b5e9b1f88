// The overlay page as a user meets it, in the real application: a user who had switched the
// overlay off opens the settings window, goes to the overlay page, turns the server on, and the
// overlay's feed answers at the very address the page shows.
#include "journey_harness.h"

#include "core/overlay/obs_widget_service.h"
#include "core/onboarding/onboarding_service.h"
#include "http_probe.h"
#include "ui/theme/shell_language.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QtTest>

using namespace sorvane;
using namespace sorvane::test;

class TestJourneyOverlayPage : public QObject {
    Q_OBJECT

    std::unique_ptr<JourneyApp> m_app;

    QString text(const QString& name) const {
        QQuickItem* item = m_app->find(name);
        return item ? item->property("text").toString() : QString();
    }

private Q_SLOTS:
    void initTestCase() {
        ShellLanguage::instance().setOverride(QStringLiteral("ru"));
        m_app = std::make_unique<JourneyApp>();
        m_app->extraSettings.insert(QString::fromLatin1(ObsWidgetService::kEnabledKey), false);
        QVERIFY(m_app->startOnMainScreen());
    }
    void cleanupTestCase() { m_app.reset(); }

    // The overlay page shows the stopped server with its address already.
    void openTheOverlayPage() {
        QTest::qWait(200);
        QVERIFY(m_app->click(QStringLiteral("railSettings")));
        QVERIFY(m_app->waitFor(QStringLiteral("settingsDialog")));
        QTest::qWait(250);
        QVERIFY(m_app->click(QStringLiteral("railSection_obs")));
        QVERIFY(m_app->waitFor(QStringLiteral("obsServerRow")));
        QTest::qWait(250);
        QCOMPARE(text(QStringLiteral("obsServerStatus")), QString::fromUtf8("Сервер остановлен"));
        QCOMPARE(text(QStringLiteral("obsAddress")), QStringLiteral("http://localhost:19847/obs"));
        QVERIFY(!ObsWidgetService::instance().isRunning());
    }

    // The switch starts the server; the subtitle names the address it answers at.
    void turnTheServerOn() {
        QVERIFY(m_app->click(QStringLiteral("obsServerRowSwitch")));
        QTRY_VERIFY_WITH_TIMEOUT(ObsWidgetService::instance().isRunning(), 10000);
        QTRY_VERIFY(text(QStringLiteral("obsServerStatus")).startsWith(QString::fromUtf8("Активен: http://localhost:")));
        QVERIFY(text(QStringLiteral("obsServerStatus")).endsWith(text(QStringLiteral("obsAddress"))));
    }

    // The address shown serves the page and its feed.
    void fetchTheFeedFromTheAddressShown() {
        const QUrl address(text(QStringLiteral("obsAddress")));
        QCOMPARE(address.host(), QStringLiteral("localhost"));
        const quint16 port = quint16(address.port());
        QVERIFY(port >= ObsWidgetService::kFirstPort && port <= ObsWidgetService::kLastPort);
        const QByteArray host = "localhost:" + QByteArray::number(port);
        const ProbeAnswer page = QCoro::waitFor(probeGet(port, address.path().toUtf8(), host));
        QCOMPARE(page.status, 200);
        const ProbeAnswer feed = QCoro::waitFor(probeGet(port, address.path().toUtf8() + "/api", host));
        QCOMPARE(feed.status, 200);
        const QJsonObject json = QJsonDocument::fromJson(feed.body).object();
        QCOMPARE(json.value(QStringLiteral("isPlaying")).toBool(true), false);
        QCOMPARE(json.value(QStringLiteral("source")).toString(), QStringLiteral("Sorvane"));
    }
};

QTEST_MAIN(TestJourneyOverlayPage)
#include "tst_journey_overlay_page.moc"
