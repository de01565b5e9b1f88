/*
 * Talks to the theme workshop's server and keeps the catalogue, the filters, the loading flag and
 * the last error for whoever listens to changed(). Listing, publishing, deleting and liking go
 * through send(), which adds the headers; a package download calls the HTTP client directly and
 * carries no account token from here. The operations are coroutines on one shared object that can
 * be destroyed or altered while they wait. After a wait they therefore check a QPointer before
 * touching members, and look list positions up again by id.
 */
#include "workshop_service.h"

#include "core/account/sorvane_account_service.h"
#include "core/service_http/service_http.h"
#include "core/custom_themes/custom_theme_manager.h"
#include "core/platform/ordered_json.h"
#include "core/platform/web_address.h"
#include "core/server_api/sorvane_api_config.h"

#include <QBuffer>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QUrlQuery>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <memory>
#include <stdexcept>

namespace sorvane {

namespace {

// Kept in a pointer, not as a plain static object, so that resetInstance() can destroy the service
// and the next instance() call makes a new one.
std::unique_ptr<WorkshopService>& globalService() {
    static std::unique_ptr<WorkshopService> service;
    return service;
}

void log(const QString& line) { qDebug().noquote() << QStringLiteral("[WorkshopService] ") + line; }

// The "theme.json" entry of a package held in memory.
QByteArray themeJsonEntry(const QByteArray& package) {
    // QBuffer needs an array it may modify, and the package is const.
    QByteArray copy = package;
    QBuffer buffer(&copy);
    QuaZip zip(&buffer);
    // Failures are thrown as text; publishTheme() catches them and shows them to the user.
    if (!zip.open(QuaZip::mdUnzip)) throw std::runtime_error("the theme package is not a ZIP archive");
    if (!zip.setCurrentFile(QStringLiteral("theme.json"))) throw std::runtime_error("the theme package has no theme.json");
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("theme.json cannot be read");
    QByteArray text = file.readAll();
    file.close();
    zip.close();
    return text;
}

}  // namespace

WorkshopService& WorkshopService::instance() {
    auto& service = globalService();
    if (!service) service.reset(new WorkshopService);
    return *service;
}
void WorkshopService::resetInstance() { globalService().reset(); }

WorkshopService::WorkshopService() : m_client(HttpClientFactory::create(this)) {}

QString WorkshopService::loadFailedText() { return QStringLiteral("Не удалось загрузить каталог. Проверьте подключение."); }
QString WorkshopService::installFailedText() {
    return QStringLiteral("Не удалось установить тему. Её файлы не загружены; попробуйте ещё раз.");
}

QCoro::Task<> WorkshopService::init() { co_await fetchThemes(); }

HttpHeaders WorkshopService::buildHeaders(const QUrl& url) const {
    HttpHeaders out{{"Content-Type", "application/json"}, {"Accept", "application/json"}};
    // Read anew for each request, so signing in or out takes effect with the next one. The test
    // below looks at the rewritten address.
    const auto& token = SorvaneAccountService::instance().token();
    // The token goes only where credentials may go (https, or plain http to this machine).
    if (token && !token->isEmpty() && SorvaneAccountService::mayCarryCredentials(HttpClientFactory::rewrite(url)))
        out.append({"Authorization", "Bearer " + token->toUtf8()});
    return out;
}

// The id is escaped as one path segment, while the suffix, such as "/like", is appended as it
// stands.
QUrl WorkshopService::themeUrl(const QString& id, const QString& suffix) const {
    return servicehttp::joinUrl(SorvaneApiConfig::workshopUrl(),
                                QStringLiteral("/themes/") + servicehttp::pathSegment(id) + suffix);
}

// The arguments are taken by value because the coroutine outlives the caller's expression;
// references could dangle while the request runs. The headers are built before url is moved away.
QCoro::Task<HttpResponse> WorkshopService::send(QByteArray method, QUrl url, QByteArray body, int timeoutMs) {
    HttpRequestOptions options;
    options.method = std::move(method);
    options.headers = buildHeaders(url);
    options.body = std::move(body);
    options.timeoutMs = timeoutMs;
    co_return co_await httpRequest(m_client, std::move(url), std::move(options));
}

// Also announces whatever was changed just before, so callers set m_error first and need no signal
// of their own.
void WorkshopService::setLoading(bool loading) {
    m_loading = loading;
    Q_EMIT changed();
}

// The position holds only until the list changes, so it must not be kept across a co_await.
// Returns -1 for an unknown id.
int WorkshopService::indexOf(const QString& id) const {
    for (int i = 0; i < m_themes.size(); ++i)
        if (m_themes[i].id == id) return i;
    return -1;
}

// ---- catalogue

QCoro::Task<> WorkshopService::fetchThemes(std::optional<QString> query, std::optional<QString> sort,
                                           std::optional<QString> tag) {
    QPointer<WorkshopService> self(this);
    // Only the newest request may store its result. If a second search starts while the first is
    // waiting, the first sees 2 instead of its own 1 and leaves list, error and loading flag to
    // the second.
    const int generation = ++m_requestGeneration;
    // An absent argument keeps the filter of the last call, an empty string removes it. A plain
    // fetchThemes() thus reloads the current view.
    if (query) m_query = query->isEmpty() ? std::nullopt : query;
    if (sort) m_sort = *sort;
    if (tag) m_tag = tag->isEmpty() ? std::nullopt : tag;
    m_loading = true;
    m_error.reset();
    Q_EMIT changed();

    servicehttp::QueryItems items{{QStringLiteral("sort"), m_sort}};
    if (m_query && !m_query->trimmed().isEmpty()) items.append({QStringLiteral("q"), m_query->trimmed()});
    if (m_tag && !m_tag->trimmed().isEmpty()) items.append({QStringLiteral("tag"), m_tag->trimmed()});
    const QUrl url = servicehttp::joinUrl(SorvaneApiConfig::workshopUrl(), QStringLiteral("/themes"), items);
    const HttpResponse response = co_await send("GET", url, {}, kLoadTimeoutMs);
    if (!self || generation != m_requestGeneration) co_return;

    // Three outcomes: a 200 is parsed, another answer from the server is shown with its code, and
    // a request that got no status, was cancelled or ran out of time gets the general connection
    // text.
    if (response.error == QNetworkReply::NoError && response.status == 200) {
        try {
            QJsonParseError parseError;
            const QJsonDocument document = QJsonDocument::fromJson(response.body, &parseError);
            if (!document.isObject()) throw std::runtime_error("the catalogue is not a JSON object");
            const QJsonValue list = document.object().value(QStringLiteral("themes"));
            QList<WorkshopTheme> themes;
            // A missing or null "themes" means an empty catalogue; any other type than a list is
            // an error. Entries that are not objects are skipped.
            if (!list.isUndefined() && !list.isNull()) {
                if (!list.isArray()) throw std::runtime_error("\"themes\" is not a list");
                for (const QJsonValue& item : list.toArray())
                    if (item.isObject()) themes.append(WorkshopTheme::fromJson(item.toObject()));
            }
            // Replaced only after the whole answer was read, so a failed reload leaves the
            // previous list in place.
            m_themes = std::move(themes);
        } catch (const std::exception& e) {
            log(QStringLiteral("fetchThemes error: ") + QString::fromUtf8(e.what()));
            m_error = loadFailedText();
        }
    } else if (response.status > 0 && response.error != QNetworkReply::OperationCanceledError && !response.timedOut) {
        m_error = QStringLiteral("Ошибка загрузки тем (код %1)").arg(response.status);
    } else {
        log(QStringLiteral("fetchThemes error: ") + servicehttp::describeFailure(response));
        m_error = loadFailedText();
    }
    setLoading(false);
}

// ---- publishing

QCoro::Task<bool> WorkshopService::publishTheme(QString description, QStringList tags, CustomThemeModel theme,
                                                std::optional<QByteArray> previewImage) {
    QPointer<WorkshopService> self(this);
    // Checked before the loading flag is raised, so this way out has no flag to lower.
    if (!SorvaneAccountService::instance().token()) {
        m_error = QStringLiteral("Для публикации темы необходимо войти в аккаунт Sorvane");
        Q_EMIT changed();
        co_return false;
    }
    m_loading = true;
    m_error.reset();
    Q_EMIT changed();

    QByteArray body;
    try {
        const QByteArray package = CustomThemeManager::instance().exportThemeToSorvthBytes(theme);
        // Taken back out of the finished package, so the separate themeJson member matches the
        // file inside the archive.
        const QByteArray json = themeJsonEntry(package);
        QJsonParseError parseError;
        // Parsed only to check that it is an object; the request carries the original text.
        const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
        if (!document.isObject()) throw std::runtime_error("theme.json is not a JSON object");
        QJsonArray tagList;
        for (const QString& tag : tags) tagList.append(tag);
        // theme.json is written as the package has it, its members in their own order.
        WrittenMembers members{{QStringLiteral("name"), jsonText(theme.name)},
                               {QStringLiteral("description"), jsonText(description)},
                               {QStringLiteral("tags"), jsonText(tagList)},
                               {QStringLiteral("themeJson"), json.trimmed()},
                               {QStringLiteral("packageBase64"), jsonText(QString::fromLatin1(package.toBase64()))}};
        // Without a picture the member is left out altogether, not sent as null.
        if (previewImage)
            members.append({QStringLiteral("previewImageBase64"), jsonText(QString::fromLatin1(previewImage->toBase64()))});
        body = orderedJsonWritten(members);
    } catch (const std::exception& e) {
        m_error = QStringLiteral("Ошибка при публикации темы: ") + QString::fromUtf8(e.what());
        setLoading(false);
        co_return false;
    }

    const QUrl url = servicehttp::joinUrl(SorvaneApiConfig::workshopUrl(), QStringLiteral("/themes"));
    const HttpResponse response = co_await send("POST", url, body, kPublishTimeoutMs);
    if (!self) co_return false;
    // No usable answer came back. A refusal with an HTTP status passes on to the next check, where
    // the server's own explanation is read.
    if (response.status == 0 || response.error == QNetworkReply::OperationCanceledError || response.timedOut) {
        m_error = QStringLiteral("Ошибка при публикации темы: ") + servicehttp::describeFailure(response);
        setLoading(false);
        co_return false;
    }
    if (response.status != 200 && response.status != 201) {
        QString detail = QStringLiteral("Не удалось опубликовать тему");
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(response.body, &parseError);
        // JSON with a string "error" supplies the detail, and other valid JSON leaves the general
        // text. A body that is not JSON is shown as it is, cut to 240 characters; an empty one
        // also leaves the general text.
        if (parseError.error == QJsonParseError::NoError) {
            const QJsonValue error = document.isObject() ? document.object().value(QStringLiteral("error")) : QJsonValue();
            if (error.isString()) detail = error.toString();
        } else {
            const QString text = QString::fromUtf8(response.body).trimmed();
            if (!text.isEmpty()) detail = text.size() > 240 ? text.left(240) : text;
        }
        m_error = QStringLiteral("Сервер отклонил публикацию (%1): ").arg(response.status) + detail;
        setLoading(false);
        co_return false;
    }
    // Reloads with the current filters so the list can show the new theme. If that fails, m_error
    // is set but the result stays true, because the theme itself was accepted.
    co_await fetchThemes();
    if (!self) co_return true;
    setLoading(false);
    co_return true;
}

// ---- installing

bool WorkshopService::themeManifestReferencesBundledAssets(const WorkshopTheme& theme) {
    // Tells whether the manifest names a file that must come with the package. A cursorPath of
    // "cursor.png" gives true at once; web addresses, data: values, blanks and values that are not
    // strings are passed over.
    if (!theme.themeJson) return false;
    for (const char* key : {"backgroundPath", "cursorPath", "customCoverPath", "visualizerImagePath",
                            "customParticleImagePath", "customFontPath"}) {
        const QJsonValue value = theme.themeJson->value(QLatin1String(key));
        if (!value.isString()) continue;
        const QString path = value.toString().trimmed();
        if (path.isEmpty()) continue;
        if (path.startsWith(QLatin1String("http://")) || path.startsWith(QLatin1String("https://"))
            || path.startsWith(QLatin1String("data:")))
            continue;
        return true;
    }
    return false;
}

QCoro::Task<std::optional<CustomThemeModel>> WorkshopService::downloadAndInstallTheme(WorkshopTheme theme) {
    QPointer<WorkshopService> self(this);
    m_loading = true;
    m_error.reset();
    Q_EMIT changed();

    std::optional<CustomThemeModel> local;
    QString failure;
    try {
        // Tested before anything else, since the id becomes part of the name given to the import.
        if (!theme.hasSafeId()) throw std::runtime_error("the listing id is not a plain name");
        CustomThemeManager& manager = CustomThemeManager::instance();
        // Either sign is enough to fetch the package: the listing's own flag or a local path in
        // its manifest. Otherwise the theme is built from the listing without a request.
        if (theme.hasAssets || themeManifestReferencesBundledAssets(theme)) {
            // A server path is put on the active host with that host's own scheme (plain http for a
            // local or custom host), which resolving it as a media address would make https.
            const QString raw = theme.rawDownloadUrl.trimmed();
            const QString address = raw.startsWith(QLatin1String("http")) ? SorvaneApiConfig::resolveUrl(raw)
                                                                          : SorvaneApiConfig::url(raw);
            const QUrl url(address);
            if (!isWebAddress(url)) throw std::runtime_error("Не удалось скачать файлы темы");
            HttpRequestOptions options;
            options.timeoutMs = kDownloadTimeoutMs;
            // The limit for unpacked contents also bounds the size of the download.
            options.maxBodyBytes = CustomThemeManager::kMaxUnpackedBytes;
            const HttpResponse response = co_await httpRequest(m_client, url, std::move(options));
            if (!self) co_return std::nullopt;
            if (response.error != QNetworkReply::NoError || response.status != 200)
                throw std::runtime_error("Не удалось скачать файлы темы");
            local = co_await manager.importThemeFromSorvthBytes(response.body, theme.name,
                                                                QStringLiteral("workshop_") + theme.id);
            // The service is checked ahead of the import's result, so nothing below runs on a
            // destroyed object.
            if (!self) co_return std::nullopt;
            if (!local) throw std::runtime_error("Архив темы повреждён или не содержит theme.json");
        } else {
            local = theme.toCustomThemeModel();
        }
        // Saved before it is applied; if saving fails, the exception skips applying and the
        // download count.
        if (!co_await manager.saveTheme(*local)) throw std::runtime_error("the theme could not be saved");
        if (!self) co_return std::nullopt;
        co_await manager.applyTheme(*local);
        if (!self) co_return std::nullopt;
        // The catalogue may have been reloaded meanwhile, and the theme may no longer be in it.
        // The count is raised only in the local copy.
        const int at = indexOf(theme.id);
        if (at >= 0) ++m_themes[at].downloadsCount;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty()) {
        log(QStringLiteral("downloadAndInstallTheme error: ") + failure);
        // The user sees one text for every failure and the cause goes to the log. Dropping local
        // makes the caller get nothing even when the import worked and only saving failed.
        m_error = installFailedText();
        local.reset();
    }
    setLoading(false);
    co_return local;
}

// ---- deleting and likes

QCoro::Task<bool> WorkshopService::deleteTheme(QString id) {
    QPointer<WorkshopService> self(this);
    // An empty listing entry that carries just the id, to apply the same id rule as the other
    // operations.
    WorkshopTheme probe;
    probe.id = id;
    if (!probe.hasSafeId()) co_return false;
    const HttpResponse response = co_await send("DELETE", themeUrl(id), {}, m_writeTimeoutMs);
    // A failure is told by the return value alone: m_error stays as it was and the list keeps the
    // theme.
    if (!self || response.error != QNetworkReply::NoError || response.status != 200) co_return false;
    m_themes.removeIf([&id](const WorkshopTheme& theme) { return theme.id == id; });
    Q_EMIT changed();
    co_return true;
}

QCoro::Task<> WorkshopService::toggleLike(WorkshopTheme theme) {
    QPointer<WorkshopService> self(this);
    if (!SorvaneAccountService::instance().token()) co_return;
    const QString id = theme.id;
    // One request per theme at a time; a second click while the first is waiting is ignored. Every
    // later way out with the service alive must take the id off the set, or the theme could not be
    // liked again.
    if (!theme.hasSafeId() || m_pendingLikes.contains(id)) co_return;
    m_pendingLikes.insert(id);
    const int at = indexOf(id);
    if (at < 0) {
        m_pendingLikes.remove(id);
        co_return;
    }
    // Starts from the entry in the list, not from the argument, which may be an older copy.
    const WorkshopTheme old = m_themes[at];
    const bool liked = !old.isLikedByMe;
    // Shown before the server answers: 5 likes become 6 or 4, and taking a like back at 0 stays at
    // 0.
    const int count = std::max(0, old.likesCount + (liked ? 1 : -1));
    m_themes[at].isLikedByMe = liked;
    m_themes[at].likesCount = count;
    Q_EMIT changed();

    const HttpResponse response = co_await send("POST", themeUrl(id, QStringLiteral("/like")), {}, m_writeTimeoutMs);
    if (!self) co_return;
    const int now = indexOf(id);
    if (now >= 0) {
        bool restore = true;
        if (response.error == QNetworkReply::NoError && response.status == 200) {
            restore = false;
            bool likedNow = liked;
            int countNow = count;
            // An empty body confirms the values already shown.
            if (!response.body.trimmed().isEmpty()) {
                const QJsonDocument document = QJsonDocument::fromJson(response.body);
                const QJsonValue likedValue = document.object().value(QStringLiteral("liked"));
                const QJsonValue countValue = document.object().value(QStringLiteral("likesCount"));
                // Both members may be missing or null, which keeps the shown value. A wrong type
                // or a count with a fraction, such as 12.5, rejects the whole answer, so a good
                // "liked" is not taken over beside a bad count.
                if (!document.isObject() || (!likedValue.isUndefined() && !likedValue.isNull() && !likedValue.isBool())
                    || (!countValue.isUndefined() && !countValue.isNull()
                        && (!countValue.isDouble() || countValue.toDouble() != double(countValue.toInteger())))) {
                    restore = true;
                } else {
                    if (likedValue.isBool()) likedNow = likedValue.toBool();
                    if (countValue.isDouble()) countNow = int(countValue.toInteger());
                }
            }
            if (!restore) {
                m_themes[now].isLikedByMe = likedNow;
                m_themes[now].likesCount = countNow;
            }
        }
        // Reached for a failed request as well as an unusable answer: the entry returns to the
        // copy taken before the change.
        if (restore) m_themes[now] = old;
    }
    m_pendingLikes.remove(id);
    Q_EMIT changed();
}

}  // namespace sorvane
