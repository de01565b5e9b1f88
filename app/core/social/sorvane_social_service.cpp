/*
 * Talks to the social server for the signed-in account and caches its friends, requests,
 * conversations and own profile, announcing updates with changed(). Calls under /social go through
 * request(), which adds the token and sorts the outcome into an object, a network failure or an
 * error text. initialize() registers the chat key, loads the profile, refreshes the lists and then
 * starts the polling timer. Outgoing messages pass through encrypt() and received ones through
 * decryptMessage(), both using conversationKey(). Coroutines that use members after a co_await
 * hold a QPointer to the service and test it first.
 */
#include "core/social/sorvane_social_service.h"

#include "core/account/sorvane_account_service.h"
#include "core/service_http/service_http.h"
#include "core/platform/multipart_upload.h"
#include "core/platform/outside_number.h"
#include "core/platform/secret_store.h"
#include "core/platform/service_instance.h"
#include "core/platform/settings_store.h"
#include "core/server_api/sorvane_api_config.h"
#include "core/social/chat_envelope.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

#include <chrono>
#include <memory>

namespace sorvane {

namespace {

const QString kLog = QStringLiteral("[SorvaneSocial] ");

// Keeps the order and drops entries that are not objects. A missing or non-array member gives an
// empty list, so a successful reply without "friends" empties the cached friends instead of
// counting as an error.
QList<QJsonObject> maps(const QJsonValue& value) {
    QList<QJsonObject> out;
    if (!value.isArray()) return out;
    for (const QJsonValue& item : value.toArray()) {
        if (item.isObject()) out.append(item.toObject());
    }
    return out;
}

QVariantList values(const QList<QJsonObject>& list) {
    QVariantList out;
    out.reserve(list.size());
    for (const QJsonObject& item : list) out.append(item.toVariantMap());
    return out;
}

// Ids arrive as texts or numbers; they are compared as text.
QString idText(const QJsonValue& value) {
    if (value.isString()) return value.toString();
    if (value.isDouble()) return numberIdText(value.toDouble());
    return QString();
}

// Cuts the prefix of 11 characters, so "Bad state: closed" is shown as "closed". Text that has it
// anywhere but at the start is left alone.
QString stripBadState(QString text) {
    if (text.startsWith(QLatin1String("Bad state: "))) text.remove(0, 11);
    return text;
}

}  // namespace

SorvaneSocialService& SorvaneSocialService::instance() {
    return ServiceInstance<SorvaneSocialService>::get([] { return new SorvaneSocialService; });
}

void SorvaneSocialService::resetInstance() { ServiceInstance<SorvaneSocialService>::reset(); }

SorvaneSocialService::SorvaneSocialService() : m_client(HttpClientFactory::create(this)) {
    m_refreshTimer.setInterval(kRefreshIntervalMs);
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] { refresh(true); });
    // One account's friends and chats are never shown to the next one signed in on this computer.
    connect(&SorvaneAccountService::instance(), &SorvaneAccountService::changed, this, [this] {
        // The account's signal is also handled while a token exists, so the missing token is what
        // marks a sign-out. When nothing is cached there is nothing to clear, and listeners are
        // spared an empty changed().
        if (SorvaneAccountService::instance().token() || (m_friends.isEmpty() && m_requests.isEmpty() &&
                                                          m_conversations.isEmpty() && !m_myProfile))
            return;
        m_friends.clear();
        m_requests.clear();
        m_conversations.clear();
        m_myProfile.reset();
        m_error.reset();
        Q_EMIT changed();
    });
}

QVariantList SorvaneSocialService::friendValues() const { return values(m_friends); }
QVariantList SorvaneSocialService::requestValues() const { return values(m_requests); }
QVariantList SorvaneSocialService::conversationValues() const { return values(m_conversations); }

std::optional<QString> SorvaneSocialService::token() const { return SorvaneAccountService::instance().token(); }

// Emits nothing itself; callers follow it with changed() once the rest of their state is in place.
void SorvaneSocialService::setError(std::optional<QString> text) { m_error = std::move(text); }

void SorvaneSocialService::setRetryDelaysForTesting(int firstMs, int secondMs) {
    // The first delay follows attempt 1 and the second follows attempt 2 in
    // ensureIdentityKeyWithRetry().
    m_retryFirstMs = firstMs;
    m_retrySecondMs = secondMs;
}

