#include "core/web_clients/youtube_cookie_service.h"

#include "core/service_http/service_http.h"
#include "core/web_clients/web_service_hosts.h"
#include "core/platform/app_paths.h"
#include "core/platform/json_file.h"
#include "core/platform/log.h"
#include "core/platform/secret_store.h"
#include "core/platform/service_instance.h"
#include "core/platform/settings_store.h"

#include <QCoroProcess>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>

#include <memory>
#include <tuple>

namespace sorvane {

namespace {

const QString kYouTubeDomain = QStringLiteral("youtube.com");
const QString kGoogleDomain = QStringLiteral("google.com");

// The folder beside ours where the former release kept its files.
QString legacyRoamingPath(const QString& name) {
    QDir parent(AppPaths::roamingAppData());
    parent.cdUp();
    return parent.filePath(QStringLiteral("tavrine/") + name);
}

QString normalDomain(QString domain) {
    domain = domain.trimmed().toLower();
    while (domain.startsWith(QLatin1Char('.'))) domain.remove(0, 1);
    return domain;
}

bool onDomain(const QString& domain, const QString& site) {
    return !site.isEmpty() && (domain == site || domain.endsWith(QLatin1Char('.') + site));
}

// The video site: youtube.com, and the sites the music and video hosts are set to.
bool onVideoSite(const QString& domain) {
    if (onDomain(domain, kYouTubeDomain)) return true;
    for (const QString& base : {WebServiceHosts::youTubeMusic(), WebServiceHosts::youTube()}) {
        const QString host = QUrl(base).host().toLower();
        const QStringList labels = host.split(QLatin1Char('.'));
        const QString site = labels.size() > 2 ? labels.mid(labels.size() - 2).join(QLatin1Char('.')) : host;
        if (onDomain(domain, site)) return true;
    }
    return false;
}

bool sameFile(const QString& a, const QString& b) {
    const QFileInfo fa(a), fb(b);
    if (fa.exists() && fb.exists()) return fa.canonicalFilePath() == fb.canonicalFilePath();
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

}  // namespace

JarCookie::JarCookie(QString name, QString value, QString domain, QString path)
    : name(std::move(name)), value(std::move(value)), domain(normalDomain(domain)), path(path.isEmpty() ? QStringLiteral("/") : path) {}

bool JarCookie::operator<(const JarCookie& other) const {
    return std::tie(name, domain, path, value) < std::tie(other.name, other.domain, other.path, other.value);
}

YoutubeCookieService::YoutubeCookieService(QObject* parent) : ObservableService(parent) {}

QString YoutubeCookieService::encodeJar(const CookieList& cookies) {
    QJsonArray array;
    for (const JarCookie& cookie : cookies)
        array.append(QJsonObject{{QStringLiteral("domain"), cookie.domain},
                                 {QStringLiteral("path"), cookie.path},
                                 {QStringLiteral("name"), cookie.name},
                                 {QStringLiteral("value"), cookie.value}});
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

std::optional<CookieList> YoutubeCookieService::decodeJar(const QString& text, bool* olderForm) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !(doc.isObject() || doc.isArray())) return std::nullopt;
    if (olderForm) *olderForm = doc.isObject();
    CookieList cookies;
    if (doc.isObject()) {
        // The older form kept names only; its cookies were the video site's (its cookie file put them there).
        const QJsonObject object = doc.object();
        for (auto it = object.begin(); it != object.end(); ++it)
            if (!it.key().isEmpty() && it.value().isString()) cookies.append({it.key(), it.value().toString()});
        return cookies;
    }
    for (const QJsonValue& value : doc.array()) {
        const QJsonObject o = value.toObject();
        const QString name = o.value(QLatin1String("name")).toString();
        const QString domain = o.value(QLatin1String("domain")).toString();
        if (name.isEmpty() || normalDomain(domain).isEmpty() || !o.value(QLatin1String("value")).isString()) continue;
        cookies.append({name, o.value(QLatin1String("value")).toString(), domain, o.value(QLatin1String("path")).toString()});
    }
    return cookies;
}

CookieList YoutubeCookieService::headerCookies() const {
    // Of one name, the video site's own before Google's, and one for the whole site before one for a
    // sub-path (the API's paths lie outside those); among equals the later.
    auto rank = [](const JarCookie& c) { return (onVideoSite(c.domain) ? 2 : 0) + (c.path == QLatin1String("/") ? 1 : 0); };
    CookieList sent;
    for (const JarCookie& cookie : m_cookies) {
        auto same = std::find_if(sent.begin(), sent.end(), [&](const JarCookie& c) { return c.name == cookie.name; });
        if (same == sent.end()) sent.append(cookie);
        else if (rank(cookie) >= rank(*same)) *same = cookie;
    }
    return sent;
}

YoutubeCookieService& YoutubeCookieService::instance() {
    return ServiceInstance<YoutubeCookieService>::get([] { return new YoutubeCookieService; });
}

void YoutubeCookieService::resetInstance() { ServiceInstance<YoutubeCookieService>::reset(); }

bool YoutubeCookieService::hasAuthCookies() const {
    static const QStringList names = {QStringLiteral("SAPISID"), QStringLiteral("__Secure-3PAPISID"),
                                      QStringLiteral("__Secure-1PAPISID"), QStringLiteral("LOGIN_INFO"),
                                      QStringLiteral("SID")};
    for (const JarCookie& cookie : m_cookies)
        if (names.contains(cookie.name)) return true;
    return false;
}

std::optional<QString> YoutubeCookieService::cookieHeader() const {
    if (m_cookies.isEmpty()) return std::nullopt;
    QStringList parts;
    for (const JarCookie& cookie : headerCookies()) parts.append(cookie.name + QLatin1Char('=') + cookie.value);
    return parts.join(QStringLiteral("; "));
}

std::optional<QString> YoutubeCookieService::authorizationHeader(qint64 nowSecs, const QString& origin) const {
    const CookieList sent = headerCookies();
    auto valueOf = [&sent](const QString& name) -> QString {
        for (const JarCookie& cookie : sent)
            if (cookie.name == name) return cookie.value;
        return {};
    };
    QString sapisid = valueOf(QStringLiteral("__Secure-3PAPISID"));
    if (sapisid.isEmpty()) sapisid = valueOf(QStringLiteral("SAPISID"));
    if (sapisid.isEmpty()) return std::nullopt;
    const qint64 t = nowSecs >= 0 ? nowSecs : QDateTime::currentSecsSinceEpoch();
    const QString signed_ = QString::number(t) + QLatin1Char(' ') + sapisid + QLatin1Char(' ') +
                            (origin.isEmpty() ? WebServiceHosts::youTube() : origin);
    const QByteArray hash = QCryptographicHash::hash(signed_.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QStringLiteral("SAPISIDHASH ") + QString::number(t) + QLatin1Char('_') + QString::fromLatin1(hash);
}

QString YoutubeCookieService::getDedicatedProfileDir() {
    const QString current = AppPaths::roamingAppData() + QStringLiteral("/ytm_profile");
    const QString legacy = legacyRoamingPath(QStringLiteral("ytm_profile"));
    if (!QFileInfo(current).isDir() && QFileInfo(legacy).isDir()) return legacy;
    return current;
}

QString YoutubeCookieService::getDefaultCookieFilePath() {
    const QString current = AppPaths::roamingAppData() + QStringLiteral("/youtube_cookies.txt");
    const QString legacy = legacyRoamingPath(QStringLiteral("youtube_cookies.txt"));
    if (!QFileInfo::exists(current) && QFileInfo::exists(legacy)) return legacy;
    return current;
}

// Netscape cookie file, one cookie per line:
//   domain <TAB> include-subdomains <TAB> path <TAB> secure <TAB> expiry <TAB> name <TAB> value
// "#" starts a comment, except "#HttpOnly_" which prefixes the domain of an HTTP-only cookie.
YoutubeCookieService::ParsedCookieFile YoutubeCookieService::parseNetscapeCookies(const QString& text, qint64 nowSecs) {
    ParsedCookieFile result;
    CookieList cookies;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        while (!line.isEmpty() && line.back().isSpace()) line.chop(1);
        if (line.isEmpty()) continue;
        if (line.startsWith(QLatin1Char('#'))) {
            if (!line.startsWith(QLatin1String("#HttpOnly_"))) continue;
            line = line.mid(10);
        }
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() < 7) {
            ++result.skippedLines;
            continue;
        }
        const QString domain = fields[0].trimmed();
        if (!domain.contains(kYouTubeDomain) && !domain.contains(kGoogleDomain)) {
            ++result.skippedLines;
            continue;
        }
        bool isNumber = false;
        const qint64 expiry = fields[4].trimmed().toLongLong(&isNumber);
        if (isNumber && expiry != 0 && expiry < nowSecs) {
            ++result.skippedLines;
            continue;
        }
        const QString name = fields[5].trimmed();
        if (name.isEmpty()) {
            ++result.skippedLines;
            continue;
        }
        cookies.append({name, fields[6].trimmed(), domain, fields[2].trimmed()});
    }
    result.cookies = withoutDuplicates(cookies);
    return result;
}

