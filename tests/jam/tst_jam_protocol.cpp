// The room protocol against the loopback room server: signing in to it, creating, joining (with and
// without a password, from an invitation), leaving, kicking, guest control, the public list, lost and
// refused connections with the rejoin, one connection at a time, and frames that cannot be read.
#include "jam_room_server.h"
#include "jam_test_player.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

using namespace sorvane;
using namespace sorvane::test;

namespace {

// The id doubles as the user name here. The server recognises such an account only if the same
// token was registered with addAccount before the member connects, as init() does for Ann.
JamAccount signedIn(const QString& token, const QString& id, const QString& displayName) {
    JamAccount account;
    account.token = token;
    account.hasUser = true;
    account.userId = id;
    account.displayName = displayName;
    account.username = id;
    return account;
}

QStringList s_log;
// Keeps messages of every severity, so a token in a debug line would be found as well as one in a
// warning. qInstallMessageHandler takes a plain function pointer, which is why the log is a static
// and not a member of the test class.
void collectLog(QtMsgType, const QMessageLogContext&, const QString& message) { s_log.append(message); }

}  // namespace

// Each test, and each data row, starts with its own server and no members. Members come from
// member(), stay owned by the vectors below until cleanup(), and talk to each other through the
// server alone.
class TestJamProtocol : public QObject {
    Q_OBJECT

    JamRoomServer* m_server = nullptr;
    // Held by pointer so that the raw JamService* a test got from member() stays valid when a
    // later call makes the vector grow.
    std::vector<std::unique_ptr<JamService>> m_services;
    // Filled in step with m_services. A service keeps only a raw pointer to its player, so a
    // player must outlive the service it was given to.
    std::vector<std::unique_ptr<ScriptedJamPlayer>> m_players;

    // Builds a member without connecting it: the first call that needs the server, such as
    // fetchPublicRooms, createRoom or joinRoom, opens the connection. With no url it goes to this
    // test's server, so init() must have run.
    JamService* member(JamAccount account = {}, QUrl url = {}, int connectTimeoutMs = 10000) {
        JamServiceOptions options = JamServiceOptions::standard();
        if (url.isEmpty()) url = m_server->url();
        options.serverUrl = [url] { return url; };
        options.account = [account] { return account; };
        options.connectTimeoutMs = connectTimeoutMs;
        // joinFromInvitation measures against this limit: a refused invitation has to end in under
        // 2500 ms, an unanswered one has to last at least 2800 ms.
        options.inviteWaitMs = 3000;
        m_services.push_back(std::make_unique<JamService>(options));
        m_players.push_back(std::make_unique<ScriptedJamPlayer>());
        m_services.back()->setPlayer(m_players.back().get());
        return m_services.back().get();
    }
    // The cast holds because member() gives each service a ScriptedJamPlayer. A test that sets a
    // player of another type must not use this.
    ScriptedJamPlayer* playerOf(JamService* service) { return static_cast<ScriptedJamPlayer*>(service->player()); }

    // A host in a fresh room and its code.
    QString hostRoom(JamService* host, JamCreateRoomOptions options = {}) {
        // A finished createRoom does not yet mean being in the room, so the state is waited for
        // separately, up to 5 s. An empty code means one of the two steps failed, and room() is
        // read only once isInRoom() is true.
        if (!QCoro::waitFor(host->createRoom(options))) return {};
        if (!QTest::qWaitFor([host] { return host->isInRoom(); }, 5000)) return {};
        return host->room()->code;
    }

    // Takes a message type, not a sender: with several members connected, the result is the newest
    // frame of that type from whichever of them sent last.
    QJsonObject lastFrom(const QString& type) {
        const auto all = m_server->received();
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if (it->type == type) return it->payload;
        // When no such frame arrived, the empty object makes value() read as an empty string or
        // zero and contains() as false.
        return {};
    }

private Q_SLOTS:
    void init() {
        m_server = new JamRoomServer(this);
        // The token holds characters that have a meaning of their own in a query, so signingIn can
        // tell whether they were escaped on the way.
        m_server->addAccount(QStringLiteral("tok+en/=&"), QStringLiteral("u-ann"), QStringLiteral("Ann"));
        QVERIFY(m_server->listen());
    }
    // The order matters. Services go first because they point at the players and are connected to
    // the server; with them gone, deleting the server cannot look like a lost connection and start
    // a rejoin.
    void cleanup() {
        m_services.clear();
        m_players.clear();
        // The server is a child of the test object, which lives through the whole run, so without
        // this delete the servers of earlier tests would go on listening.
        delete m_server;
        m_server = nullptr;
    }

