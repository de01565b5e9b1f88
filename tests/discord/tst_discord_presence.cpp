#include "core/discord/discord_ipc_connection.h"
#include "core/discord/discord_rpc_service.h"
#include "core/platform/settings_store.h"

#include "fake_clock.h"
#include "fake_discord_client.h"
#include "temp_home.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>


using namespace sorvane;
using sorvane::test::FakeClock;
using sorvane::test::FakeDiscordClient;

namespace {

QStringList s_log;
void collectLog(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (message.startsWith(QLatin1String("[DiscordRPC] "))) s_log << message;
}

Track soundCloudTrack(const QString& id, const QString& title = QStringLiteral("Night Drive")) {
    Track track(id, id.mid(3), TrackSource::soundCloud, title, QStringLiteral("Ann Artist"), 180000);
    track.artworkUrl = QStringLiteral("https://i1.sndcdn.com/artworks-1-large.jpg");
    return track;
}

class FakePlayer final : public PresencePlayer {
public:
    std::optional<Track> track;
    bool playing = false;
    bool buffering = false;
    qint64 position = 0;
    qint64 duration = 0;

    std::optional<Track> currentTrack() const override { return track; }
    bool isPlaying() const override { return playing; }
    bool isBuffering() const override { return buffering; }
    qint64 positionMs() const override { return position; }
    qint64 durationMs() const override { return duration; }
    int addListener(std::function<void()> callback) override {
        m_listeners.insert(++m_next, std::move(callback));
        return m_next;
    }
    void removeListener(int id) override { m_listeners.remove(id); }
    int listeners() const { return int(m_listeners.size()); }
    void notify() {
        for (const auto& listener : std::as_const(m_listeners)) listener();
    }
    void play(const Track& next, qint64 at = 5000) {
        track = next;
        playing = true;
        buffering = false;
        position = at;
        duration = next.duration;
        notify();
    }

private:
    QMap<int, std::function<void()>> m_listeners;
    int m_next = 0;
};

// One program with its presence, a fake Discord client on "discord-ipc-<digit>" in a runtime folder of
// its own, and a clock the test moves.
struct Rig {
    sorvane::test::TempHome home;
    FakeClock clock;
    QTemporaryDir runtime;
    FakeDiscordClient discord;
    std::shared_ptr<FakePlayer> player = std::make_shared<FakePlayer>();
    QString roomCode;
    std::unique_ptr<DiscordRpcService> service;

    explicit Rig(int digit = 0, bool listen = true) {
        if (listen) QVERIFY(discord.listen(socketPath(digit)));
    }
    ~Rig() { service.reset(); }
    QString socketPath(int digit) const { return runtime.filePath(QStringLiteral("discord-ipc-%1").arg(digit)); }

    void start() {
        DiscordRpcOptions options;
        options.clock = &clock;
        const QString folder = runtime.path();
        options.socketPaths = [folder] {
            QProcessEnvironment environment;
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder);
            return discord::IpcConnection::standardSocketPaths(environment, folder);
        };
        options.clientId = [] { return QStringLiteral("1198347265019283746"); };
        options.siteUrl = [] { return QStringLiteral("https://sorvane.test"); };
        options.roomCode = [this] { return roomCode; };
        service = std::make_unique<DiscordRpcService>(options);
        service->init(player);
    }
    // Started, READY answered and the first activity of the player's state sent.
    bool startConnected() {
        start();
        if (!QTest::qWaitFor([&] { return service->isReady(); }, 10000)) return false;
        clock.advanceBy(DiscordRpcService::kBufferingDebounceMs);
        return discord.waitForActivities(1);
    }
    // Lets what was written reach the fake (a local socket delivers at the next turn of the loop).
    void settle() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
    QJsonObject lastActivity() const { return discord.activities().last(); }
    qsizetype sent() const { return discord.activities().size(); }
};

}  // namespace

class TestDiscordPresence : public QObject {
    Q_OBJECT

private slots:
    void init() {
        s_log.clear();
        qInstallMessageHandler(collectLog);
    }
    void cleanup() { qInstallMessageHandler(nullptr); }