QByteArray YoutubeCookieService::toNetscapeCookieFile(const CookieList& cookies) {
    QByteArray text = "# Netscape HTTP Cookie File\n# Exported automatically by Sorvane\n";
    auto breaks = [](const QString& field) {
        return field.contains(QLatin1Char('\t')) || field.contains(QLatin1Char('\n')) || field.contains(QLatin1Char('\r'));
    };
    for (const JarCookie& cookie : cookies) {
        // Tabs and line breaks would break the line apart.
        if (breaks(cookie.name) || breaks(cookie.value) || breaks(cookie.domain) || breaks(cookie.path)) continue;
        text += '.' + cookie.domain.toUtf8() + "\tTRUE\t" + cookie.path.toUtf8() + "\tTRUE\t2147483647\t" + cookie.name.toUtf8() +
                '\t' + cookie.value.toUtf8() + '\n';
    }
    return text;
}

CookieList YoutubeCookieService::withoutDuplicates(const CookieList& cookies) {
    CookieList result;
    for (const auto& cookie : cookies) {
        if (cookie.name.isEmpty()) continue;
        auto it = std::find_if(result.begin(), result.end(), [&](const JarCookie& c) { return c.sameCookie(cookie); });
        if (it != result.end()) it->value = cookie.value;
        else result.append(cookie);
    }
    return result;
}

