/*
 * Runs the Spotify sign-in as a set of coroutines around one group of members: access token,
 * refresh token, expiry and profile. init() fills them from storage, loginWithBrowser() passes the
 * browser's code to exchangeCodeForTokens(), and the Spotify client reaches them through Tokens,
 * whose refresh call is shared by concurrent callers. m_session ties a waiting coroutine to the
 * sign-in it began with, so a late answer can be dropped after a sign-out or a new sign-in. The
 * service may also be deleted during a wait, so coroutines test a QPointer before they touch
 * members again.
 */
#include "spotify_auth_service.h"

#include "core/service_http/service_http.h"
#include "core/catalog_clients/spotify_api.h"
#include "core/auth/browser_launcher.h"
#include "core/auth/credential_store.h"
#include "core/auth/oauth_loopback_server.h"
#include "core/auth/pkce.h"
#include "core/platform/http_client.h"
#include "core/platform/latch.h"
#include "core/platform/settings_store.h"
#include "core/server_api/sorvane_api_config.h"

#include <QCoroSignal>
#include <QDebug>
#include <QJsonArray>
#include <QPointer>

namespace sorvane {
namespace {

constexpr const char* kLog = "[SpotifyAuthService] ";
constexpr int kTokenRequestMs = 15000;
constexpr int kProfileRequestMs = 10000;
// Taken off the announced lifetime: with expires_in 3600 the token counts as expired 3,540 s after
// the answer arrived, which leaves a minute to refresh it while Spotify still accepts it.
constexpr qint64 kExpiryMarginMs = 60'000;
// Stands in when a token answer has no usable integer in expires_in.
constexpr int kDefaultLifetimeS = 3600;

void log(const QString& line) { qDebug().noquote() << QString::fromLatin1(kLog) + line; }

// Sent with the authorize request and not with a refresh, so a scope added here reaches an
// existing user at the next browser sign-in.
const char* const kScopes[] = {
    "user-read-private",     "user-read-email",          "user-library-read",
    "user-library-modify",   "playlist-read-private",    "playlist-read-collaborative",
    "streaming",             "user-read-playback-state", "user-modify-playback-state",
};

QString scopeList() {
    QStringList scopes;
    for (const char* scope : kScopes) scopes << QString::fromLatin1(scope);
    return scopes.join(QLatin1Char(' '));
}

// Folds absent, empty and blank values into none, so callers have one case to test: "  abc " gives
// "abc", and "   " gives none.
std::optional<QString> trimmedNonEmpty(const std::optional<QString>& value) {
    if (!value) return std::nullopt;
    const QString trimmed = value->trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}

// A token endpoint answer's error text (or the transport failure) for the log; never a token.
QString failureText(const HttpResponse& response) {
    // A server that refuses a request usually gives its reason in the body, so that goes first;
    // the general description covers an empty body, as after a connection that never came about.
    if (!response.body.isEmpty()) return QString::fromUtf8(response.body);
    return servicehttp::describeFailure(response);
}

// The task's result, or none when it took longer than `limitMs` (it still runs to its end).
template <typename T>
struct Race {
    // Stays empty until the task ends, which is how within() tells a timeout from a result.
    std::optional<T> value;
    Latch latch;
};

// Holds the race by shared_ptr in its own coroutine frame, so a task that ends after within() gave
// up still has somewhere to write. The value is stored before the latch is released, because the
// release can resume the waiter at once.
template <typename T>
QCoro::Task<> finishInto(QCoro::Task<T> task, std::shared_ptr<Race<T>> race) {
    T value = co_await std::move(task);
    race->value = std::move(value);
    race->latch.release();
}

// Puts a time limit on the waiting, not on the work. With limitMs 8000 and a task that needs 9 s,
// the caller gets none after 8 s, and the task still finishes a second later with all its side
// effects. If T is itself optional, the outer level means timeout and the inner one is the task's
// own answer.
template <typename T>
QCoro::Task<std::optional<T>> within(QCoro::Task<T> task, int limitMs) {
    auto race = std::make_shared<Race<T>>();
    // Not awaited: a QCoro task starts running when it is called and goes on after its Task object
    // is dropped.
    finishInto<T>(std::move(task), race);
    // The task may have finished without ever suspending. A signal emitted before the wait began
    // is not replayed, so waiting for it then would use up the whole limit.
    if (!race->latch.isDone())
        co_await qCoro(&race->latch, &Latch::done, std::chrono::milliseconds(limitMs));
    co_return race->value;
}

}  // namespace

// ---- presets and the user

namespace spotify_presets {

// These strings are written to the settings and read back by fromName(), so changing one orphans
// the choice users have stored.
QString name(SpotifyClientPreset preset) {
    return preset == SpotifyClientPreset::sorvaneServer ? QStringLiteral("sorvaneServer") : QStringLiteral("ncspot");
}

// An unknown name gives none rather than a default; init() turns that into ncspot, which also
// covers the retired "librespot" name.
std::optional<SpotifyClientPreset> fromName(const QString& name) {
    if (name == QLatin1String("sorvaneServer")) return SpotifyClientPreset::sorvaneServer;
    if (name == QLatin1String("ncspot")) return SpotifyClientPreset::ncspot;
    return std::nullopt;
}

QString builtInClientId(SpotifyClientPreset preset) {
    return QString::fromLatin1(preset == SpotifyClientPreset::sorvaneServer ? SpotifyAuthService::kServerClientId
                                                                            : SpotifyAuthService::kNcspotClientId);
}

QString title(SpotifyClientPreset preset, bool english) {
    if (preset == SpotifyClientPreset::ncspot) return QStringLiteral("ncspot (Web API)");
    const QString lead = english ? QStringLiteral("Sorvane Server (") : QString::fromUtf8("Сервер Sorvane (");
    return lead + builtInClientId(preset).left(8) + QStringLiteral("...)");
}

}  // namespace spotify_presets

// Absent and null fields leave the struct's defaults in place: {"display_name": null, "product":
// "premium"} gives the name "Spotify User" with product "premium". Of the images, the first entry
// alone is looked at. Going through QVariant turns a number into its text instead of an empty
// string.
SpotifyUser SpotifyUser::fromJson(const QJsonObject& json) {
    SpotifyUser user;
    const QJsonValue name = json.value(QLatin1String("display_name"));
    if (!name.isNull() && !name.isUndefined()) user.displayName = name.toVariant().toString();
    const QJsonArray images = json.value(QLatin1String("images")).toArray();
    if (!images.isEmpty() && images.first().isObject()) {
        const QJsonValue url = images.first().toObject().value(QLatin1String("url"));
        if (!url.isNull() && !url.isUndefined()) user.imageUrl = url.toVariant().toString();
    }
    const QJsonValue product = json.value(QLatin1String("product"));
    if (!product.isNull() && !product.isUndefined()) user.product = product.toVariant().toString();
    return user;
}

// ---- the token source the client reads

class SpotifyAuthService::Tokens : public SpotifyTokenSource {
public:
    explicit Tokens(SpotifyAuthService* service) : m_service(service) {}
    // Differs from the service's own accessToken(), which returns the token even after its expiry.
    // A token with no known expiry is handed out as it is.
    std::optional<QString> accessToken() const override {
        if (!m_service->m_accessToken) return std::nullopt;
        if (m_service->m_expiresAtMs && servicehttp::nowMs() >= *m_service->m_expiresAtMs) return std::nullopt;
        return m_service->m_accessToken;
    }
    QCoro::Task<bool> refreshAccessToken() override { return m_service->refreshAccessToken(); }

private:
    // Not owned. The service owns this object through m_tokens, so the pointer stays valid for as
    // long as the object exists.
    SpotifyAuthService* m_service;
};

// One running refresh, shared by its waiters through shared_ptr. It therefore outlives both its
// removal from m_pendingRefresh and the service itself.
struct SpotifyAuthService::PendingRefresh {
    std::optional<bool> result;
    Latch latch;
};

SpotifyAuthService::SpotifyAuthService(QNetworkAccessManager* network, QObject* parent)
    : ObservableService(parent),
      m_network(network ? network : HttpClientFactory::create(this)),
      m_tokens(std::make_unique<Tokens>(this)) {}

// Defined here because unique_ptr needs the complete Tokens type to delete it, and the header only
// declares that class.
SpotifyAuthService::~SpotifyAuthService() = default;

SpotifyTokenSource& SpotifyAuthService::tokenSource() { return *m_tokens; }

QString SpotifyAuthService::accountsHost() {
    return servicehttp::configuredBaseUrl(QString::fromLatin1(kAccountsHostKey), QString::fromLatin1(kDefaultAccountsHost));
}

QString SpotifyAuthService::apiHost() {
    return servicehttp::configuredBaseUrl(QString::fromLatin1(SpotifyApi::kApiHostKey),
                                          QString::fromLatin1(SpotifyApi::kDefaultApiHost));
}

std::optional<SpotifyUser> SpotifyAuthService::user() const {
    if (m_profile) return m_profile;
    if (m_accessToken) return SpotifyUser::placeholder();
    return std::nullopt;
}

// Emits changed() even when the flag keeps its value. init() and loginWithBrowser() rely on this:
// their closing setLoading(false) also announces the tokens and profile they have set.
void SpotifyAuthService::setLoading(bool loading) {
    m_loading = loading;
    Q_EMIT changed();
}

// Looks for an id in the order custom, active, preset. A refresh passes true, because a refresh
// token belongs to the client that obtained it: with tokens from ncspot and the server preset
// chosen, true gives the stored active id and false gives the server id. A new sign-in passes
// false so that the current choice counts.
QString SpotifyAuthService::clientId(bool includeActive) {
    if (const auto custom = trimmedNonEmpty(m_customClientId)) return *custom;
    SettingsStore& settings = SettingsStore::instance();
    // The settings are read again whenever the member is empty, and a find is cached. Clearing a
    // custom id therefore means clearing both places.
    if (const auto stored = trimmedNonEmpty(settings.getString(QString::fromLatin1(kCustomClientIdKey)))) {
        m_customClientId = *stored;
        return *stored;
    }
    if (includeActive) {
        if (const auto active = trimmedNonEmpty(settings.getString(QString::fromLatin1(kActiveClientIdKey)))) return *active;
    }
    return m_preset == SpotifyClientPreset::sorvaneServer ? m_serverClientId : QString::fromLatin1(kNcspotClientId);
}

// ---- start-up

QCoro::Task<> SpotifyAuthService::fetchServerSpotifyConfig() {
    QPointer<SpotifyAuthService> self(this);
    HttpRequestOptions options;
    options.timeoutMs = kServerConfigLimitMs;
    // Raised before the request starts and lowered after it whatever the outcome, so the later
    // early returns cannot leave it set.
    m_fetchingServerConfig = true;
    const HttpResponse response = co_await httpRequest(
        m_network, QUrl(SorvaneApiConfig::url(QStringLiteral("/api/v1/integrations/config"))), options);
    if (!self) co_return;
    m_fetchingServerConfig = false;
    // From here on, a failed request, an unreadable body or a blank id leaves m_serverClientId as
    // it was, so the built-in id serves as the fallback.
    if (response.status != 200) co_return;
    QString ignored;
    const std::optional<QJsonObject> json = parseJsonObject(response.body, &ignored);
    if (!json) co_return;
    const QJsonValue id = json->value(QLatin1String("spotifyClientId"));
    if (!id.isString() || id.toString().trimmed().isEmpty()) co_return;
    m_serverClientId = id.toString().trimmed();
    Q_EMIT changed();
}

QCoro::Task<> SpotifyAuthService::init(bool validate) {
    QPointer<SpotifyAuthService> self(this);
    setLoading(true);
    SettingsStore& settings = SettingsStore::instance();
    m_customClientId = settings.getString(QString::fromLatin1(kCustomClientIdKey));
    const std::optional<QString> presetName = settings.getString(QString::fromLatin1(kClientPresetKey));
    m_preset = presetName ? spotify_presets::fromName(*presetName).value_or(SpotifyClientPreset::ncspot)
                          : SpotifyClientPreset::ncspot;
    if (validate) fetchServerSpotifyConfig();  // runs beside the rest; may change the server id later

    // Tokens that the retired "librespot" preset's client issued are of no use to any current one.
    if (presetName == QLatin1String("librespot") && !settings.contains(QString::fromLatin1(kCustomClientIdKey)) &&
        settings.getString(QString::fromLatin1(kActiveClientIdKey)) == QLatin1String(kLegacyClientId)) {
        // Awaited before the reads below, so that they find the store already emptied.
        co_await forgetTokens();
        if (!self) co_return;
    }

    // Taken after the clean-up above, which raises the counter itself; an earlier copy would no
    // longer match, and the reads below would be discarded.
    const quint64 session = m_session;
    const std::optional<QString> access = trimmedNonEmpty(co_await credentials::read(QString::fromLatin1(kAccessTokenKey)));
    if (!self) co_return;
    const std::optional<QString> refresh = trimmedNonEmpty(co_await credentials::read(QString::fromLatin1(kRefreshTokenKey)));
    if (!self) co_return;
    // A sign-in that finished while the store was read is newer than what the store held.
    if (session == m_session) {
        m_accessToken = access;
        m_refreshToken = refresh;
        m_expiresAtMs = SettingsStore::instance().getInt(QString::fromLatin1(kExpiresAtKey));
    }

    // With either token missing there is no check: a lone access token is kept as loaded, and
    // user() shows the placeholder for it.
    if (validate && m_accessToken && m_refreshToken) {
        if (m_expiresAtMs && servicehttp::nowMs() > *m_expiresAtMs) {
            // The negation tests whether an answer came in time, not what it was: a refused
            // refresh gives an engaged false and is not logged as a timeout. The token request
            // itself may take 15 s, so a slow refresh can still apply its tokens after this wait
            // has ended.
            if (!co_await within(refreshAccessToken(), kValidationLimitMs))
                log(QStringLiteral("Init error: token refresh timed out after 8 s"));
        } else {
            // A copy to compare with afterwards. A refresh replaces the access token without
            // raising m_session, so the session check alone would miss it.
            const QString token = *m_accessToken;
            // The same limit goes to the request and to the wait around it. The result has two
            // levels: outer none is a timeout, inner none a failed request. Both lead to the
            // placeholder, so an unreachable profile does not sign the user out.
            const auto profile = co_await within(fetchProfile(token, kValidationLimitMs), kValidationLimitMs);
            if (!self) co_return;
            if (!profile) log(QStringLiteral("Init error: profile request timed out after 8 s"));
            if (session == m_session && m_accessToken == token)
                m_profile = profile && *profile ? **profile : SpotifyUser::placeholder();
        }
        // Covers the refresh branch, which has not looked at the service since its wait.
        if (!self) co_return;
    }
    setLoading(false);
}

// ---- sign-in

QCoro::Task<bool> SpotifyAuthService::loginWithBrowser() {
    QPointer<SpotifyAuthService> self(this);
    setLoading(true);
    OAuthLoopbackServer receiver;
    bool signedIn = false;
    // Cleared at the start so that signInFailedOnNetwork() describes this attempt and not an
    // earlier one.
    m_signInNetworkFailure = false;
    // Fixed once for the whole flow: the authorize request and the code exchange must name the
    // same client, even if the settings change while the browser is open.
    const QString id = clientId(false);
    // Decided by the id, not the preset: a custom id equal to ncspot's gets the ncspot redirect,
    // and any other custom id gets port 8898. Spotify accepts only redirect addresses registered
    // for the client, so the port and the address below must change together.
    const bool ncspot = id == QLatin1String(kNcspotClientId);
    const quint16 port = ncspot ? 8989 : 8898;
    const QString redirectUri = ncspot ? QStringLiteral("http://127.0.0.1:8989/ncspot_login")
                                       : QStringLiteral("http://127.0.0.1:8898/login");
    bool started = false;
    // The receiver has to listen before the browser opens, or the redirect would find nobody
    // there. A failed start is caught here because callers are promised false, not an exception.
    try {
        receiver.start(port, true);
        started = true;
    } catch (const std::exception& error) {
        log(QStringLiteral("Login error: ") + QString::fromStdString(error.what()));
    }
    if (started) {
        // The browser sees just the hash of this value. The value itself goes out with the code
        // exchange, where Spotify hashes it and compares, so it must stay the same across the wait
        // for the user.
        const QString verifier = pkce::generateCodeVerifier();
        const QUrl authorize = servicehttp::joinUrl(accountsHost(), QStringLiteral("/authorize"),
                                                    servicehttp::QueryItems{
                                                        {QStringLiteral("client_id"), id},
                                                        {QStringLiteral("response_type"), QStringLiteral("code")},
                                                        {QStringLiteral("redirect_uri"), redirectUri},
                                                        {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
                                                        {QStringLiteral("code_challenge"), pkce::generateCodeChallenge(verifier)},
                                                        {QStringLiteral("scope"), scopeList()},
                                                        {QStringLiteral("state"), receiver.state()},
                                                    });
        log(QStringLiteral("Launching browser for Spotify PKCE OAuth..."));
        if (!BrowserLauncher::instance().open(authorize)) {
            log(QStringLiteral("Failed to launch system browser"));
        } else {
            const OAuthCallbackResult result = co_await receiver.waitForCallback();
            if (!self) co_return false;
            // A callback with an error, without a code or with an empty code ends the same way:
            // nothing is exchanged and the previous tokens stay.
            if (result.error || !result.code || result.code->isEmpty()) {
                log(QStringLiteral("OAuth failed: ") + result.error.value_or(QStringLiteral("no authorization code")));
            } else {
                signedIn = co_await exchangeCodeForTokens(id, *result.code, verifier, redirectUri);
                if (!self) co_return false;
            }
        }
    }
    receiver.stop();
    setLoading(false);
    co_return signedIn;
}

// The strings are taken by value because a coroutine keeps its parameters across waits, while a
// reference could outlive the caller's string.
QCoro::Task<bool> SpotifyAuthService::exchangeCodeForTokens(QString clientId, QString code, QString verifier,
                                                            QString redirectUri) {
    QPointer<SpotifyAuthService> self(this);
    HttpRequestOptions options;
    options.method = "POST";
    options.timeoutMs = kTokenRequestMs;
    options.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    // OAuth requires redirect_uri here to equal the one in the authorize request, although nothing
    // is redirected in this step.
    options.body = servicehttp::encodeForm({
        {QStringLiteral("client_id"), clientId},
        {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
        {QStringLiteral("code"), code},
        {QStringLiteral("redirect_uri"), redirectUri},
        {QStringLiteral("code_verifier"), verifier},
    });
    const HttpResponse response =
        co_await httpRequest(m_network, servicehttp::joinUrl(accountsHost(), QStringLiteral("/api/token")), options);
    if (!self) co_return false;
    if (response.status != 200) {
        // Status 0 means that no HTTP answer came. So 0 and 503 count as a network failure, while
        // 400, for instance for an expired code, does not.
        m_signInNetworkFailure = response.status == 0 || response.status >= 500;
        log(QStringLiteral("Exchange code error (%1): %2").arg(response.status).arg(failureText(response)));
        co_return false;
    }
    QString parseError;
    const std::optional<QJsonObject> json = parseJsonObject(response.body, &parseError);
    // toString() gives an empty string for a missing or non-string field, so one check covers an
    // unreadable body and an absent token.
    const QString access = json ? json->value(QLatin1String("access_token")).toString() : QString();
    if (access.isEmpty()) {
        log(QStringLiteral("Exchange code exception: ") +
            (json ? QStringLiteral("the answer has no access_token") : parseError));
        co_return false;
    }
    // Raised before the new tokens go in, so a refresh still waiting with the old ones, or an
    // init() still reading the store, finds its session outdated and leaves these alone.
    ++m_session;
    const quint64 session = m_session;
    m_accessToken = access;
    const QString refresh = json->value(QLatin1String("refresh_token")).toString();
    if (!refresh.isEmpty()) m_refreshToken = refresh;
    const int lifetime = json->value(QLatin1String("expires_in")).toInt(kDefaultLifetimeS);
    // Widened before the multiplication, as an int would overflow beyond 2,147,483 s. A lifetime
    // of 3600 gives now + 3,600,000 - 60,000 ms.
    m_expiresAtMs = servicehttp::nowMs() + qint64(lifetime) * 1000 - kExpiryMarginMs;

    SettingsStore& settings = SettingsStore::instance();
    settings.setInt(QString::fromLatin1(kExpiresAtKey), *m_expiresAtMs);
    // Records which client issued the tokens. clientId(true) needs it for later refreshes, and
    // setClientPreset() uses it to decide whether the tokens can stay.
    settings.setString(QString::fromLatin1(kActiveClientIdKey), clientId);
    // A failed write does not undo the sign-in, since the tokens are already in memory; it only
    // skips the second write and is logged.
    bool kept = co_await credentials::write(QString::fromLatin1(kAccessTokenKey), access);
    if (!self) co_return false;
    if (kept && m_refreshToken) kept = co_await credentials::write(QString::fromLatin1(kRefreshTokenKey), *m_refreshToken);
    if (!self) co_return false;
    if (!kept) log(QStringLiteral("The secret store did not keep the tokens; the sign-in lasts until the app closes"));

    const std::optional<SpotifyUser> profile = co_await fetchProfile(access, kProfileRequestMs);
    if (!self) co_return false;
    // The user may have signed out during the writes or the profile request; the check keeps this
    // profile from reappearing after that.
    if (session == m_session) m_profile = profile.value_or(SpotifyUser::placeholder());
    Q_EMIT changed();
    co_return true;
}

// ---- refresh

QCoro::Task<bool> SpotifyAuthService::refreshAccessToken() {
    QPointer<SpotifyAuthService> self(this);
    // This local copy keeps the shared state alive after the worker below has cleared the member.
    std::shared_ptr<PendingRefresh> pending = m_pendingRefresh;
    if (!pending) {
        pending = std::make_shared<PendingRefresh>();
        // Must be set before the worker starts. The worker runs at once and, with no refresh
        // token, can finish without suspending; stored afterwards, its finished state would stay
        // here and answer every later call with the old result.
        m_pendingRefresh = pending;
        // Takes its data as parameters because those are copied into the coroutine frame; captures
        // would vanish with the temporary lambda at the first suspension.
        [](QPointer<SpotifyAuthService> service, std::shared_ptr<PendingRefresh> state) -> QCoro::Task<> {
            const bool ok = service ? co_await service->refreshAccessTokenInternal() : false;
            // The order matters: the result is there before waiters wake, and the member is
            // cleared first too, so a waiter that asks again starts a new refresh instead of
            // joining this one.
            state->result = ok;
            if (service && service->m_pendingRefresh == state) service->m_pendingRefresh.reset();
            state->latch.release();
        }(self, pending);
    }
    if (!pending->latch.isDone()) co_await qCoro(&pending->latch, &Latch::done);
    // Reads the shared state and no member, since the service may be gone after the wait; in that
    // case the result is false.
    co_return pending->result.value_or(false);
}

QCoro::Task<bool> SpotifyAuthService::refreshAccessTokenInternal() {
    if (!m_refreshToken) co_return false;
    QPointer<SpotifyAuthService> self(this);
    // The session and the token are copied before the request so that the answer can be matched to
    // the sign-in it was asked for.
    const quint64 session = m_session;
    const QString refreshToken = *m_refreshToken;
    HttpRequestOptions options;
    options.method = "POST";
    options.timeoutMs = kTokenRequestMs;
    options.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    options.body = servicehttp::encodeForm({
        {QStringLiteral("client_id"), clientId(true)},
        {QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
        {QStringLiteral("refresh_token"), refreshToken},
    });
    const HttpResponse response =
        co_await httpRequest(m_network, servicehttp::joinUrl(accountsHost(), QStringLiteral("/api/token")), options);
    if (!self) co_return false;
    // Signed out or signed in again meanwhile: this answer belongs to tokens that are gone.
    if (session != m_session) co_return false;
    if (response.status == 400) {
        // The refresh token was revoked or has run out: no later call can succeed, so the sign-in ends
        // here instead of being shown as live. Other refusals keep the tokens for a later try.
        QString ignored;
        const auto json = parseJsonObject(response.body, &ignored);
        if (!m_trialRefresh && json && json->value(QLatin1String("error")).toString() == QLatin1String("invalid_grant")) {
            log(QStringLiteral("The refresh token was refused (invalid_grant); signed out"));
            // logout() raises m_session and emits changed(). No member is used after this wait, so
            // the service needs no further check here.
            co_await logout();
        }
        co_return false;
    }
    // Temporary refusals such as 429 or 503 end here with the tokens untouched, so a later call
    // can try again.
    if (response.status != 200) {
        if (response.status == 0) log(QStringLiteral("Token refresh error: ") + servicehttp::describeFailure(response));
        co_return false;
    }
    QString parseError;
    const std::optional<QJsonObject> json = parseJsonObject(response.body, &parseError);
    const QString access = json ? json->value(QLatin1String("access_token")).toString() : QString();
    if (access.isEmpty()) {
        log(QStringLiteral("Token refresh error: ") + (json ? QStringLiteral("the answer has no access_token") : parseError));
        co_return false;
    }
    // m_session stays as it is, because a refresh continues the same sign-in; work tied to that
    // session remains valid.
    m_accessToken = access;
    const QString newRefresh = json->value(QLatin1String("refresh_token")).toString();
    // An answer may leave refresh_token out, which means the current one remains in use. The store
    // is likewise written only when a new one came.
    if (!newRefresh.isEmpty()) m_refreshToken = newRefresh;
    const int lifetime = json->value(QLatin1String("expires_in")).toInt(kDefaultLifetimeS);
    m_expiresAtMs = servicehttp::nowMs() + qint64(lifetime) * 1000 - kExpiryMarginMs;
    SettingsStore::instance().setInt(QString::fromLatin1(kExpiresAtKey), *m_expiresAtMs);
    bool kept = co_await credentials::write(QString::fromLatin1(kAccessTokenKey), access);
    if (!self) co_return false;
    if (kept && !newRefresh.isEmpty()) kept = co_await credentials::write(QString::fromLatin1(kRefreshTokenKey), newRefresh);
    if (!self) co_return false;
    if (!kept) log(QStringLiteral("The secret store did not keep the refreshed token"));

    const std::optional<SpotifyUser> profile = co_await fetchProfile(access, kProfileRequestMs);
    if (!self) co_return false;
    // Unlike after a sign-in, a failed request keeps the profile already known: a premium user
    // stays premium when "/v1/me" times out. The placeholder fills in only when there was no
    // profile.
    if (session == m_session) {
        if (profile)
            m_profile = profile;
        else if (!m_profile)
            m_profile = SpotifyUser::placeholder();
    }
    Q_EMIT changed();
    co_return true;
}

// Uses no member after its wait, so it needs no QPointer. That matters because within() may stop
// waiting while this still runs. Each kind of failure gives none, and the caller decides what to
// show.
QCoro::Task<std::optional<SpotifyUser>> SpotifyAuthService::fetchProfile(QString token, int timeoutMs) {
    HttpRequestOptions options;
    options.timeoutMs = timeoutMs;
    options.headers = {{"Authorization", "Bearer " + token.toUtf8()}, {"Accept", "application/json"}};
    const HttpResponse response =
        co_await httpRequest(m_network, servicehttp::joinUrl(apiHost(), QStringLiteral("/v1/me")), options);
    if (response.status != 200) {
        if (response.status == 0)
            log(QStringLiteral("Fetch profile error: ") + servicehttp::describeFailure(response));
        else
            log(QStringLiteral("Fetch profile status %1: %2").arg(response.status).arg(QString::fromUtf8(response.body)));
        co_return std::nullopt;
    }
    QString parseError;
    const std::optional<QJsonObject> json = parseJsonObject(response.body, &parseError);
    if (!json) {
        log(QStringLiteral("Fetch profile error: ") + parseError);
        co_return std::nullopt;
    }
    co_return SpotifyUser::fromJson(*json);
}

// ---- sign-out and settings

QCoro::Task<> SpotifyAuthService::forgetTokens() {
    // The counter and the members change before the first wait, so other code sees the signed-out
    // state at once, while the secret store is still being emptied. No member is touched after
    // that. changed() is left to the callers, and the preset and custom id are kept.
    ++m_session;
    m_accessToken.reset();
    m_refreshToken.reset();
    m_expiresAtMs.reset();
    m_profile.reset();
    SettingsStore& settings = SettingsStore::instance();
    settings.remove(QString::fromLatin1(kExpiresAtKey));
    settings.remove(QString::fromLatin1(kActiveClientIdKey));
    co_await credentials::remove(QString::fromLatin1(kAccessTokenKey));
    co_await credentials::remove(QString::fromLatin1(kRefreshTokenKey));
}

// Purely local: the tokens are dropped from memory and storage, and no request tells Spotify about
// it.
QCoro::Task<> SpotifyAuthService::logout() {
    QPointer<SpotifyAuthService> self(this);
    co_await forgetTokens();
    if (self) Q_EMIT changed();
}

QCoro::Task<> SpotifyAuthService::setClientPreset(SpotifyClientPreset preset) {
    QPointer<SpotifyAuthService> self(this);
    m_preset = preset;
    m_customClientId.reset();
    SettingsStore& settings = SettingsStore::instance();
    const std::optional<QString> active = settings.getString(QString::fromLatin1(kActiveClientIdKey));
    // Tokens work only with the client that obtained them, so moving from ncspot to the server
    // preset drops them, while choosing ncspot again keeps them. With no active id stored, nothing
    // is forgotten.
    if (active && *active != spotify_presets::builtInClientId(preset)) {
        co_await forgetTokens();
        if (!self) co_return;
    }
    SettingsStore::instance().setString(QString::fromLatin1(kClientPresetKey), spotify_presets::name(preset));
    // The stored custom id has to go as well, or clientId() would load it again and it would
    // override the preset just chosen.
    SettingsStore::instance().remove(QString::fromLatin1(kCustomClientIdKey));
    Q_EMIT changed();
}

// Leaves the tokens alone. A blank id removes the custom one from the member and from the
// settings, which hands the choice back to the active id or the preset.
void SpotifyAuthService::setCustomClientId(const QString& id) {
    const QString trimmed = id.trimmed();
    SettingsStore& settings = SettingsStore::instance();
    if (trimmed.isEmpty()) {
        m_customClientId.reset();
        settings.remove(QString::fromLatin1(kCustomClientIdKey));
    } else {
        m_customClientId = trimmed;
        settings.setString(QString::fromLatin1(kCustomClientIdKey), trimmed);
    }
    Q_EMIT changed();
}

QCoro::Task<bool> SpotifyAuthService::setRefreshToken(QString token) {
    QPointer<SpotifyAuthService> self(this);
    const QString trimmed = token.trimmed();
    if (trimmed.isEmpty()) co_return false;
    // Tried in memory first; the stored sign-in changes only once the token gave an access token.
    const std::optional<QString> previousRefresh = m_refreshToken;
    // Together with the refresh token and the expiry, this is what a failed try puts back.
    const std::optional<QString> previousAccess = m_accessToken;
    const std::optional<qint64> previousExpiry = m_expiresAtMs;
    // Placed in the member because refreshAccessTokenInternal() reads the token from there;
    // nothing is written to the store yet.
    m_refreshToken = trimmed;
    m_trialRefresh = true;
    // Calls the inner refresh directly: the shared one could join a refresh already running for
    // the old token and report that result for this one.
    const bool ok = co_await refreshAccessTokenInternal();
    if (!self) co_return false;
    m_trialRefresh = false;
    // False covers more than a refusal: a timeout or an unreadable answer also brings the previous
    // sign-in back.
    if (!ok) {
        m_refreshToken = previousRefresh;
        m_accessToken = previousAccess;
        m_expiresAtMs = previousExpiry;
        log(QStringLiteral("The restored refresh token was refused; the current sign-in stays"));
        Q_EMIT changed();
        co_return false;
    }
    // The refresh stores a refresh token only when the answer carried a new one. If the member
    // still equals the given token, it has not been stored by that path and is written here; if
    // Spotify replaced it, writing it would overwrite the newer one.
    if (m_refreshToken == trimmed) co_await credentials::write(QString::fromLatin1(kRefreshTokenKey), trimmed);
    co_return true;
}

}  // namespace sorvane