    // Listening on the socket with the digit 1 only: the handshake, READY, the three subscriptions in
    // their order, then the playing track, every command one nonce after the one before.
    void connectsAndSendsThePlayingTrack() {
        Rig rig(1);
        rig.player->play(soundCloudTrack(QStringLiteral("sc:1")), 5000);
        rig.start();
        QVERIFY(rig.discord.waitForFrames(4));
        const qint64 now = rig.clock.nowMs();
        rig.clock.advanceBy(DiscordRpcService::kDebounceMs);
        QVERIFY(rig.discord.waitForActivities(1));

        const QList<discord::Frame>& frames = rig.discord.frames;
        QCOMPARE(frames[0].opcode, qint32(discord::kHandshake));
        QCOMPARE(frames[0].payload, QByteArray("{\"v\":1,\"client_id\":\"1198347265019283746\"}"));
        const QList<QJsonObject> commands = rig.discord.commands();
        QCOMPARE(commands.size(), 4);
        QStringList events;
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(commands[i].value("cmd").toString(), QStringLiteral("SUBSCRIBE"));
            events << commands[i].value("evt").toString();
        }
        QCOMPARE(events, (QStringList{"ACTIVITY_JOIN", "ACTIVITY_SPECTATE", "ACTIVITY_JOIN_REQUEST"}));
        for (int i = 1; i < 4; ++i)
            QCOMPARE(commands[i].value("nonce").toString().toLongLong(), commands[i - 1].value("nonce").toString().toLongLong() + 1);
        QCOMPARE(commands[3].value("args").toObject().value("pid").toInteger(), QCoreApplication::applicationPid());