// A finished call has one of three outcomes: object is set on success, network and error are set
// when no HTTP status arrived, and error alone is set for a refusal or an unreadable body. Callers
// test object first; the key retry uses network to tell a lost connection from an answer.
// Parameters are taken by value because the coroutine needs them after the caller's own variables
// may be gone.
QCoro::Task<SorvaneSocialService::Reply> SorvaneSocialService::request(QByteArray method, QString path,
                                                                       std::optional<QByteArray> body,
                                                                       QList<QPair<QString, QString>> query) {
    Reply reply;
    const QUrl url = servicehttp::joinUrl(SorvaneApiConfig::baseUrl() + QStringLiteral("/social"), path, query);
    HttpRequestOptions options;
    options.method = std::move(method);
    options.headers = {{"Accept", "application/json"}, {"Content-Type", "application/json"}};
    const std::optional<QString> bearer = token();
    if (bearer) {
        // Tested on the address as the client factory rewrites it, and before the header is added.
        // A call without a token carries no credentials and skips the test. This refusal leaves
        // network false, so the key registration does not retry it.
        if (!SorvaneAccountService::mayCarryCredentials(HttpClientFactory::rewrite(url))) {
            reply.error = QStringLiteral("credentials are not sent over plain http to ") + url.host();
            co_return reply;
        }
        options.headers.append({"Authorization", "Bearer " + bearer->toUtf8()});
    }
    if (body) options.body = *body;
    options.timeoutMs = m_requestTimeoutMs;
    QPointer<SorvaneSocialService> self(this);
    const HttpResponse response = co_await httpRequest(m_client, url, std::move(options));
    // The service can be destroyed while the request runs. The caller then receives a reply with
    // neither object nor error text, and has to test its own pointer before using members.
    if (!self) co_return reply;
    if (response.status == 0) {
        reply.network = true;
        reply.error = response.errorString.isEmpty() ? servicehttp::describeFailure(response) : response.errorString;
        co_return reply;
    }
    QString why;
    const std::optional<QJsonObject> object = parseJsonObject(response.body, &why);
    if (!object) {
        reply.error = why;
        co_return reply;
    }
    // Status and flag must agree. A 200 whose "success" is false, missing or not a boolean goes on
    // to the error text below, just as a 404 does; without a text in "error" the message names the
    // status.
    if (response.status >= 200 && response.status < 300 && object->value(QLatin1String("success")).toBool(false)) {
        reply.object = object;
        co_return reply;
    }
    const QJsonValue error = object->value(QLatin1String("error"));
    reply.error = error.isString() ? error.toString()
                                   : QStringLiteral("Ошибка Sorvane Social (%1)").arg(response.status);
    co_return reply;
}

QCoro::Task<> SorvaneSocialService::initialize() {
    if (!token()) co_return;
    // A call made during start-up does not begin a second run. It waits for the signal of the one
    // under way, so both callers return when that run is over.
    if (m_initializing) {
        co_await qCoro(this, &SorvaneSocialService::initializeFinished);
        co_return;
    }
    m_initializing = true;
    QPointer<SorvaneSocialService> self(this);
    co_await runInitialize();
    if (!self) co_return;
    // Cleared before the signal: a waiting caller resumed by it may call initialize() again, and
    // with the flag still set it would wait for a signal that has already gone out.
    m_initializing = false;
    Q_EMIT initializeFinished();
}

