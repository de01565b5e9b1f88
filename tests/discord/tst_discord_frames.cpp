/*
 * Pins down the wire format of the Discord socket without opening one: framing, the text of
 * outgoing commands, the parsing of incoming ones and the list of socket paths. Outgoing commands
 * are mostly compared byte for byte, while incoming payloads are parsed and checked by kind and
 * detail. The tests share no state of their own, apart from the nonce counter behind nextNonce(),
 * and so can run in any order. Two helpers supply a hand-made frame header and a fully filled
 * activity.
 */
#include "core/discord/discord_frames.h"
#include "core/discord/discord_ipc_connection.h"

#include "real_fixtures.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtEndian>
#include <QtTest>

using namespace sorvane::discord;

namespace {

// Builds the eight header bytes apart from encodeFrame(), so that one can check the other. It can
// also announce a length with no payload behind it, which payloadLimit() needs. The array starts
// uninitialized; the two writes of four bytes fill it completely.
QByteArray header(qint32 opcode, quint32 length) {
    QByteArray out(8, Qt::Uninitialized);
    qToLittleEndian<qint32>(opcode, out.data());
    qToLittleEndian<quint32>(length, out.data() + 4);
    return out;
}

// An activity with both times, both images and a button. The times lie 180 seconds apart. The
// large image has an address and no key, the small one a key and no address, so both forms reach
// the output.
Activity playingActivity() {
    Activity activity;
    activity.details = QStringLiteral("Title");
    activity.state = QStringLiteral("Artist");
    activity.startSeconds = 1800000000;
    activity.endSeconds = 1800000180;
    activity.large.url = QStringLiteral("https://i1.sndcdn.com/a-t500x500.jpg");
    activity.small = {QStringLiteral("soundcloud"), {}, QStringLiteral("SoundCloud")};
    activity.buttons = {{QStringLiteral("Listen"), QStringLiteral("https://example.test")}};
    return activity;
}

}  // namespace

// Qt Test runs the private slots; a slot ending in _data fills the table for the slot of the same
// name, which then runs once per row.
class TestDiscordFrames : public QObject {
    Q_OBJECT

private slots:
    void frameHeaderIsLittleEndian() {
        const QByteArray frame = encodeFrame(kFrame, "{}");
        QCOMPARE(frame, header(1, 2) + "{}");
        // Spelled out as fixed bytes, so this check does not lean on the helper above: opcode 1,
        // then length 2, each with its lowest byte first.
        QCOMPARE(frame.left(8).toHex(), QByteArray("0100000002000000"));
    }

    // Split anywhere, joined in one read: every frame comes out whole and in order.
    void readerCutsTheStream_data() {
        // Bytes per append; 0 stands for the whole stream at once.
        QTest::addColumn<int>("chunk");
        QTest::newRow("byte by byte") << 1;
        QTest::newRow("header split") << 5;
        QTest::newRow("two frames in one read") << 0;
    }
    void readerCutsTheStream() {
        QFETCH(int, chunk);
        const QByteArray ready = R"({"evt":"READY"})";
        // The ping payload has a zero byte in the middle and is given its length, since a plain C
        // string would end after "x". The three frames take 23, 11 and 10 bytes, 44 in all.
        const QByteArray stream = encodeFrame(kFrame, ready) + encodeFrame(kPing, QByteArray("x\0y", 3)) +
                                  encodeFrame(kClose, "{}");
        FrameReader reader;
        QList<Frame> frames;
        const int step = chunk > 0 ? chunk : int(stream.size());
        // With a step of 5 the first 8-byte header is complete only after the second append, and
        // the ninth append brings the last 4 bytes. Frames are drained after each append, so
        // next() is also asked while a frame is incomplete.
        for (qsizetype at = 0; at < stream.size(); at += step) {
            reader.append(stream.mid(at, step));
            while (std::optional<Frame> frame = reader.next()) frames << *frame;
        }
        QCOMPARE(frames.size(), 3);
        QCOMPARE(frames[0].opcode, qint32(kFrame));
        QCOMPARE(frames[0].payload, ready);
        QCOMPARE(frames[1].opcode, qint32(kPing));
        QCOMPARE(frames[1].payload, QByteArray("x\0y", 3));
        QCOMPARE(frames[2].opcode, qint32(kClose));
        QVERIFY(reader.error().isEmpty());
    }

