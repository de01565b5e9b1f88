// The chat's message envelope: key derivation and AES-256-GCM against vectors made with the OpenSSL
// command line, the envelope's own shape, and how payloads of every peer form are read.
#include "core/social/chat_envelope.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace sorvane::social;

namespace {

// Malformed text parses to a null document, whose object() is empty, so a typing slip in a literal
// shows up as a comparison with {} and not as a parse error.
QJsonObject parse(const QByteArray& text) { return QJsonDocument::fromJson(text).object(); }

// QJsonObject hands out its keys sorted, so the written order has to come from the raw bytes: each
// key is paired with the position of its first `"key":` and the pairs are sorted by position. This
// relies on compact output with no blank before the colon; a key that is not found gets -1 and
// would sort to the front.
QStringList memberOrder(const QByteArray& body) {
    QStringList order;
    const QJsonObject object = parse(body);
    QList<QPair<qsizetype, QString>> at;
    for (const QString& key : object.keys()) at.append({body.indexOf("\"" + key.toUtf8() + "\":"), key});
    std::sort(at.begin(), at.end());
    for (const auto& [pos, key] : at) order << key;
    return order;
}

// Made independently:
//   openssl kdf -keylen 32 -kdfopt digest:SHA256 -kdfopt key:conv-42 -kdfopt info:sorvane-chat-envelope HKDF
//   printf '%s' '{"type":"text","text":"hello"}' | openssl enc -aes-256-ctr -K <key> -iv <nonce>00000002
// and the tag from GHASH over the ciphertext with H = AES-ECB(key, 0^128), XORed with AES-ECB(key, nonce||1)
// (both blocks from `openssl enc -aes-256-ecb -nopad`).
const QByteArray kKey42 = QByteArray::fromHex("fde603ee05f4b4c33dd9bf32c101e4842a5679f0aa6d176f0519977f0cf5f444");
// Twelve bytes, the nonce length for which GCM appends a 32-bit counter directly. It is fixed here
// so that the ciphertext can be compared byte for byte.
const QByteArray kNonce = QByteArray::fromHex("000102030405060708090a0b");
// The vectors cover these exact 30 bytes. Another member order or an added blank is the same JSON
// but gives a different ciphertext and tag.
const QByteArray kHelloPlain = R"({"type":"text","text":"hello"})";
// GCM adds no padding, so this is 30 bytes long like the plaintext.
const QByteArray kHelloCipher = QByteArray::fromHex("50d0d1cb67732b8b23a338fa616ae8c42400c3a9528e724205b046fb1a39");
const QByteArray kHelloTag = QByteArray::fromHex("dc9af62d1e1325c5e77c878fb478b186");

QByteArray keyFor(const QString& id) { return deriveConversationKey(id); }

}  // namespace