        const QJsonObject activity = rig.lastActivity();
        QCOMPARE(activity.value("type").toInt(), 2);
        QCOMPARE(activity.value("details").toString(), QStringLiteral("Night Drive"));
        QCOMPARE(activity.value("state").toString(), QStringLiteral("Ann Artist"));
        const qint64 start = (now + DiscordRpcService::kDebounceMs - 5000) / 1000;
        QCOMPARE(activity.value("timestamps").toObject().value("start").toInteger(), start);
        QCOMPARE(activity.value("timestamps").toObject().value("end").toInteger(), (now + DiscordRpcService::kDebounceMs - 5000 + 180000) / 1000);
        const QJsonObject assets = activity.value("assets").toObject();
        QCOMPARE(assets.value("large_image").toString(), QStringLiteral("https://i1.sndcdn.com/artworks-1-t500x500.jpg"));
        QVERIFY(!assets.contains("large_text"));
        QCOMPARE(assets.value("small_image").toString(), QStringLiteral("soundcloud"));
        QCOMPARE(assets.value("small_text").toString(), QStringLiteral("SoundCloud"));
        const QJsonArray buttons = activity.value("buttons").toArray();
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons[0].toObject().value("label").toString(), QStringLiteral("Слушать в Sorvane"));
        QCOMPARE(buttons[0].toObject().value("url").toString(), QStringLiteral("https://sorvane.test"));
        QVERIFY(s_log.contains(QStringLiteral("[DiscordRPC] Connected as ann")));
    }

    // 250 ms after a change, 600 ms while the new stream buffers or is still at zero; changes inside the
    // delay send only the last state.
    void debounce() {
        Rig rig;
        rig.player->play(soundCloudTrack(QStringLiteral("sc:1")));
        QVERIFY(rig.startConnected());

        rig.player->play(soundCloudTrack(QStringLiteral("sc:2"), QStringLiteral("Second")), 0);
        rig.player->buffering = true;
        rig.player->notify();
        rig.clock.advanceBy(300);
        rig.player->play(soundCloudTrack(QStringLiteral("sc:3"), QStringLiteral("Third")), 0);
        rig.clock.advanceBy(DiscordRpcService::kBufferingDebounceMs - 1);
        rig.settle();
        QCOMPARE(rig.sent(), 1);
        rig.clock.advanceBy(1);
        QVERIFY(rig.discord.waitForActivities(2));
        QCOMPARE(rig.lastActivity().value("details").toString(), QStringLiteral("Third"));

        // Already playing and past zero: the short delay.
        rig.player->play(soundCloudTrack(QStringLiteral("sc:4"), QStringLiteral("Fourth")), 1200);
        rig.clock.advanceBy(DiscordRpcService::kDebounceMs);
        QVERIFY(rig.discord.waitForActivities(3));
        QCOMPARE(rig.lastActivity().value("details").toString(), QStringLiteral("Fourth"));
    }

    // A seek of more than 2 s is sent 200 ms later unless the last send was at most 4 s ago; position
    // updates that keep to the clock, and small drifts, send nothing.
    void drift() {
        Rig rig;
        rig.player->play(soundCloudTrack(QStringLiteral("sc:1")), 5000);
        QVERIFY(rig.startConnected());
        const qint64 firstStart = rig.lastActivity().value("timestamps").toObject().value("start").toInteger();

        // A seek right after a send: too soon to send again.
        rig.player->position += 30000;
        rig.player->notify();
        rig.clock.advanceBy(DiscordRpcService::kResyncMs);
        rig.settle();
        QCOMPARE(rig.sent(), 1);

        // Back, then playback that keeps time, then a 1 s stall.
        rig.player->position -= 30000;
        rig.player->notify();
        for (int second = 0; second < 5; ++second) {
            rig.clock.advanceBy(1000);
            rig.player->position += 1000;
            rig.player->notify();
        }
        rig.player->position -= 1000;
        rig.player->notify();
        rig.clock.advanceBy(DiscordRpcService::kResyncMs);
        rig.settle();
        QCOMPARE(rig.sent(), 1);

        // A seek 60 s ahead, 5 s after the last send.
        rig.player->position += 60000;
        rig.player->notify();
        rig.clock.advanceBy(DiscordRpcService::kResyncMs - 1);
        rig.settle();
        QCOMPARE(rig.sent(), 1);
        rig.clock.advanceBy(1);
        QVERIFY(rig.discord.waitForActivities(2));
        const qint64 start = rig.lastActivity().value("timestamps").toObject().value("start").toInteger();
        QCOMPARE(start, (rig.clock.nowMs() - rig.player->position) / 1000);
        QVERIFY(firstStart - start >= 58);
    }

    // Pause: the paused activity at once (no time, no buttons), cleared after 30 s of pause; playing
    // again before then cancels the clear.
    void pauseAndClear() {
        Rig rig;
        rig.roomCode = QStringLiteral("AB12");
        rig.player->play(soundCloudTrack(QStringLiteral("sc:1")));
        QVERIFY(rig.startConnected());
        QCOMPARE(rig.lastActivity().value("buttons").toArray().size(), 2);
        QCOMPARE(rig.lastActivity().value("buttons").toArray()[1].toObject().value("url").toString(),
                 QStringLiteral("https://sorvane.test/jam/AB12"));

        rig.player->playing = false;
        rig.player->notify();
        rig.clock.advanceBy(DiscordRpcService::kDebounceMs);
        QVERIFY(rig.discord.waitForActivities(2));
        QJsonObject paused = rig.lastActivity();
        QCOMPARE(paused.value("state").toString(), QStringLiteral("Ann Artist (Пауза)"));
        QCOMPARE(paused.value("details").toString(), QStringLiteral("Night Drive"));
        QVERIFY(!paused.contains("timestamps"));
        QVERIFY(!paused.contains("buttons"));
        QCOMPARE(paused.value("assets").toObject().value("small_text").toString(), QStringLiteral("SoundCloud — Пауза"));

        // Resumed after 10 s: no clear 30 s after the pause.
        rig.clock.advanceBy(10000);
        rig.player->playing = true;
        rig.player->notify();
        rig.clock.advanceBy(DiscordRpcService::kDebounceMs);
        QVERIFY(rig.discord.waitForActivities(3));
        rig.clock.advanceBy(DiscordRpcService::kClearAfterPauseMs);
        rig.settle();
        QCOMPARE(rig.sent(), 3);
        QVERIFY(rig.lastActivity().contains("timestamps"));

        // Paused for good: cleared 30 s later, with "args" holding only "pid".
        rig.player->playing = false;
        rig.player->notify();
        rig.clock.advanceBy(DiscordRpcService::kDebounceMs);
        QVERIFY(rig.discord.waitForActivities(4));
        rig.clock.advanceBy(DiscordRpcService::kClearAfterPauseMs - 1);
        rig.settle();
        QCOMPARE(rig.sent(), 4);
        rig.clock.advanceBy(1);
        QVERIFY(rig.discord.waitForActivities(5));
        const QJsonObject clear = rig.discord.commands().last();
        QCOMPARE(clear.value("args").toObject().keys(), QStringList{"pid"});

        // An empty queue clears too.
        rig.player->track.reset();
        rig.player->notify();
        rig.clock.advanceBy(DiscordRpcService::kDebounceMs);
        QVERIFY(rig.discord.waitForActivities(6));
        QVERIFY(rig.lastActivity().isEmpty());
    }

    // The client goes away: "Disconnected", then a new attempt 15 s later that sends the unchanged state.
    void reconnectsAfterTheClientGoes() {
        Rig rig;
        rig.player->play(soundCloudTrack(QStringLiteral("sc:1")));
        QVERIFY(rig.startConnected());
        rig.discord.dropClient();
        QVERIFY(QTest::qWaitFor([&] { return !rig.service->isReady(); }, 10000));
        QVERIFY(s_log.contains(QStringLiteral("[DiscordRPC] Disconnected: Connection closed")));
        rig.clock.advanceBy(DiscordRpcService::kReconnectMs - 1);
        rig.settle();
        QCOMPARE(rig.discord.connections, 1);
        rig.clock.advanceBy(1);
        QVERIFY(rig.discord.waitForConnections(2));
        QVERIFY(QTest::qWaitFor([&] { return rig.service->isReady(); }, 10000));
        rig.clock.advanceBy(DiscordRpcService::kDebounceMs);
        QVERIFY(rig.discord.waitForActivities(2));
        QCOMPARE(rig.lastActivity().value("details").toString(), QStringLiteral("Night Drive"));

        // An ERROR from the client once connected: logged, and the same way back.
        rig.discord.send(discord::kFrame, "{\"cmd\":\"SET_ACTIVITY\",\"data\":{\"code\":4000,\"message\":\"Bad\\nthing\"},\"evt\":\"ERROR\",\"nonce\":\"1\"}");
        QVERIFY(QTest::qWaitFor([&] { return !rig.service->isReady(); }, 10000));
        QVERIFY(s_log.contains(QStringLiteral("[DiscordRPC] Error: 4000 Bad\\nthing")));
        rig.clock.advanceBy(DiscordRpcService::kReconnectMs);
        QVERIFY(rig.discord.waitForConnections(3));
    }

    // With no client running the service tries every 15 s; once one listens it is reached at the next
    // attempt.
    void waitsForTheClientToStart() {
        Rig rig(0, false);
        rig.player->play(soundCloudTrack(QStringLiteral("sc:1")));
        rig.start();
        rig.clock.advanceBy(DiscordRpcService::kReconnectMs);
        rig.clock.advanceBy(DiscordRpcService::kReconnectMs);
        QCOMPARE(s_log.count(QStringLiteral("[DiscordRPC] Could not connect to Discord: Discord is not running")), 3);
        QVERIFY(rig.discord.listen(rig.socketPath(3)));
        rig.clock.advanceBy(DiscordRpcService::kReconnectMs);
        QVERIFY(QTest::qWaitFor([&] { return rig.service->isReady(); }, 10000));
        rig.clock.advanceBy(DiscordRpcService::kDebounceMs);
        QVERIFY(rig.discord.waitForActivities(1));
    }

    // A client that never answers the handshake: the attempt ends after its time limit, the socket is
    // closed, and the next attempt comes 15 s later.
    void readyHasATimeLimit() {
        Rig rig;
        rig.discord.answerReady = false;
        rig.start();
        QVERIFY(rig.discord.waitForFrames(1));
        rig.clock.advanceBy(9999);
        rig.settle();
        QVERIFY(rig.discord.hasClient());
        rig.clock.advanceBy(1);
        QVERIFY(rig.discord.waitForDisconnect());
        QVERIFY(s_log.contains(QStringLiteral("[DiscordRPC] Could not connect to Discord: Timed out waiting for READY")));
        rig.clock.advanceBy(DiscordRpcService::kReconnectMs);
        QVERIFY(rig.discord.waitForConnections(2));
        rig.discord.sendReady();
        QVERIFY(QTest::qWaitFor([&] { return rig.service->isReady(); }, 10000));
    }

    // An update asked for while one is still being written is sent right after it, with the newest
    // state. The fake client stops reading and pings, so the answers fill the socket.
    void updateDuringASendIsNotLost() {
        Rig rig;
        rig.player->play(soundCloudTrack(QStringLiteral("sc:1")));
        QVERIFY(rig.startConnected());
        const qsizetype before = rig.discord.frames.size();

        rig.discord.pauseReading();
        const QByteArray ping(60000, 'p');
        for (int i = 0; i < 20; ++i) rig.discord.send(discord::kPing, ping);
        // Every ping read by the program, and so answered.
        QVERIFY(QTest::qWaitFor([&] { return rig.discord.unsentBytes() == 0; }, 20000));
        rig.settle();

        rig.player->play(soundCloudTrack(QStringLiteral("sc:2"), QStringLiteral("Second")));
        rig.clock.advanceBy(DiscordRpcService::kDebounceMs);
        rig.player->play(soundCloudTrack(QStringLiteral("sc:3"), QStringLiteral("Third")));
        rig.clock.advanceBy(DiscordRpcService::kDebounceMs);
        rig.player->play(soundCloudTrack(QStringLiteral("sc:4"), QStringLiteral("Fourth")));
        rig.clock.advanceBy(DiscordRpcService::kDebounceMs);
        rig.discord.resumeReading();

        QVERIFY(rig.discord.waitForActivities(3, 20000));
        rig.settle();
        QStringList titles;
        for (const QJsonObject& activity : rig.discord.activities()) titles << activity.value("details").toString();
        QCOMPARE(titles, (QStringList{"Night Drive", "Second", "Fourth"}));
        int pongs = 0;
        for (qsizetype i = before; i < rig.discord.frames.size(); ++i) {
            if (rig.discord.frames[i].opcode != discord::kPong) continue;
            QCOMPARE(rig.discord.frames[i].payload, ping);
            ++pongs;
        }
        QCOMPARE(pongs, 20);
    }

    // The client's frames at the limit and one byte over it.
    void incomingPayloadLimit() {
        Rig rig;
        QVERIFY(rig.startConnected());
        QByteArray atLimit = "{\"cmd\":\"GET\",\"data\":{\"pad\":\"";
        atLimit += QByteArray(discord::kMaxPayloadBytes - atLimit.size() - 3, 'x') + "\"}}";
        QCOMPARE(atLimit.size(), discord::kMaxPayloadBytes);
        rig.discord.send(discord::kFrame, atLimit);
        rig.discord.send(discord::kPing, "alive");
        QVERIFY(QTest::qWaitFor([&] { return rig.discord.frames.last().opcode == discord::kPong; }, 10000));
        QVERIFY(rig.service->isReady());

        rig.discord.send(discord::kFrame, atLimit + " ");
        QVERIFY(rig.discord.waitForDisconnect());
        QVERIFY(!rig.service->isReady());
        QVERIFY(s_log.contains(QStringLiteral("[DiscordRPC] Disconnected: Frame payload too large")));
    }

    // Closing the window: no clear, the connection closed, no attempt after it.
    void disposeLeavesQuietly() {
        Rig rig;
        rig.player->play(soundCloudTrack(QStringLiteral("sc:1")));
        QVERIFY(rig.startConnected());
        const qsizetype frames = rig.discord.frames.size();
        rig.service->dispose();
        QVERIFY(rig.discord.waitForDisconnect());
        QCOMPARE(rig.player->listeners(), 0);
        rig.clock.advanceBy(DiscordRpcService::kReconnectMs * 2);
        rig.settle();
        QCOMPARE(rig.discord.frames.size(), frames);
        QCOMPARE(rig.discord.connections, 1);
    }

    // The switch: off clears and closes and stays off (also after a restart); on connects again.
    void enableSwitch() {
        Rig rig;
        rig.player->play(soundCloudTrack(QStringLiteral("sc:1")));
        QVERIFY(rig.startConnected());
        QSignalSpy changed(rig.service.get(), &DiscordRpcService::changed);
        rig.service->setEnabled(false);
        QVERIFY(changed.size() >= 1);
        QVERIFY(rig.discord.waitForActivities(2));
        QVERIFY(rig.lastActivity().isEmpty());
        QVERIFY(rig.discord.waitForDisconnect());
        QCOMPARE(SettingsStore::instance().getBool(DiscordRpcService::kEnabledKey), std::optional<bool>(false));
        rig.clock.advanceBy(DiscordRpcService::kReconnectMs * 2);
        rig.settle();
        QCOMPARE(rig.discord.connections, 1);

        rig.service.reset();
        rig.start();
        QVERIFY(!rig.service->isEnabled());
        rig.settle();
        QCOMPARE(rig.discord.connections, 1);
        rig.service->setEnabled(true);
        QVERIFY(QTest::qWaitFor([&] { return rig.service->isReady(); }, 10000));
        rig.clock.advanceBy(DiscordRpcService::kDebounceMs);
        QVERIFY(rig.discord.waitForActivities(3));
        QCOMPARE(rig.lastActivity().value("details").toString(), QStringLiteral("Night Drive"));
    }

    // What the images and texts become for each kind of track. Only web artwork leaves the machine.
    void activityImages_data() {
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("artwork");
        QTest::addColumn<QString>("large");
        QTest::addColumn<QString>("small");
        QTest::newRow("web artwork") << int(TrackSource::yandex) << "avatars.yandex.net/get-music-content/1/%%"
                                     << "https://avatars.yandex.net/get-music-content/1/400x400" << "yandex-music";
        QTest::newRow("local cover path, service track") << int(TrackSource::soundCloud) << "/home/ann/Music/cover.jpg"
                                                         << "soundcloud" << "soundcloud";
        QTest::newRow("file address") << int(TrackSource::hitmo) << "file:///home/ann/cover.jpg" << "hitmo" << "hitmo";
        QTest::newRow("local file with a cover") << int(TrackSource::local) << "/home/ann/Music/cover.jpg" << "" << "";
        QTest::newRow("local file without artwork") << int(TrackSource::local) << "" << "" << "";
        QTest::newRow("SoundCloud without artwork") << int(TrackSource::soundCloud) << "" << "soundcloud" << "soundcloud";
        QTest::newRow("YouTube thumbnail") << int(TrackSource::youtube) << ""
                                           << "https://i.ytimg.com/vi/abc/hqdefault.jpg" << "youtube";
    }
    void activityImages() {
        QFETCH(int, source);
        QFETCH(QString, artwork);
        QFETCH(QString, large);
        QFETCH(QString, small);
        Rig rig;
        rig.start();
        Track track(QStringLiteral("x:abc"), QStringLiteral("abc"), TrackSource(source), QStringLiteral("T"), QString(), 0);
        track.artworkUrl = artwork;
        const discord::Activity playing = rig.service->buildActivity(track, true, 1800000000500LL, 0);
        QCOMPARE(playing.large.key.isEmpty() ? playing.large.url : playing.large.key, large);
        QCOMPARE(playing.small.key, small);
        QVERIFY(!playing.large.url.contains(QLatin1String("/home/")));
        // Duration zero: a start and no end; no artist: the uploader's name (here the empty artist's).
        QCOMPARE(playing.startSeconds, std::optional<qint64>(1800000000));
        QVERIFY(!playing.endSeconds);
        QCOMPARE(playing.state, QString());
        const QByteArray sent = discord::setActivityPayload(QStringLiteral("1"), 1, playing);
        QCOMPARE(sent.contains("\"assets\""), !large.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDiscordPresence)
#include "tst_discord_presence.moc"