QCoro::Task<> SorvaneSocialService::runInitialize() {
    QPointer<SorvaneSocialService> self(this);
    setError(std::nullopt);
    Q_EMIT changed();

    std::optional<QString> keyFailure;
    const SocialResult<bool> key = co_await ensureIdentityKeyWithRetry();
    if (!self) co_return;
    // A failed key registration does not stop start-up, since the profile and the lists load
    // without it. The text is kept aside because a successful refresh(false) further down clears
    // the error; it is set again after that.
    if (!key.ok()) {
        keyFailure = stripBadState(key.error);
        qDebug().noquote() << kLog + QStringLiteral("chat-key registration failed: ") + key.error;
    }

    const auto& user = SorvaneAccountService::instance().currentUser();
    if (user) {
        const SocialResult<QJsonObject> own = co_await profile(user->id);
        if (!self) co_return;
        // Without the own profile the run ends here, before the first refresh and before the timer
        // is started.
        if (!own.ok()) {
            setError(stripBadState(own.error));
            qDebug().noquote() << kLog + QStringLiteral("initialize error: ") + own.error;
            Q_EMIT changed();
            co_return;
        }
        const QJsonValue record = own.value->value(QLatin1String("profile"));
        // A successful reply without a "profile" object clears the cached profile instead of
        // keeping the earlier one.
        m_myProfile = record.isObject() ? std::optional(record.toObject()) : std::nullopt;
    }
    m_profileThemeId = SettingsStore::instance().getString(QString::fromLatin1(kThemeKey))
                           .value_or(QString::fromLatin1(kDefaultThemeId));
    co_await refresh(false);
    if (!self) co_return;
    // Started after the first refresh, so the first poll comes a full interval later. Calling
    // start() on a running timer restarts its interval, so a repeated initialize() does not create
    // a second one.
    m_refreshTimer.start();
    if (keyFailure) {
        setError(QStringLiteral("Не удалось подключить зашифрованные сообщения: ") + *keyFailure);
        Q_EMIT changed();
    }
    Q_EMIT changed();
}

// Replaces the three lists together, and only when both replies succeeded, so a half-failed round
// leaves the previous lists standing. A silent call, as the timer makes, leaves the error text
// alone in both directions: failure does not set it and success does not clear it. Without a token
// it does nothing and emits nothing.
QCoro::Task<> SorvaneSocialService::refresh(bool silent) {
    if (!token()) co_return;
    QPointer<SorvaneSocialService> self(this);
    // Both requests are under way before either is awaited.
    auto friendsCall = request("GET", QStringLiteral("/friends"));
    auto conversationsCall = request("GET", QStringLiteral("/conversations"));
    const Reply friends = co_await std::move(friendsCall);
    const Reply conversations = co_await std::move(conversationsCall);
    if (!self) co_return;
    if (friends.object && conversations.object) {
        m_friends = maps(friends.object->value(QLatin1String("friends")));
        m_requests = maps(friends.object->value(QLatin1String("requests")));
        m_conversations = maps(conversations.object->value(QLatin1String("conversations")));
        if (!silent) setError(std::nullopt);
        Q_EMIT changed();
        co_return;
    }
    if (silent) co_return;
    // If both calls failed, the error of the friends call is the one shown.
    setError(stripBadState(friends.object ? conversations.error : friends.error));
    Q_EMIT changed();
}

// Hands back the whole reply; callers take the record from its "profile" member themselves.
QCoro::Task<SocialResult<QJsonObject>> SorvaneSocialService::profile(QString userId) {
    const Reply reply = co_await request("GET", QStringLiteral("/profile/") + servicehttp::pathSegment(userId));
    if (!reply.object) co_return SocialResult<QJsonObject>::failure(reply.error);
    co_return SocialResult<QJsonObject>::success(*reply.object);
}

QCoro::Task<SocialResult<QList<QJsonObject>>> SorvaneSocialService::searchUsers(QString query) {
    QList<QPair<QString, QString>> items;
    items.append({QStringLiteral("q"), query});
    const Reply reply = co_await request("GET", QStringLiteral("/users"), std::nullopt, std::move(items));
    if (!reply.object) co_return SocialResult<QList<QJsonObject>>::failure(reply.error);
    co_return SocialResult<QList<QJsonObject>>::success(maps(reply.object->value(QLatin1String("users"))));
}

// The lists are reloaded before the result is returned, so a caller that resumes on success finds
// them updated if the reload worked. A failed reload does not turn the result into a failure; it
// only sets the service's error text. respondToRequest() and openConversation() work the same way.
QCoro::Task<SocialResult<bool>> SorvaneSocialService::addFriend(QString query) {
    QPointer<SorvaneSocialService> self(this);
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("query"), query}}).toJson(QJsonDocument::Compact);
    const Reply reply = co_await request("POST", QStringLiteral("/friends/requests"), body);
    if (!reply.object) co_return SocialResult<bool>::failure(reply.error);
    if (self) co_await refresh(false);
    co_return SocialResult<bool>::success(true);
}