bool YoutubeCookieService::writeSystemCookieFile(QString* error) const {
    const QString path = getDefaultCookieFilePath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        *error = QStringLiteral("cannot create the folder of ") + path;
        return false;
    }
    if (!writeFileAtomically(path, toNetscapeCookieFile(m_cookies), true)) {
        *error = QStringLiteral("cannot write ") + path;
        return false;
    }
    return true;
}

QCoro::Task<CookieList> YoutubeCookieService::loadStoredJar() {
    const QString key = QString::fromLatin1(kCookieMapKey);
    if (const auto stored = co_await SecretStore::instance().read(key)) {
        bool olderForm = false;
        auto jar = decodeJar(*stored, &olderForm);
        if (!jar) {
            qDebug().noquote() << "[YoutubeCookieService] Stored cookie map is not readable";
            co_return CookieList();
        }
        if (olderForm && !jar->isEmpty()) {
            // Rewritten keyed by domain, path and name; the older form stays where the rewrite fails.
            if (!co_await SecretStore::instance().write(key, encodeJar(*jar)))
                qDebug().noquote() << "[YoutubeCookieService] could not rewrite the stored cookie map";
        }
        co_return *jar;
    }
    // An older release kept the jar in the settings file in the clear: move it to the secret store.
    auto& settings = SettingsStore::instance();
    const QString legacyKey = settings.keyWithLegacyFallback(key);
    const auto legacy = settings.getString(legacyKey);
    if (!legacy) co_return CookieList();
    const auto jar = decodeJar(*legacy);
    if (!jar) {
        qDebug().noquote() << "[YoutubeCookieService] Stored cookie map is not readable";
        co_return CookieList();
    }
    if (co_await SecretStore::instance().write(key, encodeJar(*jar))) {
        settings.remove(key);
        settings.remove(SettingsStore::legacyKey(key));
    }
    co_return *jar;
}