    // The rows follow the order of preference: the token, then the display name, then the user
    // name, then a fixed listener name. The query is expected percent-encoded as UTF-8, so the
    // three letters of "Боб" become six bytes, %D0%91%D0%BE%D0%B1.
    void signingIn_data() {
        QTest::addColumn<bool>("token");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("username");
        QTest::addColumn<bool>("hasUser");
        QTest::addColumn<QString>("query");
        QTest::newRow("account token") << true << "Ann" << "ann" << true << "token=tok%2Ben%2F%3D%26";
        QTest::newRow("guest by display name") << false << "Боб" << "bob" << true << "guestName=%D0%91%D0%BE%D0%B1";
        QTest::newRow("guest by user name") << false << "" << "bob" << true << "guestName=bob";
        QTest::newRow("nobody signed in") << false << "" << "" << false
                                          << "guestName=Sorvane%20%D0%A1%D0%BB%D1%83%D1%88%D0%B0%D1%82%D0%B5%D0%BB%D1%8C";
    }
    void signingIn() {
        QFETCH(bool, token);
        QFETCH(QString, displayName);
        QFETCH(QString, username);
        QFETCH(bool, hasUser);
        QFETCH(QString, query);
        JamAccount account;
        if (token) account.token = QStringLiteral("tok+en/=&");
        account.hasUser = hasUser;
        account.userId = hasUser ? QStringLiteral("local-id") : QString();
        account.displayName = displayName;
        account.username = username;
        JamService* jam = member(account);
        // With nobody signed in there must be no id before connecting; it comes from the server
        // later. With a user, either answer is accepted at this point.
        QVERIFY(!jam->myUserId() || hasUser);
        // Asking for the public list is the simplest way to open a connection, as it needs no
        // room.
        QCoro::waitFor(jam->fetchPublicRooms());
        QVERIFY(jam->isConnected());
        QCOMPARE(m_server->connections().size(), 1);
        const auto connection = m_server->connections().first();
        // Compared in encoded form, because that is where an unescaped + or & in the token would
        // show.
        QCOMPARE(connection.url.query(QUrl::FullyEncoded), query);
        // The header carries the token as it is, without the escaping the query needs. A guest
        // sends no header at all.
        QCOMPARE(connection.authorization, token ? QByteArray("Bearer tok+en/=&") : QByteArray());
        // The server's name for the user wins over the account's.
        QTRY_COMPARE(jam->myUserId().value_or(QString()), connection.userId);
        // The account's own id was "local-id", so matching "u-ann" shows that the server's id
        // replaced it. Guests are numbered in the order they connect, and on a fresh server the
        // first is guest-1.
        QCOMPARE(connection.userId, token ? QStringLiteral("u-ann") : QStringLiteral("guest-1"));
    }

