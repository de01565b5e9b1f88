#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

// The chat's message envelope as every client of the product's web service writes and reads it.
//
// Honest scope: the conversation key comes from the conversation id and a context text that every
// client shares, so anyone who knows the id (the server included) can derive it. The envelope hides a
// message from a passive reader of the stored payloads that does not know the scheme; it is not
// end-to-end encryption, and the views do not call it that.
namespace sorvane::social {

// Shared by every client: changing it splits this client from its peers.
inline constexpr const char kChatKeyContext[] = "sorvane-chat-envelope";

inline constexpr int kKeyBytes = 32;
inline constexpr int kNonceBytes = 12;
inline constexpr int kTagBytes = 16;
inline constexpr int kEnvelopeVersion = 2;

// HKDF-SHA256: the conversation id's UTF-8 bytes as input key material, no salt, the context as info.
QByteArray deriveConversationKey(const QString& conversationId, const QByteArray& context = kChatKeyContext);

// Bytes from the system's secure random source; empty when it fails.
QByteArray secureRandom(int count);

struct SealedMessage {
    QByteArray nonce;
    QByteArray ciphertext;
    QByteArray tag;
};

// AES-256-GCM without associated data. None when the key or nonce has the wrong length or the cipher
// fails.
std::optional<SealedMessage> seal(const QByteArray& key, const QByteArray& plaintext, const QByteArray& nonce);
// None when the tag does not verify.
std::optional<QByteArray> open(const QByteArray& key, const SealedMessage& sealed);

// RFC 4648 URL-safe alphabet without "=" padding; decoding restores the padding and rejects any other
// character.
QString base64Url(const QByteArray& bytes);
std::optional<QByteArray> decodeBase64Url(const QString& text);

// The envelope's JSON text: "v", "nonce", "ciphertext", "mac", in this order. The plaintext's own
// members are not copied beside them: peers read such an envelope through its ciphertext.
QByteArray envelopeJson(const SealedMessage& sealed);

// What a message payload shows: a text message {"type": "text", "text"} or an invitation
// {"type": "jamInvite", "roomCode", "roomName", "password"?}. Plain forms that older or other clients
// send are read as well; an envelope that cannot be opened shows its plain "content" or "Сообщение".
// `key` is asked for the conversation key only when the payload has to be decrypted.
QJsonObject readPayload(const QJsonObject& payload, const std::function<QByteArray()>& key);

// The plaintext of a text message and of an invitation (a password only when one is given).
QByteArray textPlaintext(const QString& text);
QByteArray invitePlaintext(const QString& roomCode, const QString& roomName, const std::optional<QString>& password);

// An X25519 identity key pair (RFC 7748).
struct IdentityKeyPair {
    QByteArray privateKey;  // 32 bytes
    QByteArray publicKey;   // 32 bytes
};
std::optional<IdentityKeyPair> generateIdentityKeyPair();
// The stored form: {"private": b64url, "public": b64url}. Reading fails on anything else, or when the
// halves do not have 32 bytes.
QString identityKeyPairJson(const IdentityKeyPair& pair);
std::optional<IdentityKeyPair> readIdentityKeyPair(const QString& text);

}  // namespace sorvane::social