QCoro::Task<SocialResult<bool>> SorvaneSocialService::respondToRequest(QString requestId, bool accept) {
    QPointer<SorvaneSocialService> self(this);
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("accept"), accept}}).toJson(QJsonDocument::Compact);
    const Reply reply =
        co_await request("POST", QStringLiteral("/friends/requests/") + servicehttp::pathSegment(requestId), body);
    if (!reply.object) co_return SocialResult<bool>::failure(reply.error);
    if (self) co_await refresh(false);
    co_return SocialResult<bool>::success(true);
}

// Edits the cached lists instead of reloading them, and only after the server has agreed, so a
// refused removal changes nothing on screen. If the service is gone by then, the result is still
// success because the server has carried it out.
QCoro::Task<SocialResult<bool>> SorvaneSocialService::removeFriend(QString userId) {
    QPointer<SorvaneSocialService> self(this);
    const Reply reply = co_await request("DELETE", QStringLiteral("/friends/") + servicehttp::pathSegment(userId));
    if (!reply.object) co_return SocialResult<bool>::failure(reply.error);
    if (!self) co_return SocialResult<bool>::success(true);
    m_friends.removeIf([&](const QJsonObject& f) { return idText(f.value(QLatin1String("id"))) == userId; });
    m_conversations.removeIf([&](const QJsonObject& c) {
        // A conversation holds the other person's id one level down, in user.id. It is turned into
        // text first, since the server may send it as a number while userId is text.
        return idText(c.value(QLatin1String("user")).toObject().value(QLatin1String("id"))) == userId;
    });
    Q_EMIT changed();
    co_return SocialResult<bool>::success(true);
}

QCoro::Task<SocialResult<QString>> SorvaneSocialService::openConversation(QString userId) {
    QPointer<SorvaneSocialService> self(this);
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("userId"), userId}}).toJson(QJsonDocument::Compact);
    const Reply reply = co_await request("POST", QStringLiteral("/conversations"), body);
    if (!reply.object) co_return SocialResult<QString>::failure(reply.error);
    // Empty when the reply has no text or number under "conversationId".
    const QString id = idText(reply.object->value(QLatin1String("conversationId")));
    if (self) co_await refresh(false);
    co_return SocialResult<QString>::success(id);
}

QCoro::Task<SocialResult<QList<QJsonObject>>> SorvaneSocialService::fetchMessages(QString conversationId,
                                                                                  std::optional<QDateTime> after) {
    QList<QPair<QString, QString>> query;
    // Sent in UTC with milliseconds, so the start does not depend on this computer's zone. Without
    // a time the parameter is left out altogether.
    if (after) query.append({QStringLiteral("after"), after->toUTC().toString(Qt::ISODateWithMs)});
    const Reply reply = co_await request(
        "GET", QStringLiteral("/conversations/") + servicehttp::pathSegment(conversationId) + QStringLiteral("/messages"),
        std::nullopt, query);
    if (!reply.object) co_return SocialResult<QList<QJsonObject>>::failure(reply.error);
    co_return SocialResult<QList<QJsonObject>>::success(maps(reply.object->value(QLatin1String("messages"))));
}

// Shared end of sendText() and sendJamInvite(): the plaintext is sealed first, and if that fails
// no request is made. The result is the record the server stored, or an empty object when the
// reply has no "message" object.
QCoro::Task<SocialResult<QJsonObject>> SorvaneSocialService::postMessage(QString conversationId, QByteArray plaintext) {
    const std::optional<QByteArray> envelope = encrypt(conversationId, plaintext);
    if (!envelope) co_return SocialResult<QJsonObject>::failure(QStringLiteral("Не удалось зашифровать сообщение"));
    const Reply reply = co_await request(
        "POST", QStringLiteral("/conversations/") + servicehttp::pathSegment(conversationId) + QStringLiteral("/messages"),
        *envelope);
    if (!reply.object) co_return SocialResult<QJsonObject>::failure(reply.error);
    co_return SocialResult<QJsonObject>::success(reply.object->value(QLatin1String("message")).toObject());
}

QCoro::Task<SocialResult<QJsonObject>> SorvaneSocialService::sendText(QString conversationId, QString text) {
    co_return co_await postMessage(std::move(conversationId), social::textPlaintext(text));
}

QCoro::Task<SocialResult<QJsonObject>> SorvaneSocialService::sendJamInvite(QString conversationId,
                                                                           std::optional<QString> password,
                                                                           QString roomCode, QString roomName) {
    // An invitation is posted like any other message, so the plaintext built from the room's code,
    // name and optional password is sealed before it leaves.
    co_return co_await postMessage(std::move(conversationId), social::invitePlaintext(roomCode, roomName, password));
}

