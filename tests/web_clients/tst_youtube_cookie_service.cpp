/*
 * Drives YoutubeCookieService through parsing, import, storage, signing, clearing and the yt-dlp
 * lookup, and compares results, log lines and files on disk. Tests that use the singleton create a
 * TempHome first and a FreshService after it. Coroutines run to their end in QCoro::waitFor before
 * anything is compared. For yt-dlp a shell script takes the program's place: the service finds it
 * through the settings, and it leaves its arguments and the cookie file in the temporary home for
 * the test to read.
 */
#include "core/web_clients/web_service_hosts.h"
#include "core/web_clients/youtube_cookie_service.h"
#include "core/platform/secret_store.h"
#include "core/platform/settings_store.h"
#include "real_fixtures.h"
#include "temp_home.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include <QCoroTask>

using namespace sorvane;
using namespace sorvane::test;

namespace {

// QVERIFY leaves only the function it stands in, so a failed open marks the test as failed while
// the caller goes on. Parent folders are made first, because opening a QFile does not create them.
void writeFile(const QString& path, const QByteArray& bytes, bool executable = false) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    // Replaces the whole mode. Without the owner's execute bit the system would refuse to start
    // the script.
    if (executable) file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A missing file and an empty one both give an empty array, so a comparison is telling only when
// the expected content is not empty.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The recorded yt-dlp test files, moved onto the video site's domain.
QByteArray recordedOnYouTube(const QString& name) {
    // Under its recorded host the http-only file is refused with two skipped lines, as
    // importRefusesFilesWithoutCookies shows.
    return readRealFixture(QStringLiteral("cookies/") + name).replace("www.foobar.foobar", ".youtube.com");
}

// A stand-in yt-dlp: records its arguments one per line, then behaves as `body` says.
QString writeStandIn(const TempHome& home, const QByteArray& body) {
    const QString path = home.file("bin/yt-dlp");
    // The first loop writes args.txt anew on each run. The second keeps the previous argument in
    // prev, so for "--cookies /tmp/c" it copies /tmp/c. That copy is needed because the service
    // removes its cookie file when the call ends. The body runs last and decides output and exit
    // code.
    writeFile(path,
              "#!/bin/sh\n"
              "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + home.file("args.txt").toUtf8() + "\"\n"
              "for a in \"$@\"; do if [ \"$prev\" = --cookies ]; then cp \"$a\" \"" + home.file("cookies-seen.txt").toUtf8() +
                  "\"; fi; prev=\"$a\"; done\n" + body,
              true);
    SettingsStore::instance().setString(YoutubeCookieService::kYtDlpPathKey, path);
    return path;
}

// Declare it after TempHome: locals are destroyed in reverse order, so the singleton is dropped
// while the temporary home still exists. Resetting at both ends keeps one test's jar out of the
// next.
struct FreshService {
    FreshService() { YoutubeCookieService::resetInstance(); }
    ~FreshService() { YoutubeCookieService::resetInstance(); }
    // The instance is asked for on each use and not cached, so the same variable reaches the new
    // object after a resetInstance in mid-test.
    YoutubeCookieService& operator*() const { return YoutubeCookieService::instance(); }
    YoutubeCookieService* operator->() const { return &YoutubeCookieService::instance(); }
};

}  // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row and takes its columns by name.
class YoutubeCookieServiceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parsesNetscapeFiles_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("skipped");
        // One hour ahead of now, so the first SID line is still valid whenever the test runs.
        const QByteArray future = QByteArray::number(QDateTime::currentSecsSinceEpoch() + 3600);
        QTest::newRow("recorded http-only") << recordedOnYouTube("yt-dlp_httponly_cookies.txt")
                                            << QStringList{"HTTPONLY_COOKIE", "JS_ACCESSIBLE_COOKIE"} << 0;
        // A six-field line is skipped; an expiry that is no integer counts as a session cookie.
        QTest::newRow("recorded malformed") << recordedOnYouTube("yt-dlp_malformed_cookies.txt") << QStringList{"COOKIE"} << 1;
        QTest::newRow("recorded session") << recordedOnYouTube("yt-dlp_session_cookies.txt")
                                          << QStringList{"YoutubeDLExpiresEmpty", "YoutubeDLExpires0"} << 0;
        // Four lines count as skipped: the other site, the expiry at second 1000 of the epoch, the
        // empty name and the garbage line. The header, the blank line and the replaced SID do not
        // count. An expiry of 0 does not mean expired.
        QTest::newRow("other sites, expired, nameless, duplicate")
            << QByteArray("# Netscape HTTP Cookie File\r\n"
                          ".example.com\tTRUE\t/\tTRUE\t0\tOTHER\tx\r\n"
                          ".youtube.com\tTRUE\t/\tTRUE\t1000\tOLD\tx\r\n"
                          ".youtube.com\tTRUE\t/\tTRUE\t0\t\tnameless\r\n"
                          ".youtube.com\tTRUE\t/\tTRUE\t" + future + "\tSID\tfirst\r\n"
                          "accounts.google.com\tTRUE\t/\tTRUE\t0\tLSID\tg  \r\n"
                          ".youtube.com\tTRUE\t/\tTRUE\t0\tSID\tsecond\r\n"
                          "garbage line\n\n")
            << QStringList{"SID", "LSID"} << 4;
    }

    void parsesNetscapeFiles() {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, names);
        QFETCH(int, skipped);
        const auto parsed = YoutubeCookieService::parseNetscapeCookies(QString::fromUtf8(text), QDateTime::currentSecsSinceEpoch());
        QStringList got;
        for (const auto& cookie : parsed.cookies) got.append(cookie.name);
        QCOMPARE(got, names);
        QCOMPARE(parsed.skippedLines, skipped);
        // Only the mixed row names LSID. The names were compared before, so both indexes exist.
        // The value "g  " must lose its trailing blanks and the carriage return.
        if (names.contains("LSID")) {
            QCOMPARE(parsed.cookies[0].value, QStringLiteral("second"));  // the later line wins, in the first's place
            QCOMPARE(parsed.cookies[1].value, QStringLiteral("g"));
        }
    }

    void importFromFileStoresJarAsSecret() {
        TempHome home;
        FreshService service;
        const QString picked = home.file("Downloads/cookies.txt");
        // Gives three cookies in this order: COOKIE from the recording, then SAPISID and PREF. The
        // recording's six-field line is the one skipped.
        writeFile(picked, recordedOnYouTube("yt-dlp_malformed_cookies.txt") +
                              ".youtube.com\tTRUE\t/\tTRUE\t0\tSAPISID\tsapi/123\n.youtube.com\tTRUE\t/\tTRUE\t0\tPREF\tf6=8\n");
        int notifications = 0;
        connect(&*service, &YoutubeCookieService::changed, this, [&] { ++notifications; });
        // This does more than hide the line: the test fails if the exact text does not arrive. It
        // must be set before the call that logs.
        QTest::ignoreMessage(QtDebugMsg, "[YoutubeCookieService] Imported 3 cookies, skipped 1 lines");
        const CookieImportResult imported = QCoro::waitFor(service->importFromNetscapeFile(picked));
        QVERIFY(imported.ok());
        QCOMPARE(imported.count, 3);
        // One signal for the whole import, not one per cookie.
        QCOMPARE(notifications, 1);
        QVERIFY(service->hasCookies());
        QVERIFY(service->hasAuthCookies());
        QCOMPARE(service->cookieHeader(), std::optional<QString>("COOKIE=VALUE; SAPISID=sapi/123; PREF=f6=8"));
        // The path reported is the file the user picked, not the system copy made from it.
        QCOMPARE(service->cookieFilePath(), picked);
        QVERIFY(service->importedAt().isValid());

        // The picked file is copied to the system cookie file, readable by the user only.
        const QString system = YoutubeCookieService::getDefaultCookieFilePath();
        QCOMPARE(readFile(system), readFile(picked));
        QCOMPARE(QFileInfo(system).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

        // The jar is a secret; the settings hold the time and the path only.
        auto& settings = SettingsStore::instance();
        QVERIFY(!settings.contains(YoutubeCookieService::kCookieMapKey));
        QCOMPARE(settings.getString(YoutubeCookieService::kFilePathKey), std::optional<QString>(picked));
        QVERIFY(settings.getInt(YoutubeCookieService::kImportedAtKey).value_or(0) > 0);
        // The raw file is searched, so the value would be found under any key, not just
        // kCookieMapKey.
        QVERIFY(!readFile(settings.filePath()).contains("sapi/123"));
        QVERIFY(QCoro::waitFor(SecretStore::instance().read(YoutubeCookieService::kCookieMapKey)).value_or("").contains("sapi/123"));

        // A restart reads it back.
        TempHome::restart();
        // From here on service reaches a new object, so the count and path checked after init()
        // must come from what was stored.
        YoutubeCookieService::resetInstance();
        QCoro::waitFor(service->init());
        QCOMPARE(service->cookieCount(), 3);
        QCOMPARE(service->cookieFilePath(), picked);
    }

    void importRefusesFilesWithoutCookies() {
        TempHome home;
        FreshService service;
        // One cookie is stored first, to show at the end that refused imports leave the present
        // jar alone.
        QCOMPARE(QCoro::waitFor(service->importCookieMap({{"SID", "keep"}})), 1);
        const QString foreign = realFixture("cookies/yt-dlp_httponly_cookies.txt");
        if (foreign.isEmpty()) QSKIP("recorded fixture missing: cookies/yt-dlp_httponly_cookies.txt");
        QTest::ignoreMessage(QtDebugMsg, "[YoutubeCookieService] No cookies of the video site, skipped 2 lines");
        const CookieImportResult refused = QCoro::waitFor(service->importFromNetscapeFile(foreign));
        QCOMPARE(refused.error, CookieImportResult::Error::Format);
        QCOMPARE(refused.message, QStringLiteral("В файле не найдено куки для youtube.com/google.com"));
        // The count on refusal equals the one cookie still held; the two skipped lines appear in
        // the log.
        QCOMPARE(refused.count, 1);
        const CookieImportResult unreadable = QCoro::waitFor(service->importFromNetscapeFile(home.file("missing.txt")));
        QCOMPARE(unreadable.error, CookieImportResult::Error::Read);
        QVERIFY(unreadable.message.startsWith(QStringLiteral("Не удалось прочитать файл: ")));
        QCOMPARE(service->cookieHeader(), std::optional<QString>("SID=keep"));
    }

    void importCookieMapWritesNetscapeFile() {
        TempHome home;
        FreshService service;
        // An empty map imports nothing and creates no file. This has to be checked first, since
        // the next import writes the file.
        QCOMPARE(QCoro::waitFor(service->importCookieMap({})), 0);
        QVERIFY(!QFileInfo::exists(YoutubeCookieService::getDefaultCookieFilePath()));
        // SID comes twice: c replaces a but keeps the first place, so two cookies remain.
        // Insertion order is kept; sorting by name would put PREF first.
        QCOMPARE(QCoro::waitFor(service->importCookieMap({{"SID", "a"}, {"PREF", "b"}, {"SID", "c"}})), 2);
        QCOMPARE(service->cookieHeader(), std::optional<QString>("SID=c; PREF=b"));
        const QByteArray file = readFile(YoutubeCookieService::getDefaultCookieFilePath());
        // The pairs carry no expiry, so the file gets the largest signed 32-bit number, which as
        // seconds lies in January 2038. A past value would make the parser skip the lines.
        QCOMPARE(file, QByteArray("# Netscape HTTP Cookie File\n# Exported automatically by Sorvane\n"
                                  ".youtube.com\tTRUE\t/\tTRUE\t2147483647\tSID\tc\n"
                                  ".youtube.com\tTRUE\t/\tTRUE\t2147483647\tPREF\tb\n"));
        // What it wrote it reads back.
        const auto parsed = YoutubeCookieService::parseNetscapeCookies(QString::fromUtf8(file), QDateTime::currentSecsSinceEpoch());
        QCOMPARE(parsed.cookies.size(), 2);
        QCOMPARE(service->cookieFilePath(), YoutubeCookieService::getDefaultCookieFilePath());
    }

    void authorizationHeader() {
        TempHome home;
        FreshService service;
        QVERIFY(!service->authorizationHeader().has_value());
        QCoro::waitFor(service->importCookieMap({{"SAPISID", "plain"}, {"LOGIN_INFO", "x"}}));
        const QString origin = WebServiceHosts::youTube();
        // Builds the header apart from the service. For "plain" the SHA-1 input is "1700000000
        // plain " and then the origin. The same stamp is passed to the service, so the clock plays
        // no part.
        auto expected = [&](const QString& value) {
            return QStringLiteral("SAPISIDHASH 1700000000_") +
                   QString::fromLatin1(QCryptographicHash::hash(("1700000000 " + value + " " + origin).toUtf8(),
                                                                QCryptographicHash::Sha1)
                                           .toHex());
        };
        QCOMPARE(service->authorizationHeader(1700000000), std::optional(expected("plain")));
        // The third-party cookie is preferred.
        QCoro::waitFor(service->importCookieMap({{"SAPISID", "plain"}, {"__Secure-3PAPISID", "secure"}}));
        QCOMPARE(service->authorizationHeader(1700000000), std::optional(expected("secure")));
        // An empty value cannot sign. This also shows that an import replaces the jar: had the
        // cookies been merged, __Secure-3PAPISID from the import before would still give a header.
        QCoro::waitFor(service->importCookieMap({{"SAPISID", ""}, {"PREF", "x"}}));
        QVERIFY(!service->authorizationHeader().has_value());
        QVERIFY(service->hasAuthCookies());  // the name is what counts
    }

    void clearForgetsJarButKeepsFile() {
        TempHome home;
        FreshService service;
        QCoro::waitFor(service->importCookieMap({{"SID", "a"}}));
        // Plants an entry under an older name. The key loop below matches on "youtube_cookie", so
        // clear() must remove this one too.
        SettingsStore::instance().setString("tavrine_youtube_cookie_file_path", "/old/path");
        int notifications = 0;
        // Connected after the import, so the single signal counted belongs to clear().
        connect(&*service, &YoutubeCookieService::changed, this, [&] { ++notifications; });
        QCoro::waitFor(service->clear());
        QCOMPARE(notifications, 1);
        QVERIFY(!service->hasCookies());
        QVERIFY(!service->cookieHeader().has_value());
        QCOMPARE(service->cookieFilePath(), QString());
        for (const QString& key : SettingsStore::instance().keys()) QVERIFY2(!key.contains("youtube_cookie"), qPrintable(key));
        QVERIFY(!QCoro::waitFor(SecretStore::instance().read(YoutubeCookieService::kCookieMapKey)).has_value());
        QVERIFY(QFileInfo::exists(YoutubeCookieService::getDefaultCookieFilePath()));
    }

    // An older release kept the jar in the settings file; it moves to the secret store.
    void legacyJarMovesToSecretStore() {
        TempHome home;
        FreshService service;
        SettingsStore::instance().setString("tavrine_youtube_cookie_map", R"({"SID":"legacy","HSID":"h"})");
        QCoro::waitFor(service->init());
        QCOMPARE(service->cookieCount(), 2);
        QVERIFY(service->hasAuthCookies());
        // The old entry has to go as well, or the values would stay readable in the settings file.
        QVERIFY(!SettingsStore::instance().contains("tavrine_youtube_cookie_map"));
        QVERIFY(QCoro::waitFor(SecretStore::instance().read(YoutubeCookieService::kCookieMapKey)).value_or("").contains("legacy"));
    }

    // Nothing stored, but a cookie file lies where yt-dlp or an import left it.
    void initDiscoversCookieFile() {
        TempHome home;
        FreshService service;
        // The new home holds no stored jar, so init() has to turn to this file.
        writeFile(YoutubeCookieService::getDefaultCookieFilePath(), recordedOnYouTube("yt-dlp_session_cookies.txt"));
        int notifications = 0;
        connect(&*service, &YoutubeCookieService::changed, this, [&] { ++notifications; });
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^\\[YoutubeCookieService\\] Loaded 2 cookies from "));
        QCoro::waitFor(service->init());
        QCOMPARE(service->cookieCount(), 2);
        QCOMPARE(notifications, 1);
        QCoro::waitFor(service->init());  // a second run does nothing
        QCOMPARE(notifications, 1);
    }

    void legacyPaths() {
        TempHome home;
        // One step above the cookie file's folder is the folder that holds both the present and
        // the older data folder. cdUp() stays where it is if that parent does not exist.
        QDir parent(QFileInfo(YoutubeCookieService::getDefaultCookieFilePath()).absolutePath());
        parent.cdUp();
        QVERIFY(!YoutubeCookieService::getDefaultCookieFilePath().contains("tavrine"));
        // What exists on disk decides: before this line the present path is returned, after it the
        // older one. Checks and writes must therefore keep their order.
        writeFile(parent.filePath("tavrine/youtube_cookies.txt"), "x");
        QCOMPARE(YoutubeCookieService::getDefaultCookieFilePath(), parent.filePath("tavrine/youtube_cookies.txt"));
        // The older cookie file exists by now, yet the profile folder does not follow it; each of
        // the two is looked up on its own.
        QVERIFY(!YoutubeCookieService::getDedicatedProfileDir().contains("tavrine"));
        QDir().mkpath(parent.filePath("tavrine/ytm_profile"));
        QCOMPARE(YoutubeCookieService::getDedicatedProfileDir(), parent.filePath("tavrine/ytm_profile"));
        QVERIFY(!QFileInfo::exists(parent.filePath("Sorvane/ytm_profile")));
    }

    void ytDlpGivesStreamAddress() {
        TempHome home;
        FreshService service;
        QCoro::waitFor(service->importCookieMap({{"SID", "secret-sid"}}));
        // The single quotes are for the shell: unquoted, the first & would cut the address short.
        writeStandIn(home, "echo 'https://rr1---sn.googlevideo.com/videoplayback?expire=1&itag=251&sig=abc'\n");
        const auto stream = QCoro::waitFor(service->resolveStreamUrl(QStringLiteral("dQw4w9WgXcQ")));
        QCOMPARE(stream, std::optional<QString>("https://rr1---sn.googlevideo.com/videoplayback?expire=1&itag=251&sig=abc"));

        // The arguments arrive as a list, the address last after "--"; the cookies in a private copy.
        const QStringList args = QString::fromUtf8(readFile(home.file("args.txt"))).split('\n', Qt::SkipEmptyParts);
        QVERIFY(args.contains("-g"));
        QCOMPARE(args.value(args.size() - 2), QStringLiteral("--"));
        QCOMPARE(args.last(), WebServiceHosts::youTube() + "/watch?v=dQw4w9WgXcQ");
        const QString cookieCopy = args.value(args.indexOf("--cookies") + 1);
        QVERIFY(!cookieCopy.isEmpty());
        QVERIFY(cookieCopy != YoutubeCookieService::getDefaultCookieFilePath());
        QVERIFY(!QFileInfo::exists(cookieCopy));  // removed after the call
        // The script writes this file only when it saw --cookies followed by a file it could copy,
        // so the check also confirms that the option was passed.
        QVERIFY(readFile(home.file("cookies-seen.txt")).contains("\tSID\tsecret-sid"));
    }

    void ytDlpFailures_data() {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("log");
        // This script and the next exit with 0, so the lookup has to judge the printed text
        // itself.
        QTest::newRow("garbage") << QByteArray("echo 'WARNING: something'; echo 'not an address'\n")
                                 << "[YoutubeCookieService] yt-dlp printed no stream address";
        QTest::newRow("non-web address") << QByteArray("echo 'file:///etc/passwd'\n")
                                         << "[YoutubeCookieService] yt-dlp printed no stream address";
        // The message comes from stderr, and the address in it is replaced before logging, query
        // included.
        QTest::newRow("error exit") << QByteArray("echo 'ERROR: Video unavailable https://x.test/a?sig=1' >&2; exit 1\n")
                                    << "[YoutubeCookieService] yt-dlp failed (exit code 1): ERROR: Video unavailable <stream-url-redacted>";
        // With exec, sleep takes the shell's place, so ending the started process ends the sleep
        // too and leaves no child behind. The 1500 must match the timeout passed in ytDlpFailures.
        QTest::newRow("hangs") << QByteArray("exec sleep 30\n") << "[YoutubeCookieService] yt-dlp timed out after 1500 ms";
    }

    void ytDlpFailures() {
        QFETCH(QByteArray, script);
        QFETCH(QString, log);
        TempHome home;
        FreshService service;
        writeStandIn(home, script);
        QElapsedTimer timer;
        timer.start();
        QTest::ignoreMessage(QtDebugMsg, qPrintable(log));
        QVERIFY(!QCoro::waitFor(service->resolveStreamUrl(QStringLiteral("dQw4w9WgXcQ"), 1500)).has_value());
        // Far below the script's 30 seconds, so the call did not wait for it to finish.
        QVERIFY(timer.elapsed() < 5000);
    }

    void ytDlpMissingOrRefused() {
        TempHome home;
        FreshService service;
        SettingsStore::instance().setString(YoutubeCookieService::kYtDlpPathKey, home.file("nowhere/yt-dlp"));
        QTest::ignoreMessage(QtDebugMsg, "[YoutubeCookieService] yt-dlp not found");
        QVERIFY(!QCoro::waitFor(service->resolveStreamUrl(QStringLiteral("dQw4w9WgXcQ"))).has_value());

        // Something that is no video id never reaches the program (it could pass as an option).
        writeStandIn(home, "echo 'https://a.test/x'\n");
        // An option look-alike, shell characters and an empty id. Each expected message is used up
        // by one log line, so it is set anew in the loop.
        for (const QString& id : {QStringLiteral("--exec=rm"), QStringLiteral("abc; rm -rf"), QStringLiteral("")}) {
            QTest::ignoreMessage(QtDebugMsg, "[YoutubeCookieService] yt-dlp lookup refused: not a video id");
            QVERIFY(!QCoro::waitFor(service->resolveStreamUrl(id)).has_value());
        }
        // The script writes args.txt before anything else, so its absence proves that it was not
        // started.
        QVERIFY(!QFileInfo::exists(home.file("args.txt")));
    }
};

// Creates a QCoreApplication without a GUI, which the event loop in waitFor needs. The moc file is
// included after the class because Q_OBJECT stands in a .cpp file.
QTEST_GUILESS_MAIN(YoutubeCookieServiceTest)
#include "tst_youtube_cookie_service.moc"