// Derivation and sealing are first pinned to the vectors above, and the reading tests then use the
// same key, nonce and ciphertext as input. A slot ending in _data fills the rows for the slot of
// the same name. Nothing is kept in members, so the tests do not depend on their order.
class ChatEnvelopeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The first two ids differ in one character and must give unrelated keys. The Cyrillic id
    // fixes the encoding of the id as UTF-8, since another encoding of the same text would feed
    // other bytes into the derivation.
    void keyDerivationMatchesOpenSsl_data() {
        QTest::addColumn<QString>("conversationId");
        QTest::addColumn<QByteArray>("key");
        QTest::newRow("ascii id") << "conv-42" << kKey42;
        QTest::newRow("neighbouring id") << "conv-43"
                                         << QByteArray::fromHex("a83f5adb3c995f9fc5de8ca9c85ed9d471a0f422431e94309a0df3722c19866e");
        QTest::newRow("utf-8 id") << QStringLiteral("Беседа-1")
                                  << QByteArray::fromHex("92e268ba6713d877a5ba341ae63aab4e9e314f6542bc11fa6cc004f46e81a7c9");
    }
    void keyDerivationMatchesOpenSsl() {
        QFETCH(QString, conversationId);
        QFETCH(QByteArray, key);
        QCOMPARE(keyFor(conversationId), key);
        // The length of `sorvane-chat-envelope`, the info string of the command above: 7 + 1 + 4 +
        // 1 + 8 = 21. The context is part of the derivation, so changing it changes every
        // conversation's key.
        QCOMPARE(QByteArray(kChatKeyContext).size(), 21);
    }

    void sealMatchesOpenSsl() {
        // The nonce is passed in by the caller, which is what makes a fixed vector possible here
        // and a random nonce possible in envelopeKeepsPlaintextInside.
        const auto sealed = seal(kKey42, kHelloPlain, kNonce);
        QVERIFY(sealed);
        QCOMPARE(sealed->ciphertext, kHelloCipher);
        QCOMPARE(sealed->tag, kHelloTag);
        QCOMPARE(open(kKey42, *sealed), kHelloPlain);
    }

    // What a peer stores: the envelope with the plain members beside the ciphertext, and one without.
    void readsPeerEnvelopes() {
        // The vectors in the form they take inside an envelope: 12, 30 and 16 bytes become 16, 40
        // and 22 characters, without padding.
        const QString n = base64Url(kNonce), c = base64Url(kHelloCipher), t = base64Url(kHelloTag);
        int keyAsked = 0;
        // readPayload takes a function that yields the key, not the key itself. Counting the calls
        // shows whether a payload was read without deriving one.
        const auto key = [&] { ++keyAsked; return kKey42; };

        const QJsonObject withPlain{{"v", 2}, {"type", "text"}, {"text", "hello"}, {"nonce", n}, {"ciphertext", c}, {"mac", t}};
        // Readable members win over the ciphertext: the object comes back unchanged, sealed
        // members included, and the key is not asked for.
        QCOMPARE(readPayload(withPlain, key), withPlain);
        QCOMPARE(keyAsked, 0);

        const QJsonObject sealedOnly{{"v", 2}, {"nonce", n}, {"ciphertext", c}, {"mac", t}};
        // With nothing readable the key is asked for once, and the result is the decrypted object
        // alone, without v, nonce or mac.
        QCOMPARE(readPayload(sealedOnly, key), parse(kHelloPlain));
        QCOMPARE(keyAsked, 1);

        // Another conversation's key, a changed tag, or a broken member: the placeholder text.
        const QJsonObject placeholder{{"type", "text"}, {"text", QStringLiteral("Сообщение")}};
        // A wrong key fails the tag check, so the reader gets the placeholder and no garbled text.
        QCOMPARE(readPayload(sealedOnly, [] { return keyFor(QStringLiteral("conv-43")); }), placeholder);
        QJsonObject tampered = sealedOnly;
        // Sixteen zero bytes have the length of a real tag, so it is the value that is refused
        // here and not the size.
        tampered["mac"] = base64Url(QByteArray(16, '\0'));
        QCOMPARE(readPayload(tampered, key), placeholder);
        tampered = sealedOnly;
        tampered["nonce"] = QStringLiteral("***");
        QCOMPARE(readPayload(tampered, key), placeholder);
        tampered = sealedOnly;
        tampered["ciphertext"] = 5;
        // The number makes the ciphertext unusable, and the readable `content` is then taken as
        // the text. The placeholder is left for payloads that offer neither.
        tampered["content"] = QStringLiteral("fallback");
        QCOMPARE(readPayload(tampered, key), (QJsonObject{{"type", "text"}, {"text", "fallback"}}));
    }

    // Each row pairs a payload with the content read from it. Unknown extra members such as x
    // stay, the type `error` turns into text, and a number given as content becomes its text, 5 to
    // "5".
    void readsPlainForms_data() {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("text with type") << QByteArray(R"({"type":"text","text":"hi","x":1})")
                                        << QByteArray(R"({"type":"text","text":"hi","x":1})");
        QTest::newRow("type error") << QByteArray(R"({"type":"error","text":"x"})") << QByteArray(R"({"type":"text","text":"x"})");
        QTest::newRow("text without type") << QByteArray(R"({"text":"plain"})") << QByteArray(R"({"type":"text","text":"plain"})");
        QTest::newRow("number content") << QByteArray(R"({"content":5})") << QByteArray(R"({"type":"text","text":"5"})");
        QTest::newRow("nothing") << QByteArray(R"({"v":2})") << QByteArray(R"({"type":"text","text":"Сообщение"})");
        QTest::newRow("jam_invite with code") << QByteArray(R"({"type":"jam_invite","code":"AB12"})")
                                              << QByteArray(R"({"type":"jamInvite","code":"AB12","roomCode":"AB12","roomName":""})");
        // The jam forms are normalised by addition: the type becomes jamInvite, and roomCode and
        // roomName are added beside the original members. The added code is text, "7", while
        // room_code keeps the number 7. In the row above, the missing name becomes an empty
        // string.
        QTest::newRow("jam with snake keys") << QByteArray(R"({"type":"jam","room_code":7,"room_name":"Night","password":"p"})")
                                             << QByteArray(R"({"type":"jamInvite","room_code":7,"room_name":"Night","password":"p","roomCode":"7","roomName":"Night"})");
        QTest::newRow("jamInvite in the clear") << QByteArray(R"({"type":"jamInvite","roomCode":"Q","roomName":"R"})")
                                                << QByteArray(R"({"type":"jamInvite","roomCode":"Q","roomName":"R"})");
    }
    void readsPlainForms() {
        QFETCH(QByteArray, payload);
        QFETCH(QByteArray, content);
        QCOMPARE(readPayload(parse(payload), [] { return kKey42; }), parse(content));
    }

    // The envelope carries only the sealed message, and peers get it back through the ciphertext.
    void envelopeKeepsPlaintextInside_data() {
        QTest::addColumn<QByteArray>("plaintext");
        QTest::addColumn<QString>("secret");
        QTest::newRow("text") << textPlaintext(QStringLiteral("hello")) << "hello";
        QTest::newRow("invite with password") << invitePlaintext("ROOM1", "Вечер", QStringLiteral("hunter2")) << "hunter2";
    }
    void envelopeKeepsPlaintextInside() {
        QFETCH(QByteArray, plaintext);
        QFETCH(QString, secret);
        // A fresh random nonce makes the ciphertext differ from run to run, so what follows checks
        // the shape and the way back instead of fixed bytes.
        const auto sealed = seal(kKey42, plaintext, secureRandom(kNonceBytes));
        QVERIFY(sealed);
        const QByteArray envelope = envelopeJson(*sealed);
        QCOMPARE(memberOrder(envelope), (QStringList{"v", "nonce", "ciphertext", "mac"}));
        const QJsonObject object = parse(envelope);
        QCOMPARE(object.value("v").toInt(), 2);
        // Base64 without padding: 12 bytes give exactly 16 characters, and the 16-byte tag gives
        // 22, where padded text would have 24.
        QCOMPARE(object.value("nonce").toString().size(), 16);
        QCOMPARE(object.value("mac").toString().size(), 22);
        QVERIFY(!envelope.contains(secret.toUtf8()));
        QCOMPARE(readPayload(object, [] { return kKey42; }), parse(plaintext));
    }

    void inviteWithoutPasswordHasNone() {
        QCOMPARE(invitePlaintext("R", "N", std::nullopt), QByteArray(R"({"type":"jamInvite","roomCode":"R","roomName":"N"})"));
        // A null string counts as no password, so the member is left out instead of being written
        // empty.
        QCOMPARE(invitePlaintext("R", "N", QString()), invitePlaintext("R", "N", std::nullopt));
        QCOMPARE(memberOrder(invitePlaintext("R", "N", QStringLiteral("p"))),
                 (QStringList{"type", "roomCode", "roomName", "password"}));
    }

    // The valid rows cover the three possible remainders. `_w` is 63 and 48, bits 111111 110000,
    // which is 0xff and four spare bits. The byte lengths are given explicitly because the last
    // valid row starts with a zero byte.
    void base64UrlPadding_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("two padding") << "_w" << true << QByteArray("\xff", 1);
        QTest::newRow("one padding") << "-_8" << true << QByteArray("\xfb\xff", 2);
        QTest::newRow("none") << "AAEC" << true << QByteArray("\x00\x01\x02", 3);
        QTest::newRow("standard alphabet") << "+/8" << false << QByteArray();
        QTest::newRow("stray character") << "AA*C" << false << QByteArray();
    }
    void base64UrlPadding() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QByteArray, bytes);
        const auto decoded = decodeBase64Url(text);
        QCOMPARE(decoded.has_value(), valid);
        // The value may be dereferenced only when decoding succeeded. Encoding it again must give
        // the same text, which also shows that the encoder writes no padding.
        if (valid) {
            QCOMPARE(*decoded, bytes);
            QCOMPARE(base64Url(bytes), text);
        }
    }

    void identityKeyStoredForm() {
        const auto pair = generateIdentityKeyPair();
        QVERIFY(pair);
        QCOMPARE(pair->publicKey.size(), 32);
        QVERIFY(pair->privateKey != pair->publicKey);
        const QString text = identityKeyPairJson(*pair);
        // A 32-byte key ends in one padding character in ordinary base64, so an `=` here would
        // mean that the stored form had changed.
        QVERIFY(!text.contains(QLatin1Char('=')));
        const auto back = readIdentityKeyPair(text);
        QVERIFY(back);
        QCOMPARE(back->privateKey, pair->privateKey);
        QCOMPARE(back->publicKey, pair->publicKey);
        QVERIFY(!readIdentityKeyPair(QStringLiteral("not json")));
        // Well-formed JSON is not enough: "AA" decodes to a single byte, and a key has 32.
        QVERIFY(!readIdentityKeyPair(QStringLiteral(R"({"private":"AA","public":"AA"})")));
    }
};

QTEST_GUILESS_MAIN(ChatEnvelopeTest)
#include "tst_chat_envelope.moc"
