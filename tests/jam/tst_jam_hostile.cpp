// A hostile room server on loopback: numbers at the ends of the double range in the clock and drift
// frames, a frame larger than any room message, a room password asked of a plain connection to another
// machine, and tracks whose addresses and paths point into the guest's own machine, played by a real
// player whose bait origin must hear nothing.
#include "jam_room_server.h"
#include "jam_test_player.h"
#include "loopback_http_server.h"
#include "temp_home.h"
#include "../player/player_test_util.h"

#include "core/web_clients/hitmo_api.h"
#include "core/storage/offline_manager.h"
#include "core/stream_chain/stream_chain.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QTest>

using namespace sorvane;
using namespace sorvane::test;

class TestJamHostile : public QObject {
    Q_OBJECT

    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<JamRoomServer> m_server;
    std::vector<std::unique_ptr<JamService>> m_services;
    std::vector<std::unique_ptr<ScriptedJamPlayer>> m_players;

    JamService* member(const QString& name, QUrl url = {}) {
        JamServiceOptions options = JamServiceOptions::standard();
        if (url.isEmpty()) url = m_server->url();
        options.serverUrl = [url] { return url; };
        options.account = [name] {
            JamAccount account;
            account.hasUser = true;
            account.displayName = name;
            return account;
        };
        options.driftIntervalMs = 50;
        m_services.push_back(std::make_unique<JamService>(options));
        return m_services.back().get();
    }
    JamService* scriptedMember(const QString& name) {
        JamService* jam = member(name);
        m_players.push_back(std::make_unique<ScriptedJamPlayer>());
        jam->setPlayer(m_players.back().get());
        return jam;
    }
    // A host in a new room and a guest in it.
    QString roomWith(JamService* host, JamService* guest) {
        if (!QCoro::waitFor(host->createRoom({}))) return {};
        if (!QTest::qWaitFor([host] { return host->isInRoom(); }, 5000)) return {};
        const QString code = host->room()->code;
        if (!QCoro::waitFor(guest->joinRoom(code))) return {};
        if (!QTest::qWaitFor([guest] { return guest->isInRoom(); }, 5000)) return {};
        return code;
    }

private Q_SLOTS:
    void initTestCase() {
        m_home = std::make_unique<TempHome>();
        disableFades();
    }
    void cleanupTestCase() {
        m_home.reset();
    }
    void init() {
        m_server = std::make_unique<JamRoomServer>();
        QVERIFY(m_server->listen());
    }
    void cleanup() {
        m_services.clear();
        m_players.clear();
        m_server.reset();
    }

    // Times and positions near ±9.2e18 or ±1e300 are held to a range the clock maths can take: the
    // guest keeps a sane offset, starts at once for a start long past, and seeks to a bounded place.
    void clockFramesAtTheEndsOfTheRange() {
        JamService* host = scriptedMember(QStringLiteral("Host"));
        JamService* guest = scriptedMember(QStringLiteral("Guest"));
        const QString code = roomWith(host, guest);
        QVERIFY(!code.isEmpty());
        ScriptedJamPlayer* player = static_cast<ScriptedJamPlayer*>(guest->player());
        const QString me = guest->myUserIdText();

        const double now = double(QDateTime::currentMSecsSinceEpoch());
        m_server->sendRaw(me, frame(QStringLiteral("PONG"), {{QStringLiteral("clientTimeMs"), now},
                                                               {QStringLiteral("serverTimeMs"), 9.2e18}}));
        QTRY_VERIFY(guest->clockOffsetMs() > qint64(1) << 52);
        QVERIFY(guest->clockOffsetMs() <= (qint64(1) << 53));

        m_server->sendRaw(me, frame(QStringLiteral("COMMENCE_PLAY"), {{QStringLiteral("startAtServerTimeMs"), -1e300},
                                                                        {QStringLiteral("positionMs"), 1e300}}));
        QTRY_VERIFY(player->calls.contains(QStringLiteral("resume")));

        QJsonObject state = m_server->roomState(code);
        state.insert(QStringLiteral("playbackState"), QStringLiteral("playing"));
        state.insert(QStringLiteral("currentPositionMs"), 9.2e18);
        state.insert(QStringLiteral("serverTimeMs"), -9.2e18);
        player->playing = true;
        player->calls.clear();
        m_server->sendRaw(me, frame(QStringLiteral("ROOM_STATE"), state));
        // The drift tick works out a seek from those numbers.
        QTRY_VERIFY(std::any_of(player->calls.cbegin(), player->calls.cend(),
                                [](const QString& call) { return call.startsWith(QLatin1String("seek:")); }));
        QVERIFY(guest->isInRoom());
    }

    // A frame larger than any room message ends the connection before it is kept; the guest rejoins
    // and the room keeps its name.
    void oversizedFrameIsRefused() {
        JamService* host = scriptedMember(QStringLiteral("Host"));
        JamService* guest = scriptedMember(QStringLiteral("Guest"));
        const QString code = roomWith(host, guest);
        QVERIFY(!code.isEmpty());
        const QString name = guest->room()->name;
        const int connectionsBefore = static_cast<int>(m_server->connections().size());

        QJsonObject state = m_server->roomState(code);
        state.insert(QStringLiteral("name"), QString(qsizetype(JamService::kMaxMessageBytes), QLatin1Char('x')));
        m_server->sendRaw(guest->myUserIdText(), frame(QStringLiteral("ROOM_STATE"), state));
        QTRY_VERIFY_WITH_TIMEOUT(m_server->connections().size() > connectionsBefore, 10000);
        QTRY_VERIFY(guest->isConnected() && guest->isInRoom());
        QCOMPARE(guest->room()->name, name);
    }

