// The first-run setup's browser sign-ins when the services fail, in English: the user approves in the
// browser, but Google's token host answers nothing at all and Spotify's answers an error. Each "Sign in"
// says in the window where to go on, then that the sign-in did not finish; the card stays signed out
// and can be tried again.
#include "journey_harness.h"

#include "core/auth/spotify_auth_service.h"
#include "core/auth/youtube_auth_service.h"
#include "ui/theme/shell_language.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

using namespace sorvane;
using namespace sorvane::test;

class TestJourneySetupSignIn : public QObject {
    Q_OBJECT

    std::unique_ptr<JourneyApp> m_app;
    LoopbackHttpServer m_spotifyAccounts;  // approves the sign-in, then answers the token request 503
    quint16 m_closedPort = 0;              // nothing listens: every connection is refused

    QVariantMap card(int index) const {
        QQuickItem* item = m_app->find(QStringLiteral("serviceCard%1").arg(index));
        return item ? item->property("modelData").toMap() : QVariantMap();
    }

    QStringList m_seen;  // what the setup's snack bar said, in order
    QPointer<QQuickItem> m_label;

private Q_SLOTS:
    void initTestCase() {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        m_closedPort = probe.serverPort();
        probe.close();

        QVERIFY(m_spotifyAccounts.listen());
        m_spotifyAccounts.route("GET", "/authorize", [](const RecordedRequest& request) {
            QUrl back(request.query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
            QUrlQuery query;
            query.addQueryItem(QStringLiteral("code"), QStringLiteral("journey-code"));
            query.addQueryItem(QStringLiteral("state"), request.query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded));
            back.setQuery(query);
            return FakeResponse::redirect(back.toString(QUrl::FullyEncoded).toUtf8());
        });
        m_spotifyAccounts.route("POST", "/api/token", FakeResponse::json(R"({"error":"server_error"})", 503));

        ShellLanguage::instance().setOverride(QStringLiteral("en"));
        m_app = std::make_unique<JourneyApp>();
        m_app->extraSettings.insert(QStringLiteral("sorvane_app_language_v1"), QStringLiteral("en"));
        m_app->extraSettings.insert(QString::fromLatin1(YouTubeAuthService::kTokenHostKey),
                                    QStringLiteral("http://127.0.0.1:%1").arg(m_closedPort));
        m_app->extraSettings.insert(QString::fromLatin1(SpotifyAuthService::kAccountsHostKey),
                                    m_spotifyAccounts.url("/").toString().chopped(1));
        QVERIFY(m_app->start());
        QVERIFY(m_app->waitFor(QStringLiteral("onboardingScreen"), 15000));
        QQuickItem* setup = m_app->find(QStringLiteral("onboardingScreen"));
        for (int to : {1, 2}) {
            QTest::qWait(600);  // the step slides in
            QVERIFY(m_app->click(QStringLiteral("continueButton")));
            QTRY_COMPARE(setup->property("currentStep").toInt(), to);
        }
        QVERIFY(m_app->waitFor(QStringLiteral("serviceButton0")));
        QTest::qWait(400);
        // The snack bar's text, found while the bar is still hidden.
        m_label = m_app->find(QStringLiteral("onboardingScreen"))->findChild<QQuickItem*>(QStringLiteral("snackText"));
        QVERIFY(m_label);
        connect(m_label, SIGNAL(textChanged(QString)), this, SLOT(remember()));
    }
    void cleanupTestCase() { m_app.reset(); }

    // The browser approves; the token host answers (Spotify: an error) or not at all (Google): the
    // window says the service did not answer, not that the browser failed.
    void signInTellsItDidNotFinish_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("tokenPath");
        QTest::newRow("YouTube Music, token host silent") << 0 << QString();
        QTest::newRow("Spotify, token host answering 503") << 1 << QStringLiteral("/api/token");
    }
    void signInTellsItDidNotFinish() {
        QFETCH(int, index);
        QFETCH(QString, tokenPath);
        m_seen.clear();
        m_app->browser->done = false;
        QVERIFY(!card(index).value(QStringLiteral("signedIn")).toBool());
        QVERIFY(m_app->click(QStringLiteral("serviceButton%1").arg(index)));
        QTRY_VERIFY_WITH_TIMEOUT(m_app->browser->done, 15000);
        const QString noAnswer = QStringLiteral("The service did not answer. Check your internet connection and try again.");
        QTRY_VERIFY_WITH_TIMEOUT(m_seen.contains(noAnswer), 20000);
        QCOMPARE(m_seen.first(), QStringLiteral("Continue signing in in your browser"));
        QTRY_VERIFY(m_app->find(QStringLiteral("snackBar")));  // shown in the window
        QTRY_VERIFY(!card(index).value(QStringLiteral("busy")).toBool());
        QVERIFY(!card(index).value(QStringLiteral("signedIn")).toBool());
        if (!tokenPath.isEmpty()) QCOMPARE(m_spotifyAccounts.requestsTo(tokenPath).size(), 1);
        // The browser page came back to the app's receiver.
        QCOMPARE(m_app->browser->finalPage.status, 200);
        QTest::qWait(300);
    }

public Q_SLOTS:
    void remember() {
        if (m_label) m_seen << m_label->property("text").toString();
    }
};

QTEST_MAIN(TestJourneySetupSignIn)
#include "tst_journey_setup_sign_in.moc"
