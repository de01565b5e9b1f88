#include "core/api/youtube_cookie_service.h"

#include "core/api/service_http.h"
#include "core/api/web_service_hosts.h"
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

#include <memory>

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

// A JSON string literal, escaped as JSON writes it.
QByteArray jsonString(const QString& text) {
    QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

// The jar as a JSON object whose members keep the jar's order.
QString encodeJar(const CookieList& cookies) {
    QByteArray text = "{";
    for (qsizetype i = 0; i < cookies.size(); ++i) {
        if (i > 0) text += ',';
        text += jsonString(cookies[i].first) + ':' + jsonString(cookies[i].second);
    }
    text += '}';
    return QString::fromUtf8(text);
}

std::optional<CookieList> decodeJar(const QString& text) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    CookieList cookies;
    const QJsonObject object = doc.object();
    for (auto it = object.begin(); it != object.end(); ++it)
        if (!it.key().isEmpty() && it.value().isString()) cookies.append({it.key(), it.value().toString()});
    return cookies;
}

bool sameFile(const QString& a, const QString& b) {
    const QFileInfo fa(a), fb(b);
    if (fa.exists() && fb.exists()) return fa.canonicalFilePath() == fb.canonicalFilePath();
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

}  // namespace

YoutubeCookieService::YoutubeCookieService(QObject* parent) : QObject(parent) {}

YoutubeCookieService& YoutubeCookieService::instance() {
    return ServiceInstance<YoutubeCookieService>::get([] { return new YoutubeCookieService; });
}

void YoutubeCookieService::resetInstance() { ServiceInstance<YoutubeCookieService>::reset(); }

bool YoutubeCookieService::hasAuthCookies() const {
    static const QStringList names = {QStringLiteral("SAPISID"), QStringLiteral("__Secure-3PAPISID"),
                                      QStringLiteral("__Secure-1PAPISID"), QStringLiteral("LOGIN_INFO"),
                                      QStringLiteral("SID")};
    for (const auto& [name, value] : m_cookies)
        if (names.contains(name)) return true;
    return false;
}

std::optional<QString> YoutubeCookieService::cookieHeader() const {
    if (m_cookies.isEmpty()) return std::nullopt;
    QStringList parts;
    for (const auto& [name, value] : m_cookies) parts.append(name + QLatin1Char('=') + value);
    return parts.join(QStringLiteral("; "));
}

std::optional<QString> YoutubeCookieService::authorizationHeader(qint64 nowSecs, const QString& origin) const {
    auto valueOf = [this](const QString& name) -> QString {
        for (const auto& [key, value] : m_cookies)
            if (key == name) return value;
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
        cookies.append({name, fields[6].trimmed()});
    }
    result.cookies = withoutDuplicates(cookies);
    return result;
}

QByteArray YoutubeCookieService::toNetscapeCookieFile(const CookieList& cookies) {
    QByteArray text = "# Netscape HTTP Cookie File\n# Exported automatically by Sorvane\n";
    auto line = [&text](const char* domain, const QString& name, const QString& value) {
        text += QByteArray(domain) + "\tTRUE\t/\tTRUE\t2147483647\t" + name.toUtf8() + '\t' + value.toUtf8() + '\n';
    };
    for (const auto& [name, value] : cookies) {
        // Tabs and line breaks would break the line apart.
        if (name.contains(QLatin1Char('\t')) || name.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\t')) ||
            value.contains(QLatin1Char('\n')))
            continue;
        line(".youtube.com", name, value);
        if (name.contains(QLatin1String("SID"))) line(".google.com", name, value);
    }
    return text;
}

CookieList YoutubeCookieService::withoutDuplicates(const CookieList& cookies) {
    CookieList result;
    for (const auto& cookie : cookies) {
        if (cookie.first.isEmpty()) continue;
        auto it = std::find_if(result.begin(), result.end(), [&](const auto& c) { return c.first == cookie.first; });
        if (it != result.end()) it->second = cookie.second;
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
        if (auto jar = decodeJar(*stored)) co_return *jar;
        qDebug().noquote() << "[YoutubeCookieService] Stored cookie map is not readable";
        co_return CookieList();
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
