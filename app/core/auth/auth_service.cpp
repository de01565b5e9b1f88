#include "core/auth/auth_service.h"

#include "core/web_clients/client_id_provider.h"
#include "core/service_http/service_http.h"
#include "core/web_clients/web_service_hosts.h"
#include "core/platform/http_client.h"
#include "core/platform/secret_store.h"
#include "core/platform/settings_store.h"

#include <QDebug>

#include <exception>

namespace sorvane {

namespace {

// The value after the first "<name>=", up to the next ";" or white space.
std::optional<QString> cookieValue(const QString& text, const QString& name) {
    const QString marker = name + QLatin1Char('=');
    const int start = text.indexOf(marker);
    if (start < 0) return std::nullopt;
    int end = start + marker.size();
    while (end < text.size() && text.at(end) != QLatin1Char(';') && !text.at(end).isSpace()) ++end;
    return text.mid(start + marker.size(), end - start - marker.size());
}

}  // namespace

AuthService::AuthService(ClientIdProvider* clientIds, QObject* parent) : AuthService(clientIds, nullptr, parent) {}

AuthService::AuthService(ClientIdProvider* clientIds, QNetworkAccessManager* client, QObject* parent)
    : ObservableService(parent), m_clientIds(clientIds), m_client(client ? client : HttpClientFactory::create(this)) {}

AuthService::Credentials AuthService::parseTokenText(const QString& text, std::optional<QString> datadome) {
    Credentials result;
    QString value = text.trimmed();
    if (value.startsWith(QLatin1String("OAuth "), Qt::CaseInsensitive)) value = value.mid(6).trimmed();
    result.datadome = std::move(datadome);
    if (value.contains(QLatin1String("oauth_token=")) || value.contains(QLatin1String("datadome="))) {
        result.token = cookieValue(value, QStringLiteral("oauth_token")).value_or(QString());
        if (auto cookie = cookieValue(value, QStringLiteral("datadome"))) result.datadome = *cookie;
    } else {
        result.token = value;
    }
    if (result.datadome) *result.datadome = result.datadome->trimmed();
    return result;
}

void AuthService::setLoading(bool loading) {
    m_loading = loading;
    Q_EMIT changed();
}

// An older release kept the value in the settings file; it is moved to the secret store.
QCoro::Task<std::optional<QString>> AuthService::readStored(const QString& key) {
    return readSecretMovingFromSettings(key);
}

QCoro::Task<AuthService::ProfileAnswer> AuthService::fetchProfile(QString token, std::optional<QString> datadome,
                                                                  int timeoutMs) {
    ProfileAnswer answer;
    QString clientId = co_await m_clientIds->clientId();
    for (int attempt = 0; attempt < 2; ++attempt) {
        QUrlQuery query;
        if (!clientId.isEmpty()) query.addQueryItem(QStringLiteral("client_id"), clientId);
        HttpRequestOptions options;
        options.timeoutMs = timeoutMs;
        options.headers = {{"Accept", "application/json"},
                           {"User-Agent", servicehttp::kDesktopUserAgent},
                           {"Authorization", "OAuth " + token.toUtf8()}};
        if (datadome && !datadome->isEmpty()) options.headers.append(HttpHeaders::value_type{"Cookie", "datadome=" + datadome->toUtf8()});
        const HttpResponse response =
            co_await httpRequest(m_client, servicehttp::joinUrl(WebServiceHosts::soundCloudApi(), QStringLiteral("/me"), query),
                                 options);
        answer.status = response.status;
        bool tokenRefused = response.status == 401 && attempt == 1;
        if (response.status == 401 && attempt == 0) {
            // The web client id may have expired rather than the token: try once with a new one.
            const QString renewed = co_await m_clientIds->refresh(clientId);
            if (!renewed.isEmpty() && renewed != clientId) {
                clientId = renewed;
                continue;
            }
            tokenRefused = !renewed.isEmpty();  // the page still names the id in use
        }
        if (response.status != 200) {
            answer.error = servicehttp::describeFailure(response);
            if (tokenRefused) answer.error += QStringLiteral(", the token was refused");
            co_return answer;
        }
        QString error;
        const auto object = parseJsonObject(response.body, &error);
        if (!object) {
            answer.status = 0;
            answer.error = error;
            co_return answer;
        }
        answer.user = SoundCloudUser::fromJson(*object);
        if (!answer.user || answer.user->id == 0) {
            answer.status = 0;
            answer.user.reset();
            answer.error = QStringLiteral("unexpected profile answer");
        }
        co_return answer;
    }
    co_return answer;
}

QCoro::Task<> AuthService::initialize(bool validate) {
    setLoading(true);
    try {
        m_token = co_await readStored(QString::fromLatin1(kTokenKey));
        m_datadome = co_await readStored(QString::fromLatin1(kDatadomeKey));
        if (m_token && m_token->trimmed().isEmpty()) m_token.reset();
        if (m_token && validate) {
            const ProfileAnswer answer = co_await fetchProfile(*m_token, m_datadome, kValidateTimeoutMs);
            if (answer.user) {
                m_user = answer.user;
            } else if (answer.status == 401 || answer.status == 403) {
                qDebug().noquote() << "[AuthService] Stored token rejected, signing out";
                co_await logout();
            } else {
                qDebug().noquote() << "[AuthService] Profile check error: " + answer.error;
            }
        }
    } catch (const std::exception& error) {
        qDebug().noquote() << "[AuthService] Init error: " + QString::fromUtf8(error.what());
    }
    setLoading(false);
}

QCoro::Task<bool> AuthService::setToken(const QString& text, std::optional<QString> datadome) {
    const Credentials credentials = parseTokenText(text, std::move(datadome));
    setLoading(true);
    bool accepted = false;
    try {
        if (credentials.token.isEmpty()) {
            qDebug().noquote() << "Token verification error: no token in the given text";
        } else {
            const ProfileAnswer answer = co_await fetchProfile(credentials.token, credentials.datadome, kVerifyTimeoutMs);
            if (answer.user) {
                m_token = credentials.token;
                m_user = answer.user;
                if (!co_await SecretStore::instance().write(QString::fromLatin1(kTokenKey), credentials.token))
                    qDebug().noquote() << "[AuthService] Could not store the token";
                if (credentials.datadome && !credentials.datadome->isEmpty()) {
                    m_datadome = credentials.datadome;
                    if (!co_await SecretStore::instance().write(QString::fromLatin1(kDatadomeKey), *credentials.datadome))
                        qDebug().noquote() << "[AuthService] Could not store the datadome cookie";
                }
                accepted = true;
            } else {
                qDebug().noquote() << "Token verification error: " + answer.error;
            }
        }
    } catch (const std::exception& error) {
        qDebug().noquote() << "Token verification error: " + QString::fromUtf8(error.what());
    }
    setLoading(false);
    co_return accepted;
}

QCoro::Task<> AuthService::logout() {
    m_token.reset();
    m_user.reset();
    m_datadome.reset();
    auto& settings = SettingsStore::instance();
    for (const char* key : {kTokenKey, kDatadomeKey}) {
        const QString name = QString::fromLatin1(key);
        co_await SecretStore::instance().remove(name);
        settings.remove(name);
    }
    Q_EMIT changed();
}

}  // namespace sorvane