QCoro::Task<> YoutubeCookieService::init() {
    if (m_initialized) co_return;
    try {
        m_cookies = withoutDuplicates(co_await loadStoredJar());
    } catch (const std::exception& error) {
        qDebug().noquote() << "[YoutubeCookieService] load cookie map error: " + QString::fromUtf8(error.what());
    }
    auto& settings = SettingsStore::instance();
    if (const auto at = settings.getInt(settings.keyWithLegacyFallback(QString::fromLatin1(kImportedAtKey))); at && *at > 0)
        m_importedAt = QDateTime::fromMSecsSinceEpoch(*at);
    if (const auto path = settings.getString(settings.keyWithLegacyFallback(QString::fromLatin1(kFilePathKey)));
        path && !path->isEmpty())
        m_filePath = *path;

    // Discovery: with nothing stored, a cookie file left by an import or by yt-dlp still signs us in.
    if (m_cookies.isEmpty()) {
        QStringList candidates;
        if (m_filePath) candidates.append(*m_filePath);
        candidates.append(getDefaultCookieFilePath());
        for (const QString& candidate : candidates) {
            QFile file(candidate);
            if (!file.exists()) continue;
            if (!file.open(QIODevice::ReadOnly)) {
                qDebug().noquote() << "[YoutubeCookieService] read cookie file error: " + file.errorString();
                continue;
            }
            const ParsedCookieFile parsed =
                parseNetscapeCookies(QString::fromUtf8(file.readAll()), QDateTime::currentSecsSinceEpoch());
            if (parsed.cookies.isEmpty()) continue;
            m_cookies = parsed.cookies;
            qDebug().noquote() << QStringLiteral("[YoutubeCookieService] Loaded %1 cookies from %2")
                                      .arg(m_cookies.size())
                                      .arg(candidate);
            break;
        }
    }
    m_initialized = true;
    Q_EMIT changed();
}

QCoro::Task<> YoutubeCookieService::persist() {
    bool ok = co_await SecretStore::instance().write(QString::fromLatin1(kCookieMapKey), encodeJar(m_cookies));
    auto& settings = SettingsStore::instance();
    if (m_importedAt) ok = settings.setInt(QString::fromLatin1(kImportedAtKey), m_importedAt->toMSecsSinceEpoch()) && ok;
    if (m_filePath) ok = settings.setString(QString::fromLatin1(kFilePathKey), *m_filePath) && ok;
    if (!ok) qDebug().noquote() << "YoutubeCookieService save error: could not store the cookie jar";
}

QCoro::Task<int> YoutubeCookieService::importCookieMap(CookieList cookies) {
    cookies = withoutDuplicates(cookies);
    if (cookies.isEmpty()) co_return 0;
    m_cookies = cookies;
    m_importedAt = QDateTime::currentDateTime();
    QString error;
    if (writeSystemCookieFile(&error)) m_filePath = getDefaultCookieFilePath();
    else qDebug().noquote() << "[YoutubeCookieService] write cookie file error: " + error;
    Q_EMIT changed();
    co_await persist();
    co_return cookieCount();
}

QCoro::Task<CookieImportResult> YoutubeCookieService::importFromNetscapeFile(QString path) {
    CookieImportResult result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = CookieImportResult::Error::Read;
        result.message = QStringLiteral("Не удалось прочитать файл: ") + file.errorString();
        result.count = cookieCount();
        co_return result;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    const ParsedCookieFile parsed = parseNetscapeCookies(QString::fromUtf8(bytes), QDateTime::currentSecsSinceEpoch());
    if (parsed.cookies.isEmpty()) {
        qDebug().noquote() << QStringLiteral("[YoutubeCookieService] No cookies of the video site, skipped %1 lines")
                                  .arg(parsed.skippedLines);
        result.error = CookieImportResult::Error::Format;
        result.message = QStringLiteral("В файле не найдено куки для ") + kYouTubeDomain + QLatin1Char('/') + kGoogleDomain;
        result.count = cookieCount();
        co_return result;
    }
    qDebug().noquote() << QStringLiteral("[YoutubeCookieService] Imported %1 cookies, skipped %2 lines")
                              .arg(parsed.cookies.size())
                              .arg(parsed.skippedLines);
    m_cookies = parsed.cookies;
    m_importedAt = QDateTime::currentDateTime();
    m_filePath = path;
    const QString target = getDefaultCookieFilePath();
    if (!sameFile(path, target)) {
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !writeFileAtomically(target, bytes, true))
            qDebug().noquote() << "[YoutubeCookieService] copy cookie file error: cannot write " + target;
    }
    Q_EMIT changed();
    co_await persist();
    result.count = cookieCount();
    co_return result;
}

QCoro::Task<> YoutubeCookieService::clear() {
    m_cookies.clear();
    m_importedAt.reset();
    m_filePath.reset();
    Q_EMIT changed();
    bool ok = co_await SecretStore::instance().remove(QString::fromLatin1(kCookieMapKey));
    auto& settings = SettingsStore::instance();
    for (const char* key : {kCookieMapKey, kImportedAtKey, kFilePathKey}) {
        const QString name = QString::fromLatin1(key);
        ok = settings.remove(name) && ok;
        ok = settings.remove(SettingsStore::legacyKey(name)) && ok;
    }
    if (!ok) qDebug().noquote() << "YoutubeCookieService clear error: could not remove the stored cookies";
}

