// Discord presence as a user meets it: the real application in a fresh home, past its first-run setup,
// with a fake Discord client listening in the session's runtime folder. A track found and clicked in
// the search shows in Discord; pausing it from the player bar shows the pause.
#include "journey_harness.h"
#include "fake_discord_client.h"

#include "core/player/audio_player_service.h"
#include "core/onboarding/onboarding_service.h"
#include "ui/theme/shell_language.h"
#include "ui/widgets/player_bar/player_bar_services.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace sorvane;
using namespace sorvane::test;

// The two tests run in order on one application: the second needs the track that the first leaves
// playing. The folder and the fake client are declared before the application, so they are
// destroyed after it.
class TestJourneyPresence : public QObject {
    Q_OBJECT

    QTemporaryDir m_runtime;
    FakeDiscordClient m_discord;
    std::unique_ptr<JourneyApp> m_app;

    // Gives an empty object while nothing has been announced, so the polling conditions below read
    // empty strings and keep waiting instead of failing on an empty list.
    QJsonObject lastActivity() const {
        const QList<QJsonObject> all = m_discord.activities();
        return all.isEmpty() ? QJsonObject() : all.last();
    }

private Q_SLOTS:
    void initTestCase() {
        if (readRealFixture(QStringLiteral("soundcloud/search_tracks.json")).isEmpty())
            QSKIP("the recorded SoundCloud answers are absent");
        ShellLanguage::instance().setOverride(QStringLiteral("ru"));
        // The variable is set and the fake is listening before the application is created, so the
        // socket is already there whenever the program first looks for it in this folder.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        QVERIFY(m_discord.listen(m_runtime.filePath(QStringLiteral("discord-ipc-0"))));
        m_app = std::make_unique<JourneyApp>();
        QVERIFY(m_app->world.server.port() != 0);
        m_app->extraSettings.insert(QString::fromLatin1(OnboardingService::kCompletedKey), true);
        QVERIFY(m_app->start());
    }
    void cleanupTestCase() { m_app.reset(); }

    void playedTrackShowsInDiscord() {
        QVERIFY(m_app->waitFor(QStringLiteral("mainScreen"), 15000));
        QVERIFY(m_app->click(QStringLiteral("railItem1")));
        QVERIFY(m_app->waitFor(QStringLiteral("searchField")));
        QQuickItem* field = m_app->find(QStringLiteral("searchField"));
        m_app->clickItem(field);
        QTRY_VERIFY(field->hasActiveFocus());
        m_app->type(QStringLiteral("lofi"));
        QVERIFY(m_app->waitFor(QStringLiteral("tracksSection"), 15000));
        // SoundCloud's own results, whose tracks the fake streams.
        QVariant soundCloud;
        // The tab is fetched through the meta-object, hence QVariant for both the argument and the
        // result. The call's own return value is ignored: if it fails, soundCloud stays invalid,
        // converts to a null item and stops the test at the next check.
        QMetaObject::invokeMethod(m_app->find(QStringLiteral("sourcePillBar")), "tabAt", Q_RETURN_ARG(QVariant, soundCloud),
                                  Q_ARG(QVariant, 2));
        QVERIFY(soundCloud.value<QQuickItem*>());
        m_app->clickItem(soundCloud.value<QQuickItem*>());
        QVERIFY(m_app->waitFor(QStringLiteral("tracksSection"), 15000));
        QVERIFY(m_app->waitFor(QStringLiteral("trackCardArea"), 15000));
        QVERIFY(m_app->click(QStringLiteral("trackCardArea")));
        AudioPlayerService* player = PlayerBarServices::instance().player();
        QVERIFY(player);
        // The track is awaited before the playing state because it may be set while the sound
        // still loads; the dereference below relies on this wait.
        QTRY_VERIFY_WITH_TIMEOUT(player->currentTrack(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(player->isPlaying(), 15000);
        const Track track = *player->currentTrack();

        // The program's own handshake, then the track as it plays.
        QVERIFY(m_discord.waitForFrames(1));
        // Checks the very first frame received, so an activity sent ahead of the handshake would
        // fail here.
        QCOMPARE(m_discord.frames.first().opcode, qint32(discord::kHandshake));
        const QJsonObject handshake = QJsonDocument::fromJson(m_discord.frames.first().payload).object();
        QCOMPARE(handshake.value("client_id").toString().size(), 19);
        // The track may first be announced while it still loads (as paused); the playing state follows.
        const QString artist = track.artist.isEmpty() ? track.user().username : track.artist;
        // The state must equal the artist exactly, which lets the wait pass over a paused
        // announcement: for an artist "A", the state "A (Пауза)" does not match and polling goes
        // on until "A" arrives. The title is checked as well, so an activity for another track by
        // the same artist is not taken.
        QVERIFY(QTest::qWaitFor([&] {
            const QJsonObject last = lastActivity();
            return last.value("details").toString() == track.title && last.value("state").toString() == artist;
        }, 15000));
        const QJsonObject activity = lastActivity();
        QCOMPARE(activity.value("state").toString(), artist);
        // Timestamps and buttons belong to the playing state; the pause test expects both to be
        // gone.
        QVERIFY(activity.contains("timestamps"));
        QCOMPARE(activity.value("assets").toObject().value("small_image").toString(), QStringLiteral("soundcloud"));
        // With no buttons the chain of lookups ends in an empty string, which fails the prefix
        // check rather than crashing.
        QVERIFY(activity.value("buttons").toArray().first().toObject().value("url").toString().startsWith("https://"));
    }

    void pauseFromThePlayerBarShowsInDiscord() {
        AudioPlayerService* player = PlayerBarServices::instance().player();
        // Stops at once if the previous test did not leave a track playing, since the button would
        // then not mean pause.
        QVERIFY(player && player->isPlaying());
        QVERIFY(m_app->click(QStringLiteral("playPauseButton")));
        QTRY_VERIFY_WITH_TIMEOUT(!player->isPlaying(), 10000);
        // The announcement can arrive after the player has paused, so it gets its own wait; only
        // then does the latest activity describe the pause that the next two checks read.
        QVERIFY(QTest::qWaitFor([&] { return lastActivity().value("state").toString().endsWith(QStringLiteral(" (Пауза)")); }, 15000));
        QVERIFY(!lastActivity().contains("timestamps"));
        QVERIFY(!lastActivity().contains("buttons"));
    }
};

QTEST_MAIN(TestJourneyPresence)
#include "tst_journey_presence.moc"
