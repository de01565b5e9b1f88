/*
 * Builds, encrypts and reads chat message payloads, and creates and stores identity key pairs. On
 * the way out, textPlaintext() or invitePlaintext() gives the JSON that seal() encrypts and
 * envelopeJson() wraps; on the way in, readPayload() recognises plain forms first and otherwise
 * decrypts through open(). Both directions need the same key, which deriveConversationKey()
 * computes again from the conversation id. Failures come back as an empty array or nullopt, and
 * the length checks in seal() and open() also stop an empty key or nonce from going further. No
 * state is kept between calls.
 */
#include "core/social/chat_envelope.h"

#include "core/account/ordered_json.h"
#include "core/social/social_profile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <memory>

namespace sorvane::social {

namespace {

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// A member set to JSON null counts as missing, but an empty string counts as present.
bool present(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    return !value.isUndefined() && !value.isNull();
}

// Takes the first present key in the given order, so the order is a priority. With "roomCode" null
// and "code" set to "AB12" the result is "AB12"; an empty "roomCode" would win over it. Without a
// match the result is a null string.
QString firstText(const QJsonObject& object, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        if (present(object, key)) return valueText(object.value(QLatin1String(key)));
    }
    return QString();
}

QJsonObject textMessage(const QString& text) {
    return {{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), text}};
}

// Gives nullopt for each way an envelope can be unreadable: a missing or non-string part, bad
// base64, a failed tag check, or a plaintext that is not a JSON object. The caller then falls back
// to plain content.
std::optional<QJsonObject> decryptEnvelope(const QJsonObject& payload, const std::function<QByteArray()>& key) {
    const QJsonValue nonce = payload.value(QLatin1String("nonce"));
    const QJsonValue ciphertext = payload.value(QLatin1String("ciphertext"));
    const QJsonValue mac = payload.value(QLatin1String("mac"));
    if (!nonce.isString() || !ciphertext.isString() || !mac.isString()) return std::nullopt;
    SealedMessage sealed;
    const auto n = decodeBase64Url(nonce.toString());
    const auto c = decodeBase64Url(ciphertext.toString());
    const auto t = decodeBase64Url(mac.toString());
    if (!n || !c || !t) return std::nullopt;
    sealed.nonce = *n;
    sealed.ciphertext = *c;
    sealed.tag = *t;
    // The key is asked for only here, once the three parts have decoded, so payloads that are not
    // envelopes cost no derivation.
    const std::optional<QByteArray> plain = open(key(), sealed);
    if (!plain) return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*plain, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    return document.object();
}

}  // namespace

// The same id and context give the same 32 bytes each time, so the key can be derived when needed
// instead of being stored. An empty result means OpenSSL failed.
QByteArray deriveConversationKey(const QString& conversationId, const QByteArray& context) {
    // The parameter constructors below take non-const pointers, hence the local copies. The
    // parameters only point into these buffers, so the buffers must stay alive and unresized until
    // the derivation has run.
    QByteArray ikm = conversationId.toUtf8();
    QByteArray info = context;
    QByteArray out(kKeyBytes, '\0');
    EVP_KDF* kdf = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
    if (!kdf) return {};
    EVP_KDF_CTX* ctx = EVP_KDF_CTX_new(kdf);
    // The context holds its own reference to the algorithm, so this one can be released at once,
    // also when creating the context failed.
    EVP_KDF_free(kdf);
    if (!ctx) return {};
    char digest[] = "SHA256";
    // OpenSSL refuses an empty key buffer pointer; a one-byte buffer with length 0 is the empty input.
    if (ikm.isEmpty()) ikm.reserve(1);
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string("digest", digest, 0),
        OSSL_PARAM_construct_octet_string("key", ikm.data(), size_t(ikm.size())),
        OSSL_PARAM_construct_octet_string("info", info.data(), size_t(info.size())),
        OSSL_PARAM_construct_end(),
    };
    const bool ok = EVP_KDF_derive(ctx, reinterpret_cast<unsigned char*>(out.data()), size_t(out.size()), params) == 1;
    EVP_KDF_CTX_free(ctx);
    return ok ? out : QByteArray();
}

QByteArray secureRandom(int count) {
    QByteArray bytes(count, '\0');
    // A partly filled or zeroed buffer is never returned: on failure the result is empty, which
    // seal() rejects as a nonce by its length.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), count) != 1) return {};
    return bytes;
}