QString YoutubeCookieService::ytDlpProgram() {
    const QString configured =
        SettingsStore::instance().getString(QString::fromLatin1(kYtDlpPathKey)).value_or(QString()).trimmed();
    if (!configured.isEmpty()) return QFileInfo(configured).isExecutable() ? configured : QString();
    return QStandardPaths::findExecutable(QStringLiteral("yt-dlp"));
}

bool YoutubeCookieService::isValidVideoId(const QString& videoId) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{11}$"));
    return pattern.match(videoId).hasMatch();
}

QCoro::Task<std::optional<QString>> YoutubeCookieService::resolveStreamUrl(QString videoId, int timeoutMs) {
    if (!isValidVideoId(videoId)) {
        qDebug().noquote() << "[YoutubeCookieService] yt-dlp lookup refused: not a video id";
        co_return std::nullopt;
    }
    const QString program = ytDlpProgram();
    if (program.isEmpty()) {
        qDebug().noquote() << "[YoutubeCookieService] yt-dlp not found";
        co_return std::nullopt;
    }
    QStringList arguments = {QStringLiteral("--ignore-config"), QStringLiteral("--no-playlist"),
                             QStringLiteral("--no-warnings"),   QStringLiteral("-f"),
                             QStringLiteral("bestaudio/best"),  QStringLiteral("-g")};
    // yt-dlp writes its cookie jar back when it ends: give it a private copy, removed with this call.
    std::unique_ptr<QTemporaryFile> cookieFile;
    if (!m_cookies.isEmpty()) {
        cookieFile = std::make_unique<QTemporaryFile>(AppPaths::temporary() + QStringLiteral("/ytdlp-cookies-XXXXXX.txt"));
        if (cookieFile->open()) {
            cookieFile->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            cookieFile->write(toNetscapeCookieFile(m_cookies));
            cookieFile->flush();
            arguments << QStringLiteral("--cookies") << cookieFile->fileName();
        }
    }
    arguments << QStringLiteral("--") << WebServiceHosts::youTube() + QStringLiteral("/watch?v=") + videoId;

    const YtDlpRun run = co_await runYtDlp(arguments, timeoutMs);
    if (!run.started) {
        qDebug().noquote() << "[YoutubeCookieService] yt-dlp could not be started: " + run.error;
        co_return std::nullopt;
    }
    if (run.timedOut) {
        qDebug().noquote() << QStringLiteral("[YoutubeCookieService] yt-dlp timed out after %1 ms").arg(timeoutMs);
        co_return std::nullopt;
    }
    if (!run.succeeded()) {
        const QString detail = QString::fromUtf8(run.standardError).trimmed().section(QLatin1Char('\n'), -1);
        qDebug().noquote() << QStringLiteral("[YoutubeCookieService] yt-dlp failed (exit code %1): %2")
                                  .arg(run.exitCode)
                                  .arg(redactStreamUrls(detail.left(300)));
        co_return std::nullopt;
    }
    const QString output = QString::fromUtf8(run.standardOutput);
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        const QUrl url(line.trimmed(), QUrl::StrictMode);
        if (isWebAddress(url)) co_return url.toString(QUrl::FullyEncoded);
    }
    qDebug().noquote() << "[YoutubeCookieService] yt-dlp printed no stream address";
    co_return std::nullopt;
}

QCoro::Task<YoutubeCookieService::YtDlpRun> YoutubeCookieService::runYtDlp(QStringList arguments, int timeoutMs) {
    YtDlpRun run;
    const QString program = ytDlpProgram();
    if (program.isEmpty()) {
        run.error = QStringLiteral("yt-dlp not found");
        co_return run;
    }
    run.found = true;
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    run.started = co_await qCoro(process).start(program, arguments, QIODevice::ReadOnly,
                                                std::chrono::milliseconds(std::clamp(timeoutMs, 1, 5000)));
    if (!run.started) {
        run.error = process.errorString();
        co_return run;
    }
    if (!co_await qCoro(process).waitForFinished(std::chrono::milliseconds(timeoutMs))) {
        run.timedOut = true;
        process.kill();
        co_await qCoro(process).waitForFinished(std::chrono::milliseconds(2000));
        co_return run;
    }
    run.standardOutput = process.readAllStandardOutput();
    run.standardError = process.readAllStandardError();
    if (process.exitStatus() == QProcess::NormalExit) run.exitCode = process.exitCode();
    co_return run;
}

}  // namespace sorvane