void SorvaneSocialService::setProfileTheme(const QString& themeId) {
    m_profileThemeId = themeId;
    // Written under the key that runInitialize() reads, which is how the choice returns at the
    // next start. The id is not checked against the known themes here.
    SettingsStore::instance().setString(QString::fromLatin1(kThemeKey), themeId);
    Q_EMIT changed();
}

// The banner address lies under /auth and takes a multipart body, so request() does not fit and
// its credential test, network failure and reply handling are repeated here. After a successful
// upload the own profile is fetched again, so that the cached record reflects it.
QCoro::Task<SocialResult<QString>> SorvaneSocialService::uploadBanner(QString filePath) {
    QPointer<SorvaneSocialService> self(this);
    const QString failed = QStringLiteral("Не удалось загрузить баннер");
    const QUrl url(SorvaneApiConfig::baseUrl() + QStringLiteral("/auth/banner"));
    if (!SorvaneAccountService::mayCarryCredentials(HttpClientFactory::rewrite(url)))
        co_return SocialResult<QString>::failure(QStringLiteral("credentials are not sent over plain http to ") + url.host());
    MultipartUpload upload;
    upload.fileField = "banner";
    upload.filePath = filePath;
    upload.headers = {{"Authorization", "Bearer " + token().value_or(QString()).toUtf8()}};
    upload.headTimeoutMs = kBannerTimeoutMs;
    const HttpResponse response = co_await postMultipart(m_client, url, std::move(upload));
    if (!self) co_return SocialResult<QString>::failure(failed);
    if (response.status == 0)
        co_return SocialResult<QString>::failure(
            response.errorString.isEmpty() ? servicehttp::describeFailure(response) : response.errorString);
    QString why;
    const std::optional<QJsonObject> reply = parseJsonObject(response.body, &why);
    if (!reply) co_return SocialResult<QString>::failure(why);
    // Stricter than request(): only status 200 counts, not the whole 2xx range.
    if (response.status != 200 || !reply->value(QLatin1String("success")).toBool(false)) {
        const QJsonValue error = reply->value(QLatin1String("error"));
        co_return SocialResult<QString>::failure(error.isString() ? error.toString() : failed);
    }
    const QString bannerUrl = reply->value(QLatin1String("bannerUrl")).toString();
    if (const auto& user = SorvaneAccountService::instance().currentUser()) {
        const SocialResult<QJsonObject> own = co_await profile(user->id);
        if (!self) co_return SocialResult<QString>::success(bannerUrl);
        // A failed reload keeps the earlier cached profile and does not affect the result, because
        // the banner itself has been accepted.
        if (own.ok()) {
            const QJsonValue record = own.value->value(QLatin1String("profile"));
            m_myProfile = record.isObject() ? std::optional(record.toObject()) : std::nullopt;
        }
    }
    Q_EMIT changed();
    co_return SocialResult<QString>::success(bannerUrl);
}

QByteArray SorvaneSocialService::conversationKey(const QString& conversationId) {
    auto found = m_keys.constFind(conversationId);
    if (found != m_keys.constEnd()) return *found;
    const QByteArray key = social::deriveConversationKey(conversationId);
    // Only a usable key is cached. An empty result stands for a failed derivation, and leaving it
    // out lets the next call try again.
    if (!key.isEmpty()) m_keys.insert(conversationId, key);
    return key;
}

std::optional<QByteArray> SorvaneSocialService::encrypt(const QString& conversationId, const QByteArray& plaintext) {
    const QByteArray key = conversationKey(conversationId);
    // A new random nonce for every message, because the key stays the same for the whole
    // conversation.
    const QByteArray nonce = social::secureRandom(social::kNonceBytes);
    // Either value is empty when its step failed; no envelope is made then and postMessage()
    // reports the failure.
    if (key.isEmpty() || nonce.isEmpty()) return std::nullopt;
    const auto sealed = social::seal(key, plaintext, nonce);
    if (!sealed) return std::nullopt;
    return social::envelopeJson(*sealed);
}

QJsonObject SorvaneSocialService::decryptMessage(const QString& conversationId, const QJsonObject& payload) {
    // The key is passed as a function, so it is looked up or derived only if the payload reader
    // asks for it. The id is captured by copy, while this must stay alive for as long as the
    // function is used.
    return social::readPayload(payload, [this, conversationId] { return conversationKey(conversationId); });
}