    // Over plain ws to another machine (127.0.0.2 stands for one), a room password is not sent: the
    // call fails with the reason shown, and the server never sees it.
    void passwordNotSentOverPlainSocket() {
        m_server = std::make_unique<JamRoomServer>();
        if (!m_server->listen(QHostAddress(QStringLiteral("127.0.0.2")))) QSKIP("127.0.0.2 cannot be bound here");
        QVERIFY(!JamService::tokenMayTravel(m_server->url()));
        JamService* host = member(QStringLiteral("Host"), m_server->url());
        JamCreateRoomOptions options;
        options.password = QStringLiteral("secret");
        QVERIFY(!QCoro::waitFor(host->createRoom(options)));
        QCOMPARE(host->error().value_or(QString()), JamService::kInsecurePasswordError);
        QVERIFY(!QCoro::waitFor(host->joinRoom(QStringLiteral("ABCD"), QStringLiteral("secret"))));
        QVERIFY(!QCoro::waitFor(host->joinFromInvite(QStringLiteral("ABCD"), QStringLiteral("secret"))));
        QCOMPARE(m_server->countOf(QStringLiteral("CREATE_ROOM")) + m_server->countOf(QStringLiteral("JOIN_ROOM")), 0);

        // Without a password the room works as before.
        QVERIFY(QCoro::waitFor(host->createRoom({})));
        QTRY_VERIFY(host->isInRoom());
        for (const auto& received : m_server->received())
            QVERIFY(!received.payload.contains(QStringLiteral("password")));
    }

    // A room's tracks that point at this machine: a loopback cloud address, a Hitmo direct address on
    // loopback (through the real Hitmo client) and a local path to a real file on the guest's disk. The
    // guest's real player reports ready, opens nothing, and the bait hears nothing.
    void peerTracksOpenNothingLocal_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("key");
        QTest::newRow("cloud address") << "soundcloud" << "cloudAudioUrl";
        QTest::newRow("direct address") << "soundcloud" << "directUrl";
        QTest::newRow("hitmo direct address") << "hitmo" << "directUrl";
        QTest::newRow("local file") << "local" << QString();
    }
    void peerTracksOpenNothingLocal() {
        QFETCH(QString, source);
        QFETCH(QString, key);
        LoopbackHttpServer bait;
        QVERIFY(bait.listen());
        bait.route("*", "*", FakeResponse::fromFile(wavTrack(m_home->path(), QStringLiteral("bait"), 5).sourceId, "audio/wav"));
        const Track file = wavTrack(m_home->path(), QStringLiteral("private"), 5);

        OfflineManager offline;
        HitmoApi hitmo;
        StreamChainClients clients;
        clients.hitmo = [&hitmo] { return &hitmo; };
        auto resolver = StreamChain::build(clients, offline, nullptr);
        AudioPlayerOptions playerOptions = nullOutput();
        playerOptions.stateFile = m_home->file(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".json"));
        AudioPlayerService player(playerOptions, resolver);
        JamService* host = scriptedMember(QStringLiteral("Host"));
        JamService* guest = member(QStringLiteral("Guest"));
        guest->attachPlayer(&player);
        QVERIFY(!roomWith(host, guest).isEmpty());

        QJsonObject track;
        track.insert(QStringLiteral("title"), QStringLiteral("Bait"));
        track.insert(QStringLiteral("artist"), QStringLiteral("Room"));
        track.insert(QStringLiteral("source"), source);
        if (source == QLatin1String("local")) {
            track.insert(QStringLiteral("id"), file.id);
            track.insert(QStringLiteral("sourceId"), file.sourceId);
        } else {
            track.insert(QStringLiteral("id"), source + QStringLiteral(":77"));
            track.insert(QStringLiteral("sourceId"), QStringLiteral("77"));
            track.insert(QStringLiteral("extra"), QJsonObject{{key, bait.url(QStringLiteral("/stream.wav")).toString()}});
        }
        QVERIFY(Track::fromJson(track));
        m_server->sendRaw(guest->myUserIdText(), frame(QStringLiteral("PREPARE_TRACK"), {{QStringLiteral("track"), track},
                                                                                         {QStringLiteral("positionMs"), 0}}));
        QTRY_COMPARE_WITH_TIMEOUT(m_server->receivedFrom(guest->myUserIdText(), QStringLiteral("REPORT_READY")).size(), 1, 20000);
        QTest::qWait(200);
        QCOMPARE(bait.requestCount(), 0);
        QVERIFY(!player.hasMedia());
        QVERIFY(player.currentTrack());
        QVERIFY(DefaultStreamResolver::isFromPeer(*player.currentTrack()));
    }
};

QTEST_GUILESS_MAIN(TestJamHostile)
#include "tst_jam_hostile.moc"