// The nonce comes from the caller and is not checked for reuse. GCM needs a different one for each
// message under the same key, and a conversation's key stays the same, so draw a new nonce for
// each call.
std::optional<SealedMessage> seal(const QByteArray& key, const QByteArray& plaintext, const QByteArray& nonce) {
    if (key.size() != kKeyBytes || nonce.size() != kNonceBytes) return std::nullopt;
    // The unique_ptr frees the context on each of the early returns below.
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx) return std::nullopt;
    const auto* k = reinterpret_cast<const unsigned char*>(key.constData());
    const auto* iv = reinterpret_cast<const unsigned char*>(nonce.constData());
    // Initialisation takes two steps: the cipher is chosen first, without key or nonce, so that
    // the nonce length can be set before the nonce itself is read.
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1) return std::nullopt;
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1) return std::nullopt;
    if (EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, k, iv) != 1) return std::nullopt;
    SealedMessage sealed;
    sealed.nonce = nonce;
    // GCM adds no padding, so the ciphertext is exactly as long as the plaintext; the tag is kept
    // apart.
    sealed.ciphertext.resize(plaintext.size());
    int written = 0;
    // An empty plaintext skips the update but still gets a tag, so it can be sealed and opened
    // like other texts.
    if (!plaintext.isEmpty() &&
        EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(sealed.ciphertext.data()), &written,
                          reinterpret_cast<const unsigned char*>(plaintext.constData()), int(plaintext.size())) != 1)
        return std::nullopt;
    int tail = 0;
    if (EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(sealed.ciphertext.data()) + written, &tail) != 1)
        return std::nullopt;
    // The tag exists only after the final step, so it cannot be fetched earlier.
    sealed.tag.resize(kTagBytes);
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, sealed.tag.data()) != 1) return std::nullopt;
    return sealed;
}

std::optional<QByteArray> open(const QByteArray& key, const SealedMessage& sealed) {
    // The tag length matters beyond validation: kTagBytes bytes are read from its buffer further
    // down, and a shorter one would be read past its end.
    if (key.size() != kKeyBytes || sealed.nonce.size() != kNonceBytes || sealed.tag.size() != kTagBytes)
        return std::nullopt;
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx) return std::nullopt;
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1) return std::nullopt;
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1) return std::nullopt;
    if (EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                           reinterpret_cast<const unsigned char*>(sealed.nonce.constData())) != 1)
        return std::nullopt;
    // This buffer is filled before the tag has been checked, so its contents must not leave the
    // function until the final step succeeds.
    QByteArray plain(sealed.ciphertext.size(), '\0');
    int written = 0;
    if (!sealed.ciphertext.isEmpty() &&
        EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &written,
                          reinterpret_cast<const unsigned char*>(sealed.ciphertext.constData()),
                          int(sealed.ciphertext.size())) != 1)
        return std::nullopt;
    // OpenSSL takes the expected tag through a non-const pointer, hence the copy. It has to be set
    // before the final step, which compares it.
    QByteArray tag = sealed.tag;
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) != 1) return std::nullopt;
    int tail = 0;
    // This is where the tag is verified. A changed nonce, ciphertext or tag, or a wrong key, fails
    // here and the decrypted bytes are dropped.
    if (EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + written, &tail) != 1)
        return std::nullopt;
    return plain;
}

