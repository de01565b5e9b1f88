#pragma once

#include "core/platform/observable_service.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <optional>

namespace sorvane {

// A cookie of the jar. Two cookies are the same one when their domain, path and name all match: the
// video site and Google set cookies of the same name, which are different cookies.
struct JarCookie {
    QString name;
    QString value;
    QString domain;  // lower case, without the leading dot
    QString path;

    JarCookie() = default;
    // Without a domain, a cookie of the video site (what the jar held before it kept domains).
    JarCookie(QString name, QString value, QString domain = QStringLiteral("youtube.com"), QString path = QStringLiteral("/"));

    bool sameCookie(const JarCookie& other) const {
        return name == other.name && domain == other.domain && path == other.path;
    }
    bool operator==(const JarCookie& other) const { return sameCookie(other) && value == other.value; }
    bool operator<(const JarCookie& other) const;
};

// The jar's cookies in the order they were taken in.
using CookieList = QList<JarCookie>;

// The outcome of importing a cookie file the user picked. A file that cannot be read or holds no cookie
// of the video site is refused with `message` as the text to show; the jar then stays as it was.
struct CookieImportResult {
    enum class Error { None, Read, Format };
    int count = 0;  // cookies in the jar afterwards
    Error error = Error::None;
    QString message;

    bool ok() const { return error == Error::None; }
};

// The process-wide cookie jar of the video site: imported from a Netscape cookie file or captured from
// the sign-in browser, it gives the cookie and SAPISIDHASH authorization headers of the site's internal
// API, and lets the outside program yt-dlp look a video's audio stream up with the same cookies.
//
// The jar itself is a secret and lives in the SecretStore under "sorvane_youtube_cookie_map" (a JSON
// array of {domain, path, name, value}; an older release stored a {name: value} object, read as the
// video site's cookies and rewritten); the import time (ms) and the picked file's path are settings
// ("sorvane_youtube_cookie_imported_at", "sorvane_youtube_cookie_file_path"). The system's own cookie
// file, which yt-dlp reads, is written readable by the user only.
class YoutubeCookieService : public sorvane::ObservableService {
    Q_OBJECT
    Q_PROPERTY(bool hasCookies READ hasCookies NOTIFY changed)
    Q_PROPERTY(bool hasAuthCookies READ hasAuthCookies NOTIFY changed)
    Q_PROPERTY(int cookieCount READ cookieCount NOTIFY changed)
    Q_PROPERTY(QString cookieFilePath READ cookieFilePath NOTIFY changed)
    Q_PROPERTY(QDateTime importedAt READ importedAt NOTIFY changed)

public:
    static constexpr const char* kCookieMapKey = "sorvane_youtube_cookie_map";
    static constexpr const char* kImportedAtKey = "sorvane_youtube_cookie_imported_at";
    static constexpr const char* kFilePathKey = "sorvane_youtube_cookie_file_path";
    // yt-dlp by path; found on PATH when the setting is empty.
    static constexpr const char* kYtDlpPathKey = "sorvane_ytdlp_path";
    static constexpr int kYtDlpTimeoutMs = 20000;

    static YoutubeCookieService& instance();
    // Drops the process-wide jar; the next instance() starts empty (a restart in tests).
    static void resetInstance();

    // Loads the jar from the secret store (or an older release's settings value), the import time and
    // the file path from the settings, and, when the jar is still empty, from the cookie file. Does
    // nothing after its first run; never throws.
    QCoro::Task<> init();

    const CookieList& cookies() const { return m_cookies; }
    bool hasCookies() const { return !m_cookies.isEmpty(); }
    int cookieCount() const { return static_cast<int>(m_cookies.size()); }
    // A cookie named "SAPISID", "__Secure-3PAPISID", "__Secure-1PAPISID", "LOGIN_INFO" or "SID".
    bool hasAuthCookies() const;
    QString cookieFilePath() const { return m_filePath.value_or(QString()); }
    QDateTime importedAt() const { return m_importedAt.value_or(QDateTime()); }

    // "name=value; name=value" in the jar's order, one value per name (the video site's own cookie
    // before Google's of the same name); none for an empty jar.
    std::optional<QString> cookieHeader() const;
    // "SAPISIDHASH <t>_<sha1(t + ' ' + v + ' ' + origin)>" from "__Secure-3PAPISID", else "SAPISID"; none
    // without either. `nowSecs` is the Unix time to sign with (tests); -1 means now. `origin` is the
    // site the request goes to; empty means the video site.
    std::optional<QString> authorizationHeader(qint64 nowSecs = -1, const QString& origin = {}) const;

    // Replaces the jar with `cookies` (a later duplicate of domain, path and name wins) and rewrites the system cookie file;
    // answers the number of cookies held afterwards. An empty list answers 0 and changes nothing.
    QCoro::Task<int> importCookieMap(CookieList cookies);
    // Replaces the jar with the file's cookies of the video site and Google and copies the file to the
    // system cookie file. Refused (see CookieImportResult) when the file cannot be read or holds none.
    QCoro::Task<CookieImportResult> importFromNetscapeFile(QString path);
    // Empties the jar and forgets the import; the cookie file on disk stays.
    QCoro::Task<> clear();

    static QString getDedicatedProfileDir();
    static QString getDefaultCookieFilePath();

    struct ParsedCookieFile {
        CookieList cookies;
        int skippedLines = 0;  // data lines not taken: malformed, expired, nameless or of other sites
    };
    // The Netscape cookie format, keeping cookies of the video site and Google only.
    static ParsedCookieFile parseNetscapeCookies(const QString& text, qint64 nowSecs);
    static QByteArray toNetscapeCookieFile(const CookieList& cookies);

    // yt-dlp as configured, else found on PATH; empty when there is none.
    static QString ytDlpProgram();

    struct YtDlpRun {
        bool found = false;     // a program was there to start
        bool started = false;
        bool timedOut = false;  // killed after the limit
        int exitCode = -1;      // -1 unless it ended by itself
        QByteArray standardOutput;
        QByteArray standardError;
        QString error;          // why it did not start
        bool succeeded() const { return started && !timedOut && exitCode == 0; }
    };
    // Runs yt-dlp with `arguments` handed over as they are (no shell), its input closed, and kills it
    // when it runs past `timeoutMs`. For the stream lookup and the sign-in's cookie extraction.
    static QCoro::Task<YtDlpRun> runYtDlp(QStringList arguments, int timeoutMs);
    // The direct audio stream address of a video, asked of yt-dlp with the jar's cookies. None when
    // yt-dlp is missing, fails, hangs past `timeoutMs` (it is killed) or prints no address.
    QCoro::Task<std::optional<QString>> resolveStreamUrl(QString videoId, int timeoutMs = kYtDlpTimeoutMs);
    static bool isValidVideoId(const QString& videoId);

private:
    explicit YoutubeCookieService(QObject* parent = nullptr);
    friend struct std::default_delete<YoutubeCookieService>;

    static CookieList withoutDuplicates(const CookieList& cookies);
    // The stored form of the jar, and back; `olderForm` tells a {name: value} object of an older release.
    static QString encodeJar(const CookieList& cookies);
    static std::optional<CookieList> decodeJar(const QString& text, bool* olderForm = nullptr);
    // One cookie per name as the video site is sent them.
    CookieList headerCookies() const;
    bool writeSystemCookieFile(QString* error) const;
    QCoro::Task<> persist();
    QCoro::Task<CookieList> loadStoredJar();

    CookieList m_cookies;
    std::optional<QDateTime> m_importedAt;
    std::optional<QString> m_filePath;
    bool m_initialized = false;
};

}  // namespace sorvane