// The secret store is asked first and the settings only when it has no value under that name.
// Without the second lookup a key kept in the settings would count as absent, and
// ensureIdentityKey() would generate a different one.
QCoro::Task<std::optional<QString>> SorvaneSocialService::readSecure(QString name) {
    std::optional<QString> value = co_await SecretStore::instance().read(name);
    if (value) co_return value;
    co_return SettingsStore::instance().getString(name);
}

// Loads this user's key pair, or creates one, and sends its public half to the server. The sending
// is done for a stored pair too, so a registration that failed at one start is made up for at a
// later one.
QCoro::Task<SorvaneSocialService::Reply> SorvaneSocialService::ensureIdentityKey() {
    Reply done;
    const auto& user = SorvaneAccountService::instance().currentUser();
    if (!user) {
        // With nobody signed in there is nothing to register; the empty object makes this count as
        // success, so no retry follows.
        done.object = QJsonObject();
        co_return done;
    }
    // The user id is part of the name, so accounts used on one computer each have their own pair.
    const QString name = QString::fromLatin1(kIdentityKeyPrefix) + user->id;
    QPointer<SorvaneSocialService> self(this);
    const std::optional<QString> stored = co_await readSecure(name);
    if (!self) co_return done;
    std::optional<social::IdentityKeyPair> pair;
    if (stored) {
        pair = social::readIdentityKeyPair(*stored);
        // An unreadable stored pair is an error, not a reason to create a new one: the stored
        // value stays untouched and no other public key is registered in its place.
        if (!pair) {
            done.error = QStringLiteral("Ключ чата на этом компьютере повреждён");
            co_return done;
        }
    } else {
        pair = social::generateIdentityKeyPair();
        if (!pair) {
            done.error = QStringLiteral("Не удалось создать ключ чата");
            co_return done;
        }
        if (!co_await SecretStore::instance().write(name, social::identityKeyPairJson(*pair)))
            qDebug().noquote() << kLog + QStringLiteral("could not store the chat key");
        if (!self) co_return done;
    }
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("publicKey"), social::base64Url(pair->publicKey)}})
                                .toJson(QJsonDocument::Compact);
    co_return co_await request("PUT", QStringLiteral("/chat-key"), body);
}

// Makes up to four attempts. Attempts 1 and 2 are each followed by their own delay, the third is
// followed by the fourth at once, and the fourth runs only while a user is still signed in. The
// error of the last attempt made is what the caller gets.
QCoro::Task<SocialResult<bool>> SorvaneSocialService::ensureIdentityKeyWithRetry() {
    QPointer<SorvaneSocialService> self(this);
    Reply last;
    for (int attempt = 1; attempt <= 4; ++attempt) {
        // The last try goes the user's own route like the others: a proxy the user chose is never
        // passed by.
        if (attempt == 4 && !SorvaneAccountService::instance().currentUser()) break;
        last = co_await ensureIdentityKey();
        if (!self) co_return SocialResult<bool>::failure(last.error);
        if (last.object) co_return SocialResult<bool>::success(true);
        // Only a failed connection is worth repeating. An answer from the server, or a local
        // failure such as an unreadable key, would come out the same again.
        if (!last.network) break;
        if (attempt == 1) co_await QCoro::sleepFor(std::chrono::milliseconds(m_retryFirstMs));
        else if (attempt == 2) co_await QCoro::sleepFor(std::chrono::milliseconds(m_retrySecondMs));
        if (!self) co_return SocialResult<bool>::failure(last.error);
    }
    co_return SocialResult<bool>::failure(last.error);
}

// Stops the polling and drops every connection to changed(), whoever made it. Requests already
// under way are not cancelled and may still update the cached lists.
void SorvaneSocialService::dispose() {
    m_refreshTimer.stop();
    disconnect(this, &SorvaneSocialService::changed, nullptr, nullptr);
}

SorvaneSpeakerService& SorvaneSpeakerService::instance() {
    // Created on the first call and never deleted, so its destructor does not run at program exit
    // and references to it stay valid until then.
    static SorvaneSpeakerService* service = new SorvaneSpeakerService;
    return *service;
}

}  // namespace sorvane