QString base64Url(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

std::optional<QByteArray> decodeBase64Url(const QString& text) {
    QByteArray ascii = text.toLatin1();
    // toLatin1() replaces characters it cannot represent, so converting back and comparing catches
    // text that would otherwise be altered silently.
    if (QString::fromLatin1(ascii) != text) return std::nullopt;
    while (ascii.size() % 4 != 0) ascii.append('=');
    // Without the abort flag Qt skips invalid characters and returns a shortened result. A 16-byte
    // tag arrives as 22 characters and gets two "=" above; text that already has its padding is
    // left as it is.
    auto decoded = QByteArray::fromBase64Encoding(ascii, QByteArray::Base64UrlEncoding |
                                                             QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    return decoded.decoded;
}

QByteArray envelopeJson(const SealedMessage& sealed) {
    // These names have to match the ones decryptEnvelope() reads; the tag travels as "mac".
    return account::orderedJson({{QStringLiteral("v"), kEnvelopeVersion},
                                 {QStringLiteral("nonce"), base64Url(sealed.nonce)},
                                 {QStringLiteral("ciphertext"), base64Url(sealed.ciphertext)},
                                 {QStringLiteral("mac"), base64Url(sealed.tag)}});
}

// The order of the tests decides the result: a typed payload with text, then an invitation, then
// an envelope, then plain content. The result is an object in each case, so a payload that cannot
// be read still gives a message to show.
QJsonObject readPayload(const QJsonObject& payload, const std::function<QByteArray()>& key) {
    const QJsonValue typeValue = payload.value(QLatin1String("type"));
    const bool hasText = present(payload, "text");
    const bool hasType = !typeValue.isUndefined() && !typeValue.isNull();
    // Such a payload is returned untouched, whatever its type. The type "error" is left out so
    // that its text is shown as an ordinary message by the last line.
    if (hasType && valueText(typeValue) != QLatin1String("error") && hasText) return payload;

    const QString type = hasType ? valueText(typeValue) : QString();
    if (type == QLatin1String("jamInvite") || type == QLatin1String("jam_invite") || type == QLatin1String("jam")) {
        // Starting from a copy keeps the other members, such as a password, while the three
        // spellings of the type and the alternative room names are brought to one form. A missing
        // code or name becomes empty text.
        QJsonObject invite = payload;
        invite.insert(QStringLiteral("type"), QStringLiteral("jamInvite"));
        invite.insert(QStringLiteral("roomCode"), firstText(payload, {"roomCode", "room_code", "code"}));
        invite.insert(QStringLiteral("roomName"), firstText(payload, {"roomName", "room_name", "name"}));
        return invite;
    }
    if (!hasText) {
        // The decrypted object is returned as it is, without going through the invitation step
        // above.
        if (auto opened = decryptEnvelope(payload, key)) return *opened;
        if (present(payload, "content")) return textMessage(valueText(payload.value(QLatin1String("content"))));
        return textMessage(QStringLiteral("Сообщение"));
    }
    // Reached with text but no type, or with the type "error": {"type": "error", "text": "x"}
    // becomes {"type": "text", "text": "x"}.
    return textMessage(valueText(payload.value(QLatin1String("text"))));
}

QByteArray textPlaintext(const QString& text) {
    return account::orderedJson({{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), text}});
}

QByteArray invitePlaintext(const QString& roomCode, const QString& roomName, const std::optional<QString>& password) {
    account::OrderedMembers members{{QStringLiteral("type"), QStringLiteral("jamInvite")},
                                    {QStringLiteral("roomCode"), roomCode},
                                    {QStringLiteral("roomName"), roomName}};
    // An empty password is treated like none, so the member is left out rather than sent empty.
    if (password && !password->isEmpty()) members.append({QStringLiteral("password"), *password});
    return account::orderedJson(members);
}

std::optional<IdentityKeyPair> generateIdentityKeyPair() {
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "X25519");
    if (!key) return std::nullopt;
    IdentityKeyPair pair;
    pair.privateKey.resize(32);
    pair.publicKey.resize(32);
    // On input these hold the buffer sizes, on output the bytes written; both are compared with 32
    // before the pair is accepted.
    size_t privateLength = 32;
    size_t publicLength = 32;
    const bool ok =
        EVP_PKEY_get_raw_private_key(key, reinterpret_cast<unsigned char*>(pair.privateKey.data()), &privateLength) == 1 &&
        EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char*>(pair.publicKey.data()), &publicLength) == 1 &&
        privateLength == 32 && publicLength == 32;
    // Released before the result is tested, so the failure path does not leak the key.
    EVP_PKEY_free(key);
    if (!ok) return std::nullopt;
    return pair;
}

QString identityKeyPairJson(const IdentityKeyPair& pair) {
    // Each 32-byte half becomes 43 characters of unpadded base64, which readIdentityKeyPair()
    // turns back into bytes.
    return QString::fromUtf8(account::orderedJson({{QStringLiteral("private"), base64Url(pair.privateKey)},
                                                   {QStringLiteral("public"), base64Url(pair.publicKey)}}));
}

std::optional<IdentityKeyPair> readIdentityKeyPair(const QString& text) {
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    // Text that fails to parse gives a null document, so this one test covers broken JSON, arrays
    // and empty input.
    if (!document.isObject()) return std::nullopt;
    const QJsonValue privateValue = document.object().value(QLatin1String("private"));
    const QJsonValue publicValue = document.object().value(QLatin1String("public"));
    if (!privateValue.isString() || !publicValue.isString()) return std::nullopt;
    const auto privateKey = decodeBase64Url(privateValue.toString());
    const auto publicKey = decodeBase64Url(publicValue.toString());
    // The decode results are tested before their sizes, since reading the size of an empty
    // optional is undefined.
    if (!privateKey || !publicKey || privateKey->size() != 32 || publicKey->size() != 32) return std::nullopt;
    return IdentityKeyPair{*privateKey, *publicKey};
}

}  // namespace sorvane::social