    // A wss address passes wherever it points, a plain ws address only when it names this machine.
    // The https row is refused although it is encrypted, because its scheme is not a socket's.
    void tokenOnlyOverSafeTransport_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("wss") << "wss://api.example.org/api/v1/jam/ws" << true;
        QTest::newRow("ws to this machine") << "ws://127.0.0.1:8080/api/v1/jam/ws" << true;
        QTest::newRow("ws to localhost") << "ws://localhost/api/v1/jam/ws" << true;
        QTest::newRow("ws on the network") << "ws://192.168.1.20:8080/api/v1/jam/ws" << false;
        QTest::newRow("not a socket") << "https://api.example.org/" << false;
    }
    void tokenOnlyOverSafeTransport() {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(JamService::tokenMayTravel(QUrl(url)), allowed);
    }

    void failedConnectionsKeepTheTokenOutOfTheLog() {
        // Nothing listens on the port, then a server accepts and never answers the handshake.
        QTcpServer silent;
        // The system completes the TCP connection for a listening socket even if nobody accepts
        // it, so the client gets as far as sending its handshake and only its own time limit ends
        // the wait.
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QTcpServer closed;
        // Listening first and closing afterwards yields a port number that was free a moment ago,
        // so a connection to it is refused.
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        // Read before close(), since serverPort() returns 0 once the server has stopped listening.
        const quint16 closedPort = closed.serverPort();
        closed.close();
        s_log.clear();
        // While this handler is installed, log messages go to s_log and not to the test's output.
        const auto previous = qInstallMessageHandler(collectLog);
        for (const quint16 port : {closedPort, silent.serverPort()}) {
            JamService* jam = member(signedIn(QStringLiteral("SECRET-TOKEN"), QStringLiteral("u"), QStringLiteral("U")),
                                     QUrl(QStringLiteral("ws://127.0.0.1:%1/api/v1/jam/ws").arg(port)), 700);
            QElapsedTimer took;
            took.start();
            QVERIFY(!QCoro::waitFor(jam->createRoom({})));
            // The members get a limit of 700 ms. The bound of 5 s leaves room for a slow machine
            // but lies below the default of 10 s, so a connection that ignored its limit would be
            // noticed.
            QVERIFY(took.elapsed() < 5000);
            QCOMPARE(jam->errorText(), QStringLiteral("Не удалось подключиться к серверу комнат"));
            QVERIFY(!jam->isConnected());
        }
        // Put back before the lines are examined, so nothing is appended to s_log while the loop
        // below walks through it.
        qInstallMessageHandler(previous);
        // One failure line for each of the two ports. This also proves that the log was captured;
        // with an empty list the loop below would pass without checking anything.
        QVERIFY(s_log.filter(QStringLiteral("[JamService] Connection failed: ")).size() == 2);
        for (const QString& line : std::as_const(s_log)) {
            // The token has no characters that need escaping, so a plain search finds it in a
            // query as well as in a header.
            QVERIFY2(!line.contains(QStringLiteral("SECRET-TOKEN")), qPrintable(line));
            QVERIFY2(!line.contains(QStringLiteral("token=")), qPrintable(line));
        }
    }

    // Each row gives what the caller asks for and then what must reach the server. Names and
    // passwords are trimmed, and a password that is blank after trimming counts as none. The limit
    // is held to 0 to 500, so 900 is sent as 500 and -3 as 0. A blank name becomes "Sorvane Jam",
    // or "Комната" with the display name for a signed-in user.
    void createRoom_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("maxMembers");
        QTest::addColumn<bool>("user");
        QTest::addColumn<QString>("sentName");
        QTest::addColumn<QString>("sentPassword");
        QTest::addColumn<int>("sentMax");
        QTest::newRow("limit above 500") << "Night" << "" << 900 << false << "Night" << QString() << 500;
        QTest::newRow("negative limit") << " Night " << "  " << -3 << false << "Night" << QString() << 0;
        QTest::newRow("blank name, nobody signed in") << "   " << " pw " << 10 << false << "Sorvane Jam" << "pw" << 10;
        QTest::newRow("blank name, signed in") << QString() << QString() << 0 << true << "Комната Ann" << QString() << 0;
    }
    void createRoom() {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(int, maxMembers);
        QFETCH(bool, user);
        QFETCH(QString, sentName);
        QFETCH(QString, sentPassword);
        QFETCH(int, sentMax);
        JamService* host = member(user ? signedIn(QStringLiteral("tok+en/=&"), QStringLiteral("u-ann"), QStringLiteral("Ann")) : JamAccount{});
        JamCreateRoomOptions options;
        // A null string in the row stands for an option left unset, while an empty or blank one is
        // passed on as it is. Both have to end in the default name.
        options.name = name.isNull() ? std::nullopt : std::optional<QString>(name);
        options.password = password.isNull() ? std::nullopt : std::optional<QString>(password);
        options.maxMembers = maxMembers;
        options.isPublic = false;
        const QString code = hostRoom(host, options);
        QVERIFY(!code.isEmpty());
        const QJsonObject sent = lastFrom(QStringLiteral("CREATE_ROOM"));
        QCOMPARE(sent.value(QStringLiteral("name")).toString(), sentName);
        // A room without a password must leave the key out altogether; an empty string under it
        // would fail here.
        QCOMPARE(sent.contains(QStringLiteral("password")), !sentPassword.isNull());
        QCOMPARE(sent.value(QStringLiteral("password")).toString(), sentPassword.isNull() ? QString() : sentPassword);
        QCOMPARE(sent.value(QStringLiteral("maxMembers")).toInt(), sentMax);
        // The default of true makes a missing key fail, so the frame has to say false explicitly.
        QCOMPARE(sent.value(QStringLiteral("isPublic")).toBool(true), false);
        QVERIFY(host->isHost());
        // The member keeps the trimmed password, the same text it sent, because a rejoin after a
        // lost connection sends it again.
        QCOMPARE(host->roomPasswordText(), sentPassword.isNull() ? QString() : sentPassword);
        QCOMPARE(host->room()->displayName(), sentName);
    }

    void joinWithAndWithoutPassword() {
        JamService* host = member();
        JamCreateRoomOptions options;
        options.password = QStringLiteral("pw");
        const QString code = hostRoom(host, options);
        QVERIFY(host->room()->hasPassword);

        JamService* guest = member();
        QVERIFY(!QCoro::waitFor(guest->joinRoom(QStringLiteral("   "))));
        QCOMPARE(m_server->connections().size(), 1);  // a blank code connects nothing

        // The code is trimmed and put in upper case before it is sent, and the blank password is
        // left out. joinRoom still succeeds: its result does not cover the server's answer, and
        // the refusal arrives afterwards as error text.
        QVERIFY(QCoro::waitFor(guest->joinRoom(QStringLiteral("  ") + code.toLower() + QStringLiteral(" "), QStringLiteral("   "))));
        QTRY_COMPARE(guest->errorText(), JamService::kWrongPasswordError);
        const QJsonObject refused = lastFrom(QStringLiteral("JOIN_ROOM"));
        QCOMPARE(refused.value(QStringLiteral("code")).toString(), code);
        QVERIFY(!refused.contains(QStringLiteral("password")));
        QVERIFY(!guest->isInRoom());

        QVERIFY(QCoro::waitFor(guest->joinRoom(code, QStringLiteral(" pw "))));
        QTRY_VERIFY(guest->isInRoom());
        QCOMPARE(lastFrom(QStringLiteral("JOIN_ROOM")).value(QStringLiteral("password")).toString(), QStringLiteral("pw"));
        QCOMPARE(guest->roomPasswordText(), QStringLiteral("pw"));
        QVERIFY(!guest->isHost());
        // The host hears of the new member through a later room state, so the count is waited for
        // and not read at once.
        QTRY_COMPARE(host->room()->members.size(), 2);
        QCOMPARE(guest->room()->hostUserId, host->myUserId().value_or(QString()));
    }

    void joinFromInvitation() {
        JamService* host = member();
        JamCreateRoomOptions options;
        options.password = QStringLiteral("pw");
        const QString code = hostRoom(host, options);

        JamService* wrong = member();
        QElapsedTimer took;
        took.start();
        // Unlike joinRoom, joinFromInvite waits for the server's answer, so a wrong password makes
        // the call itself fail.
        QVERIFY(!QCoro::waitFor(wrong->joinFromInvite(code, QStringLiteral("nope"))));
        QVERIFY(took.elapsed() < 2500);  // the error ends the wait at once
        QCOMPARE(wrong->errorText(), JamService::kWrongPasswordError);

        JamService* invited = member();
        QVERIFY(QCoro::waitFor(invited->joinFromInvite(code.toLower(), QStringLiteral("pw"))));
        QVERIFY(invited->isInRoom());
        QCOMPARE(invited->roomPasswordText(), QStringLiteral("pw"));

        // Nobody answers: the wait ends at its limit.
        JamService* late = member();
        // The host, the wrong guest and the invited one connected as guest-1 to guest-3, so this
        // member will be guest-4. The delay is set before it connects, and its 5 s outlast the
        // invitation's limit of 3 s. Adding a member earlier in this test would shift the number.
        m_server->setDelayMs(QStringLiteral("guest-4"), 5000);
        took.restart();
        QVERIFY(!QCoro::waitFor(late->joinFromInvite(code, QStringLiteral("pw"))));
        // The limit is a coarse timer, which may fire up to 5 % early.
        QVERIFY2(took.elapsed() >= 2800, qPrintable(QString::number(took.elapsed())));

        // An error with no invitation waiting only changes the error.
        QSignalSpy changed(invited, &JamService::changed);
        // The frame has an empty payload, so the error shown is the general text used when the
        // server gives no message.
        m_server->sendRaw(invited->myUserIdText(), frame(QStringLiteral("ERROR")));
        QTRY_COMPARE(invited->errorText(), QStringLiteral("Ошибка"));
        QVERIFY(invited->isInRoom());
    }

    void leaving() {
        JamService* host = member();
        const QString code = hostRoom(host);
        JamService* guest = member();
        QVERIFY(QCoro::waitFor(guest->joinRoom(code)));
        QTRY_COMPARE(host->room()->members.size(), 2);

        // The member's own state changes within the call, before the server has heard of it, which
        // is why the next line checks without waiting.
        guest->leaveRoom();
        QVERIFY(!guest->isInRoom());
        QTRY_COMPARE(m_server->countOf(QStringLiteral("LEAVE_ROOM")), 1);
        QTRY_COMPARE(host->room()->members.size(), 1);
        QVERIFY(guest->isConnected());  // the connection stays for the next room

        QSignalSpy changed(guest, &JamService::changed);
        // Leaving when in no room must do nothing: no signal, and no second LEAVE_ROOM.
        guest->leaveRoom();
        QCOMPARE(changed.count(), 0);
        QTest::qWait(100);
        QCOMPARE(m_server->countOf(QStringLiteral("LEAVE_ROOM")), 1);
    }

    void kicking() {
        JamService* host = member();
        const QString code = hostRoom(host);
        JamService* guest = member();
        JamService* other = member();
        QVERIFY(QCoro::waitFor(guest->joinRoom(code)));
        QVERIFY(QCoro::waitFor(other->joinRoom(code)));
        QTRY_COMPARE(host->room()->members.size(), 3);

        guest->kickMember(other->myUserIdText());  // a guest may not
        // That something does not happen cannot be polled for, as the first look would already
        // pass. The fixed wait gives a wrongly sent frame time to arrive before the count.
        QTest::qWait(100);
        QCOMPARE(m_server->countOf(QStringLiteral("KICK_MEMBER")), 0);

        host->kickMember(other->myUserIdText());
        QTRY_VERIFY(!other->isInRoom());
        QTRY_COMPARE(host->room()->members.size(), 2);
        QCOMPARE(lastFrom(QStringLiteral("KICK_MEMBER")).value(QStringLiteral("userId")).toString(), other->myUserIdText());
        // The kick must remove only the member named; the other guest keeps the room.
        QVERIFY(guest->isInRoom());
    }

    void guestControl() {
        JamService* host = member();
        const QString code = hostRoom(host);
        JamService* guest = member();
        QVERIFY(QCoro::waitFor(guest->joinRoom(code)));
        QTRY_VERIFY(guest->isInRoom());
        QVERIFY(guest->room()->allowGuestControl);

        guest->toggleGuestControl(false);  // not the host's: nothing is sent
        QTest::qWait(100);
        QCOMPARE(m_server->countOf(QStringLiteral("UPDATE_SETTINGS")), 0);

        host->toggleGuestControl(false);
        // The switch is confirmed through the server, so both sides are waited for, the host that
        // asked for it included.
        QTRY_VERIFY(!guest->room()->allowGuestControl);
        QTRY_VERIFY(!host->room()->allowGuestControl);
        guest->requestSeek(30000);
        // Waiting for the error first gives the next check its meaning: by then the request has
        // been dealt with, and the host's player still has no seek.
        QTRY_VERIFY(!guest->errorText().isEmpty());
        QVERIFY(!playerOf(host)->calls.contains(QStringLiteral("seek:30000")));

        host->toggleGuestControl(true);
        QTRY_VERIFY(guest->room()->allowGuestControl);
        guest->requestSeek(30000);
        QTRY_VERIFY(playerOf(host)->calls.contains(QStringLiteral("seek:30000")));
        // A permitted seek comes back to the guest that asked for it too, so its player is moved
        // by the room like the others.
        QTRY_VERIFY(playerOf(guest)->calls.contains(QStringLiteral("seek:30000")));
        QCOMPARE(lastFrom(QStringLiteral("REQUEST_SEEK")).value(QStringLiteral("positionMs")).toInteger(), 30000);
    }

    void publicRooms() {
        JamService* first = member();
        JamCreateRoomOptions evening;
        evening.name = QStringLiteral("Evening");
        const QString eveningCode = hostRoom(first, evening);
        JamService* second = member();
        JamCreateRoomOptions hidden;
        hidden.name = QStringLiteral("Hidden");
        hidden.isPublic = false;
        hostRoom(second, hidden);

        JamService* browser = member();
        // The task runs at once up to its first suspension, so the loading flag can be checked
        // before anything is awaited. It is moved into waitFor because a task cannot be copied.
        auto fetching = browser->fetchPublicRooms();
        QVERIFY(browser->isLoadingPublicRooms());
        QCoro::waitFor(std::move(fetching));
        QVERIFY(!browser->isLoadingPublicRooms());
        QCOMPARE(browser->publicRooms().size(), 1);
        QCOMPARE(browser->publicRooms().first().code, eveningCode);
        QCOMPARE(lastFrom(QStringLiteral("GET_PUBLIC_ROOMS")).value(QStringLiteral("query")).toString(), QString());

        // The list as the server sends it: a private entry is dropped, a track's artist matches the filter.
        Track track(QStringLiteral("sc:9"), QStringLiteral("9"), TrackSource::soundCloud, QStringLiteral("Nine"), QStringLiteral("The Night Band"), 1000);
        // The first and last entries have no isPublic and count as public; only BBB says false and
        // is dropped, which leaves two of three. AAA carries the track whose artist the filter
        // below looks for.
        const QJsonArray rooms{QJsonObject{{QStringLiteral("code"), QStringLiteral("AAA")}, {QStringLiteral("name"), QStringLiteral("One")}, {QStringLiteral("currentTrack"), track.toJson()}},
                               QJsonObject{{QStringLiteral("code"), QStringLiteral("BBB")}, {QStringLiteral("isPublic"), false}},
                               QJsonObject{{QStringLiteral("code"), QStringLiteral("CCC")}, {QStringLiteral("name"), QStringLiteral("Two")}}};
        m_server->sendRaw(browser->myUserIdText(), frame(QStringLiteral("PUBLIC_ROOMS"), {{QStringLiteral("rooms"), rooms}}));
        QTRY_COMPARE(browser->publicRooms().size(), 2);
        // The text is kept as typed, but matching ignores the outer spaces and the case, so it
        // finds "The Night Band" in AAA's track. The later "ccc" matches by room code.
        browser->setPublicRoomsFilter(QStringLiteral("  NIGHT band "));
        QCOMPARE(browser->publicRoomsFilter(), QStringLiteral("  NIGHT band "));
        QCOMPARE(browser->filteredPublicRooms().size(), 1);
        QCOMPARE(browser->filteredPublicRooms().first().code, QStringLiteral("AAA"));
        browser->setPublicRoomsFilter(QStringLiteral("ccc"));
        QCOMPARE(browser->filteredPublicRooms().first().code, QStringLiteral("CCC"));

        // An entry that is no object fails the whole frame; the list stays.
        m_server->sendRaw(browser->myUserIdText(), frame(QStringLiteral("PUBLIC_ROOMS"), {{QStringLiteral("rooms"), QJsonArray{1}}}));
        QTest::qWait(100);
        QCOMPARE(browser->publicRooms().size(), 2);

        // The user's own public room goes to the front, and a newer state replaces it in place.
        QVERIFY(QCoro::waitFor(browser->joinRoom(eveningCode)));
        QTRY_VERIFY(browser->isInRoom());
        // The two listed rooms plus the user's own make three. Its member count of 2 is the host
        // and this browser.
        QCOMPARE(browser->publicRooms().size(), 3);
        QCOMPARE(browser->publicRooms().first().code, eveningCode);
        QCOMPARE(browser->publicRooms().first().memberCount, 2);
        JamService* third = member();
        QVERIFY(QCoro::waitFor(third->joinRoom(eveningCode)));
        // The third member's arrival sends a new state for a room already in the list. The count
        // rises to 3 while the list keeps its size, so the entry was replaced and not added again.
        QTRY_COMPARE(browser->publicRooms().first().memberCount, 3);
        QCOMPARE(browser->publicRooms().size(), 3);
    }

    void reconnectAndRejoin() {
        // Signed in, so the server knows both again after the loss.
        m_server->addAccount(QStringLiteral("bo-token"), QStringLiteral("u-bo"), QStringLiteral("Bo"));
        JamService* host = member(signedIn(QStringLiteral("tok+en/=&"), QStringLiteral("u-ann"), QStringLiteral("Ann")));
        JamCreateRoomOptions options;
        options.password = QStringLiteral("pw");
        const QString code = hostRoom(host, options);
        JamService* guest = member(signedIn(QStringLiteral("bo-token"), QStringLiteral("u-bo"), QStringLiteral("Bo")));
        QVERIFY(QCoro::waitFor(guest->joinRoom(code, QStringLiteral("pw"))));
        QTRY_VERIFY(guest->isInRoom());
        // Taken as a base because joins have already happened. After the loss both members send
        // JOIN_ROOM, even the host, who first came in by creating the room; hence the two more
        // expected below.
        const int joinsBefore = m_server->countOf(QStringLiteral("JOIN_ROOM"));

        m_server->dropAll();
        QTRY_VERIFY(!guest->isConnected());
        QVERIFY(guest->isInRoom());  // the room stays while rejoining
        QCOMPARE(guest->errorText(), QStringLiteral("Переподключение к комнате ") + code + QStringLiteral("..."));
        guest->requestSeek(5000);  // dropped: nothing is queued
        guest->requestPause();

        QTRY_VERIFY_WITH_TIMEOUT(guest->isConnected() && host->isConnected(), 5000);
        QTRY_COMPARE(m_server->countOf(QStringLiteral("JOIN_ROOM")), joinsBefore + 2);
        // The rejoin has no user to ask, so the password has to come from what the member kept
        // when it first joined.
        QCOMPARE(lastFrom(QStringLiteral("JOIN_ROOM")).value(QStringLiteral("password")).toString(), QStringLiteral("pw"));
        QTRY_VERIFY(guest->isInRoom() && guest->errorText().isEmpty());
        // Still two members and the same host: the server matched the returning connections to the
        // known users instead of adding new ones.
        QCOMPARE(host->room()->members.size(), 2);
        QVERIFY(host->isHost());
        QCOMPARE(guest->reconnectAttempts(), 0);
        // Gives late frames time to arrive. A seek or pause asked for while offline and sent after
        // the rejoin would move the whole room on an outdated wish.
        QTest::qWait(200);
        QCOMPARE(m_server->countOf(QStringLiteral("REQUEST_SEEK")), 0);
        QCOMPARE(m_server->countOf(QStringLiteral("REQUEST_PAUSE")), 0);
    }

    void reconnectTriesSpacing() {
        JamService* host = member();
        const QString code = hostRoom(host);
        QList<qint64> failures;
        QElapsedTimer clock;
        connect(host, &JamService::changed, this, [&] {
            if (host->errorText() == QStringLiteral("Не удалось подключиться к серверу комнат")) {
                // The signal can come several times while the same error text stands. Repeats
                // within 200 ms of the recorded failure are taken as the same one; real tries lie
                // at least 900 ms apart, so none is lost.
                if (failures.isEmpty() || clock.elapsed() - failures.last() > 200) failures.append(clock.elapsed());
            }
        });
        // Set before the connections are dropped, so that the very first try is refused already.
        m_server->setRefusing(true);
        clock.start();
        m_server->dropAll();
        // The four failures are due about 1, 2, 3 and 6 s after the loss, so 9 s leaves a margin
        // of 3 s.
        QTRY_VERIFY_WITH_TIMEOUT(failures.size() >= 4, 9000);
        // Tries 1 to 3 come 1 s after the loss or the previous failure, the 4th 3 s after.
        QVERIFY2(failures[0] >= 900 && failures[0] < 1600, qPrintable(QString::number(failures[0])));
        QVERIFY(failures[1] - failures[0] >= 900 && failures[1] - failures[0] < 1600);
        QVERIFY(failures[2] - failures[1] >= 900 && failures[2] - failures[1] < 1600);
        QVERIFY2(failures[3] - failures[2] >= 2900 && failures[3] - failures[2] < 3600, qPrintable(QString::number(failures[3] - failures[2])));
        // Failed tries do not give the room up; it is still there to be rejoined once the server
        // accepts again.
        QVERIFY(host->isInRoom());

        m_server->setRefusing(false);
        QTRY_VERIFY_WITH_TIMEOUT(host->isConnected(), 5000);
        QTRY_COMPARE(lastFrom(QStringLiteral("JOIN_ROOM")).value(QStringLiteral("code")).toString(), code);
        QVERIFY(host->errorText().isEmpty());
    }

    void lossOutsideARoom() {
        JamService* jam = member();
        QCoro::waitFor(jam->fetchPublicRooms());
        QVERIFY(jam->isConnected());
        m_server->dropAll();
        QTRY_COMPARE(jam->errorText(), QStringLiteral("Связь с комнатой прервана"));
        // Longer than the 1 s after which a member in a room makes its first new try.
        QTest::qWait(1300);
        QCOMPARE(m_server->connections().size(), 1);  // nothing to rejoin: no new try
        QCoro::waitFor(jam->fetchPublicRooms());
        QVERIFY(jam->errorText().isEmpty());
        // connections() also counts those already closed: one was dropped and one is open, which
        // makes 2. openConnections() gives the live ones.
        QCOMPARE(m_server->connections().size(), 2);
    }

    void oneConnectionAtATime() {
        JamService* jam = member();
        // All three calls start before any is awaited, so the second and third find a connection
        // still being made. They have to wait for that one instead of opening their own.
        auto publicList = jam->fetchPublicRooms();
        auto joined = jam->joinRoom(QStringLiteral("JM9999"));
        auto created = jam->createRoom({});
        QVERIFY(QCoro::waitFor(std::move(joined)));
        QVERIFY(QCoro::waitFor(std::move(created)));
        QCoro::waitFor(std::move(publicList));
        QCOMPARE(m_server->connections().size(), 1);
        QTRY_VERIFY(jam->isInRoom());
    }

    void unreadableFramesChangeNothing() {
        JamService* host = member();
        hostRoom(host);
        // A copy, so that it keeps the old values for the comparison whatever the frames do to the
        // room.
        const JamRoomState before = *host->room();
        QSignalSpy changed(host, &JamService::changed);
        const QString me = host->myUserIdText();
        // The frames fail at different depths: text that is no JSON, JSON that is no object, an
        // unknown type, a type or payload of the wrong kind, and known messages with a field of
        // the wrong kind.
        for (const QString& text : {QStringLiteral("not json"), QStringLiteral("[1,2]"), frame(QStringLiteral("WHATEVER"), {{QStringLiteral("code"), QStringLiteral("X")}}),
                                    QStringLiteral(R"({"type":5,"payload":{}})"), QStringLiteral(R"({"type":"ROOM_STATE","payload":[]})"),
                                    frame(QStringLiteral("ROOM_STATE"), {{QStringLiteral("code"), 12}}),
                                    frame(QStringLiteral("COMMENCE_PLAY"), {{QStringLiteral("startAtServerTimeMs"), QStringLiteral("soon")}})})
            m_server->sendRaw(me, text);
        QTest::qWait(300);
        QCOMPARE(changed.count(), 0);
        QVERIFY(*host->room() == before);
        QVERIFY(host->isConnected());
        // The broken COMMENCE_PLAY in particular must not reach the player, for instance as a
        // start at time zero.
        QVERIFY(playerOf(host)->calls.isEmpty());
    }

    void disposeStopsEverything() {
        JamService* host = member();
        hostRoom(host);
        // Created once the member is in its room, so it counts only signals that come with or
        // after dispose().
        QSignalSpy changed(host, &JamService::changed);
        host->dispose();
        QTRY_COMPARE(m_server->openConnections(), 0);
        // Long enough for the first rejoin, due 1 s after a loss, to show if dispose() had left
        // its timer running.
        QTest::qWait(1300);
        QCOMPARE(m_server->connections().size(), 1);  // no rejoin after dispose
        QCOMPARE(changed.count(), 0);
    }
};

// Sockets, timers and the awaited tasks need an event loop but no windows, so the test runs on a
// QCoreApplication and needs no display.
QTEST_GUILESS_MAIN(TestJamProtocol)
#include "tst_jam_protocol.moc"