    void payloadLimit_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("65,536 bytes") << 65536 << true;
        QTest::newRow("65,537 bytes") << 65537 << false;
    }
    void payloadLimit() {
        QFETCH(int, length);
        QFETCH(bool, accepted);
        FrameReader reader;
        // Refused on the header alone: the payload is never waited for.
        reader.append(header(kFrame, quint32(length)));
        if (!accepted) {
            QVERIFY(!reader.next());
            QCOMPARE(reader.error(), QStringLiteral("Frame payload too large"));
            // The error is lasting: even when the announced bytes do arrive, the reader gives out
            // no frame.
            reader.append(QByteArray(length, 'a'));
            QVERIFY(!reader.next());
            return;
        }
        // One byte short of the announced 65,536, so nothing may come out yet; the single byte
        // after it completes the frame.
        reader.append(QByteArray(length - 1, 'a'));
        QVERIFY(!reader.next());
        reader.append("b");
        const std::optional<Frame> frame = reader.next();
        QVERIFY(frame);
        QCOMPARE(frame->payload.size(), length);
        QVERIFY(reader.error().isEmpty());
    }

    void noncesCountUpAcrossCommands() {
        // The counter is shared by the whole process, so the test takes a starting value and
        // checks only the steps from it. If first is 5, the three commands must carry 6, 7 and 8.
        const qint64 first = nextNonce().toLongLong();
        const QByteArray subscribe = subscribePayload(nextNonce(), QStringLiteral("ACTIVITY_JOIN"));
        const QByteArray activity = setActivityPayload(nextNonce(), 1, playingActivity());
        const QByteArray clear = setActivityPayload(nextNonce(), 1, std::nullopt);
        QList<qint64> nonces{first};
        // Nonces travel as JSON strings. A bare number would give an empty toString() here, then
        // 0, and fail the comparison.
        for (const QByteArray& payload : {subscribe, activity, clear})
            nonces << QJsonDocument::fromJson(payload).object().value("nonce").toString().toLongLong();
        QCOMPARE(nonces, (QList<qint64>{first, first + 1, first + 2, first + 3}));
    }

    // The texts are compared as bytes because a QJsonObject sorts its keys: once parsed, "nonce",
    // "cmd", "args" would look the same in any order.
    void commandsInTheirMemberOrder() {
        const QByteArray handshake = R"({"v":1,"client_id":"1198347265019283746"})";
        const QByteArray subscribe = R"({"nonce":"7","cmd":"SUBSCRIBE","evt":"ACTIVITY_SPECTATE"})";
        const QByteArray playing =
            R"({"nonce":"8","cmd":"SET_ACTIVITY","args":{"pid":4242,"activity":{"type":2,)"
            R"("state":"Artist","details":"Title","timestamps":{"start":1800000000,"end":1800000180},)"
            R"("assets":{"large_image":"https://i1.sndcdn.com/a-t500x500.jpg","small_image":"soundcloud",)"
            R"("small_text":"SoundCloud"},"buttons":[{"label":"Listen","url":"https://example.test"}]}}})";
        // A clear leaves "activity" out altogether instead of sending null or an empty object.
        const QByteArray clear = R"({"nonce":"9","cmd":"SET_ACTIVITY","args":{"pid":4242}})";
        QCOMPARE(handshakePayload(QStringLiteral("1198347265019283746")), handshake);
        QCOMPARE(subscribePayload(QStringLiteral("7"), QStringLiteral("ACTIVITY_SPECTATE")), subscribe);
        QCOMPARE(setActivityPayload(QStringLiteral("8"), 4242, playingActivity()), playing);
        QCOMPARE(setActivityPayload(QStringLiteral("9"), 4242, std::nullopt), clear);
    }

    // Members that are not set are left out; an image key wins over an address.
    void optionalActivityMembers() {
        Activity paused;
        paused.details = QStringLiteral("T");
        paused.state = QStringLiteral("A (Пауза)");
        paused.large = {QStringLiteral("hitmo"), QStringLiteral("https://x.test/c.jpg"), {}};
        // The delimiter j is needed because the text itself holds a closing parenthesis followed
        // by a quote, after "Пауза", which would end a plain raw string there. The Cyrillic
        // letters are expected as UTF-8, not as escapes.
        const QByteArray pausedText = R"({"nonce":"1","cmd":"SET_ACTIVITY","args":{"pid":1,"activity":{"type":2,)"
                                      R"j("state":"A (Пауза)","details":"T","assets":{"large_image":"hitmo"}}}})j";
        QCOMPARE(setActivityPayload(QStringLiteral("1"), 1, paused), pausedText);
        // Unlike the other members, "state" and "details" are written even when empty. A start
        // without an end still gives "timestamps".
        Activity bare;
        bare.startSeconds = 5;
        const QByteArray bareText = R"({"nonce":"2","cmd":"SET_ACTIVITY","args":{"pid":1,"activity":{"type":2,)"
                                    R"("state":"","details":"","timestamps":{"start":5}}}})";
        QCOMPARE(setActivityPayload(QStringLiteral("2"), 1, bare), bareText);
    }

    void incomingEvents_data() {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("kind");
        // What detail is compared with depends on the kind: the user name, the error message or
        // the join secret. For other kinds neither it nor code is checked.
        QTest::addColumn<QString>("detail");
        QTest::addColumn<int>("code");
        using K = Incoming::Kind;
        QTest::newRow("READY")
            << QByteArray(R"({"cmd":"DISPATCH","data":{"v":1,"user":{"id":"53908232506183680","username":"ann","discriminator":"0"}},"evt":"READY","nonce":null})")
            << int(K::ready) << "ann" << 0;
        // The outer object has no "evt"; the event and its user sit one level deeper, inside
        // "data".
        QTest::newRow("READY inside a dispatch")
            << QByteArray(R"({"cmd":"DISPATCH","data":{"evt":"READY","data":{"user":{"id":1,"username":"bob"}}}})")
            << int(K::ready) << "bob" << 0;
        QTest::newRow("ERROR answer")
            << QByteArray(R"({"cmd":"SET_ACTIVITY","data":{"code":4000,"message":"Invalid Client ID"},"evt":"ERROR","nonce":"3"})")
            << int(K::error) << "Invalid Client ID" << 4000;
        // Here the code stands at the top level and is still found, while the absent message is
        // replaced by a fixed text.
        QTest::newRow("ERROR without data") << QByteArray(R"({"evt":"ERROR","code":4006})") << int(K::error)
                                            << "Unknown error" << 4006;
        QTest::newRow("join") << QByteArray(R"({"cmd":"DISPATCH","evt":"ACTIVITY_JOIN","data":{"secret":"s1"}})")
                              << int(K::join) << "s1" << 0;
        QTest::newRow("command answer")
            << QByteArray(R"({"cmd":"SET_ACTIVITY","data":{"name":"Sorvane"},"evt":null,"nonce":"4"})") << int(K::other)
            << "" << 0;
    }
    void incomingEvents() {
        QFETCH(QByteArray, payload);
        QFETCH(int, kind);
        QFETCH(QString, detail);
        QFETCH(int, code);
        QString error;
        const std::optional<Incoming> incoming = parseIncoming(payload, &error);
        // Ends the test before incoming is dereferenced, and shows the parser's own message.
        QVERIFY2(incoming, qPrintable(error));
        QCOMPARE(int(incoming->kind), kind);
        if (incoming->kind == Incoming::Kind::ready) QCOMPARE(incoming->username, detail);
        if (incoming->kind == Incoming::Kind::error) {
            QCOMPARE(incoming->message, detail);
            QCOMPARE(incoming->code, code);
        }
        if (incoming->kind == Incoming::Kind::join) QCOMPARE(incoming->secret, detail);
    }

    void notJsonIsAParseFailure() {
        QString error;
        QVERIFY(!parseIncoming("{\"cmd\":", &error));
        QVERIFY(!error.isEmpty());
        // Valid JSON, but an array: the top level has to be an object.
        QVERIFY(!parseIncoming("[1]", &error));
    }

    // The command documentation's own payloads: its dispatches name the event "evnt", which is no event
    // here, and every member this client writes into SET_ACTIVITY is one the documentation names.
    void documentedCommands() {
        SORVANE_REQUIRE_REAL_FIXTURE("discord/discord-rpc_hard-mode.md");
        const QString doc = QString::fromUtf8(sorvane::test::readRealFixture("discord/discord-rpc_hard-mode.md"));
        QList<QJsonObject> blocks;
        // The lazy match stops at the nearest closing fence, so each block is captured by itself;
        // the option lets the dot run across line breaks.
        const QRegularExpression json(QStringLiteral("```json\\n(.*?)```"), QRegularExpression::DotMatchesEverythingOption);
        for (auto it = json.globalMatch(doc); it.hasNext();)
            blocks << QJsonDocument::fromJson(it.next().captured(1).toUtf8()).object();
        // Also guards the fixed index blocks[2] further down.
        QCOMPARE(blocks.size(), 4);
        for (const QJsonObject& block : blocks) {
            QString error;
            const std::optional<Incoming> incoming = parseIncoming(QJsonDocument(block).toJson(), &error);
            QVERIFY2(incoming, qPrintable(error));
            QCOMPARE(int(incoming->kind), int(Incoming::Kind::other));
        }
        // Their subscriptions carry the same three members as ours.
        const QJsonObject ours = QJsonDocument::fromJson(subscribePayload("1", "ACTIVITY_JOIN")).object();
        // keys() is sorted, so this compares the names and not their order.
        QCOMPARE(ours.keys(), blocks[2].keys());

        const QByteArray activity = setActivityPayload(QStringLiteral("1"), 1, playingActivity());
        for (const char* key : {"cmd", "args", "pid", "activity", "state", "details", "timestamps", "start", "end", "assets",
                                "large_image", "small_image", "small_text", "nonce"}) {
            // The quotes around the name keep it from matching inside a longer word.
            QVERIFY2(activity.contains(QByteArray("\"") + key + "\""), key);
            QVERIFY2(doc.contains(QStringLiteral("\"%1\"").arg(QLatin1String(key))), key);
        }
    }

    void socketPlaces() {
        // Starts out empty, so the variables of the machine running the test play no part.
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QStringLiteral("/run/user/1000/"));
        environment.insert(QStringLiteral("TMP"), QStringLiteral("/var/tmp"));
        // The same folder as XDG_RUNTIME_DIR once the trailing slash is dropped, so it must not be
        // listed twice.
        environment.insert(QStringLiteral("TEMP"), QStringLiteral("/run/user/1000"));
        const QStringList paths = IpcConnection::standardSocketPaths(environment);
        // Three folders (the runtime folder, /var/tmp and /tmp, which comes in without a
        // variable), three places in each, ten digits in each place. The digit changes fastest and
        // the folder slowest: /var/tmp starts at index 30, and the last path is at 2 * 30 + 2 * 10
        // + 9 = 89.
        QCOMPARE(paths.size(), 3 * 3 * 10);
        QCOMPARE(paths.first(), QStringLiteral("/run/user/1000/discord-ipc-0"));
        QCOMPARE(paths[9], QStringLiteral("/run/user/1000/discord-ipc-9"));
        QCOMPARE(paths[10], QStringLiteral("/run/user/1000/app/com.discordapp.Discord/discord-ipc-0"));
        QCOMPARE(paths[20], QStringLiteral("/run/user/1000/snap.discord/discord-ipc-0"));
        QCOMPARE(paths[30], QStringLiteral("/var/tmp/discord-ipc-0"));
        QCOMPARE(paths.last(), QStringLiteral("/tmp/snap.discord/discord-ipc-9"));
    }
};

// Runs on a QCoreApplication, so no display is needed. The .moc include below it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestDiscordFrames)
#include "tst_discord_frames.moc"
