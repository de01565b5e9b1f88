/*
 * Checks how SorvaneApiConfig chooses the API host from the settings and builds addresses on it,
 * and how SorvaneHttpOverrides moves requests for the own domain to the host in use. The address
 * tables only compute strings for the real host names, in modes that send no probe. The tests that
 * do send requests put loopback servers in place of both API hosts through the settings. The
 * config is a singleton that reads settings when it is created, so startWith() must come first,
 * and init() must have finished before the chosen host can be relied on.
 */
#include "core/platform/http_client.h"
#include "core/platform/settings_store.h"
#include "core/server_api/sorvane_api_config.h"
#include "core/server_api/sorvane_http_overrides.h"
#include "loopback_http_server.h"
#include "temp_home.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QNetworkReply>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace sorvane;
using sorvane::test::FakeResponse;
using sorvane::test::LoopbackHttpServer;
using sorvane::test::TempHome;

namespace {

// The first three replace the built-in hosts and the own domain, which is how loopback servers can
// stand in for the API. The other three hold the routing choice and the host remembered from an
// earlier start.
const QString kDirectKey = QStringLiteral("sorvane_api_direct_host");
const QString kGlobalKey = QStringLiteral("sorvane_api_global_host");
const QString kDomainKey = QStringLiteral("sorvane_api_own_domain");
const QString kModeKey = QStringLiteral("sorvane_routing_mode");
const QString kCustomKey = QStringLiteral("sorvane_custom_host");
const QString kLastKey = QStringLiteral("sorvane_last_active_host");

// Writes the settings, then starts the config as a new process would and runs its init.
void startWith(const QList<QPair<QString, QString>>& settings) {
    // The order matters: the old config goes first, the settings are reopened and written, and
    // only then is the new config created, so that it sees them. init() is left to the caller,
    // which lets hostChoice look at the state before it has run.
    SorvaneApiConfig::resetInstance();
    TempHome::restart();
    for (const auto& [key, value] : settings) SettingsStore::instance().setString(key, value);
    SorvaneApiConfig::instance();
}

}  // namespace

class ServerApiConfigTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempHome> home;

private Q_SLOTS:
    // Installed once for the whole program, so the address rewriting is active in every test here.
    void initTestCase() { SorvaneHttpOverrides::install(); }
    void init() { home = std::make_unique<TempHome>(); }
    void cleanup() {
        SorvaneApiConfig::resetInstance();
        // One test sets a hook that refers to a local list of its own. The hook has to be gone
        // before another request could call it.
        HttpClientFactory::setProxyChoiceHook({});
        home.reset();
    }

    // Builders and the media address rule, against the real host names.
    void buildersAndMediaAddresses_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("custom");
        // A small notation: a builder's name calls that builder, while "url:" and "resolve:" pass
        // the rest of the text as the argument.
        QTest::addColumn<QString>("expr");
        QTest::addColumn<QString>("expected");

        // The test program itself serves as a local file that is sure to exist.
        const QString exe = QCoreApplication::applicationFilePath();
        QTest::newRow("base") << "direct" << "" << "baseUrl" << "https://api.sorvane.app/api/v1";
        QTest::newRow("playlists") << "direct" << "" << "playlistsUrl" << "https://api.sorvane.app/api/v1/playlists";
        QTest::newRow("storage") << "global" << "" << "storageUrl" << "https://global.sorvane.app/api/v1/tracks/storage";
        QTest::newRow("audio") << "direct" << "" << "audioBaseUrl" << "https://api.sorvane.app/api/v1/tracks/audio";
        QTest::newRow("workshop") << "direct" << "" << "workshopUrl" << "https://api.sorvane.app/api/v1/workshop";
        QTest::newRow("jam ws") << "direct" << "" << "wsBaseUrl" << "wss://api.sorvane.app/api/v1/jam/ws";
        QTest::newRow("url without slash") << "direct" << "" << "url:api/v1/integrations/config"
                                           << "https://api.sorvane.app/api/v1/integrations/config";
        QTest::newRow("url with slash") << "direct" << "" << "url:/api/v1/integrations/config"
                                        << "https://api.sorvane.app/api/v1/integrations/config";
        // A private address with a port is reached over plain http, and the next row shows the
        // matching ws in place of wss.
        QTest::newRow("private ip with port: http") << "custom" << "192.168.1.20:8080" << "baseUrl"
                                                    << "http://192.168.1.20:8080/api/v1";
        QTest::newRow("private ip with port: ws") << "custom" << "192.168.1.20:8080" << "wsBaseUrl"
                                                  << "ws://192.168.1.20:8080/api/v1/jam/ws";
        // The same host gives http in baseUrl but https here: resolveUrl() does not take over the
        // builders' scheme rule for relative paths.
        QTest::newRow("private ip, relative media still https") << "custom" << "192.168.1.20:8080"
                                                                << "resolve:/uploads/a.png"
                                                                << "https://192.168.1.20:8080/uploads/a.png";
        // With a port in the custom host, a full address on the own domain is left as it is,
        // whereas the mirror and direct rows below do get the active host.
        QTest::newRow("own address kept when the host has a port") << "custom" << "192.168.1.20:8080"
                                                                   << "resolve:https://global.sorvane.app/a.png"
                                                                   << "https://global.sorvane.app/a.png";
        QTest::newRow("foreign custom host without port: https") << "custom" << "music.example.org" << "url:/x"
                                                                 << "https://music.example.org/x";
        QTest::newRow("foreign custom host without port: wss") << "custom" << "music.example.org" << "wsBaseUrl"
                                                               << "wss://music.example.org/api/v1/jam/ws";
        QTest::newRow("only 172.16. counts as private") << "custom" << "172.17.0.3" << "baseUrl"
                                                        << "https://172.17.0.3/api/v1";
        // A host under the own domain keeps https even with a port, unlike the private address
        // above.
        QTest::newRow("own domain with port is not custom") << "custom" << "dev.sorvane.app:8443" << "baseUrl"
                                                            << "https://dev.sorvane.app:8443/api/v1";

        // A blank text comes back unchanged, blanks included. Trimming applies once there is
        // something else in it, as the next row shows.
        QTest::newRow("blank kept") << "direct" << "" << "resolve:   " << "   ";
        QTest::newRow("relative path trimmed") << "direct" << "" << "resolve:  /api/v1/sorvy-sound/tracks/7/cover  "
                                               << "https://api.sorvane.app/api/v1/sorvy-sound/tracks/7/cover";
        QTest::newRow("foreign address") << "direct" << "" << "resolve: https://i1.sndcdn.com/a-large.jpg "
                                         << "https://i1.sndcdn.com/a-large.jpg";
        // Only the host is exchanged: the query, the escaped blank and the fragment must come out
        // exactly as they went in.
        QTest::newRow("mirror address to direct") << "direct" << "" << "resolve:https://global.sorvane.app/api/v1/a?b=1&c=%20#f"
                                                  << "https://api.sorvane.app/api/v1/a?b=1&c=%20#f";
        // The port belongs to the address and not to the host being replaced, so 8443 stays.
        QTest::newRow("direct address to mirror") << "global" << "" << "resolve:https://api.sorvane.app:8443/x"
                                                  << "https://global.sorvane.app:8443/x";
        QTest::newRow("subdomain of own domain") << "direct" << "" << "resolve:https://cdn.sorvane.app/c.jpg"
                                                 << "https://api.sorvane.app/c.jpg";
        // The own domain has to be the end of the host name. Here it stands at the front, so the
        // address counts as foreign.
        QTest::newRow("look-alike host untouched") << "direct" << "" << "resolve:https://sorvane.app.evil.com/c.jpg"
                                                   << "https://sorvane.app.evil.com/c.jpg";
        // Starts with a slash like an API path, but must not be given a host. The file need not
        // exist for that; the next row covers a path that is recognised because it does.
        QTest::newRow("local file in the home folder") << "direct" << "" << "resolve:/home/ann/Music/cover.jpg"
                                                       << "/home/ann/Music/cover.jpg";
        QTest::newRow("existing local file") << "direct" << "" << "resolve:" + exe << exe;
        QTest::newRow("file address") << "direct" << "" << "resolve:file:///srv/music/a.flac"
                                      << "file:///srv/music/a.flac";
        QTest::newRow("protocol-relative foreign") << "direct" << "" << "resolve://cdn.example.com/a.jpg"
                                                   << "//cdn.example.com/a.jpg";
        // The host is exchanged although the address has no scheme, and none is added.
        QTest::newRow("protocol-relative own") << "direct" << "" << "resolve://global.sorvane.app/a.jpg"
                                               << "//api.sorvane.app/a.jpg";
        QTest::newRow("not an address") << "direct" << "" << "resolve:just some words" << "just some words";
    }
    void buildersAndMediaAddresses() {
        QFETCH(QString, mode);
        QFETCH(QString, custom);
        QFETCH(QString, expr);
        QFETCH(QString, expected);
        // Both settings are written for every row, so the custom host is an empty text in the
        // other modes.
        startWith({{kModeKey, mode}, {kCustomKey, custom}});
        // The mode takes effect in init(), so the builders may be asked only after it has
        // finished.
        QCoro::waitFor(SorvaneApiConfig::instance().init());

        QString actual;
        // mid(4) and mid(8) cut off "url:" and "resolve:", blanks after the colon included. A
        // misspelt expression leaves the result empty and fails the comparison.
        if (expr.startsWith("url:")) actual = SorvaneApiConfig::url(expr.mid(4));
        else if (expr.startsWith("resolve:")) actual = SorvaneApiConfig::resolveUrl(expr.mid(8));
        else if (expr == "baseUrl") actual = SorvaneApiConfig::baseUrl();
        else if (expr == "playlistsUrl") actual = SorvaneApiConfig::playlistsUrl();
        else if (expr == "storageUrl") actual = SorvaneApiConfig::storageUrl();
        else if (expr == "audioBaseUrl") actual = SorvaneApiConfig::audioBaseUrl();
        else if (expr == "workshopUrl") actual = SorvaneApiConfig::workshopUrl();
        else if (expr == "wsBaseUrl") actual = SorvaneApiConfig::wsBaseUrl();
        QCOMPARE(actual, expected);
        QCOMPARE(SorvaneApiConfig::instance().isUsingGlobal(), mode == "global");
    }

    // Null and empty are kept apart: null gives null, while an empty text gives one that is not
    // null. isNull() is needed because QCOMPARE treats the two as equal.
    void noneStaysNone() {
        QVERIFY(SorvaneApiConfig::resolveUrl(QString()).isNull());
        QVERIFY(!SorvaneApiConfig::resolveUrl(QStringLiteral("")).isNull());
    }

    // The address a request is sent to, by the override, against the real host names.
    void overrideMapping_data() {
        QTest::addColumn<QString>("custom");  // empty: mode "direct"
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("mirror health to direct") << "" << "https://global.sorvane.app/api/v1/health"
                                                 << "https://api.sorvane.app/api/v1/health";
        // User info, port, path, query and fragment are all kept; the host name alone changes.
        QTest::newRow("subdomain, rest kept") << "" << "https://u:p@img.sorvane.app:8443/a/b?q=1#f"
                                              << "https://u:p@api.sorvane.app:8443/a/b?q=1#f";
        QTest::newRow("suffix without dot") << "" << "https://mysorvane.app/x" << "https://api.sorvane.app/x";
        QTest::newRow("music service untouched") << "" << "https://api-v2.soundcloud.com/search?q=a"
                                                 << "https://api-v2.soundcloud.com/search?q=a";
        // An address already on the active host passes through unchanged, so rewriting it twice
        // does no harm.
        QTest::newRow("already active") << "" << "https://api.sorvane.app/api/v1/auth/me"
                                        << "https://api.sorvane.app/api/v1/auth/me";
        // A custom host with a port brings its own port and scheme: https without a port becomes
        // http on 8080. The next row does the same from wss to ws.
        QTest::newRow("custom host with port takes its port and scheme") << "192.168.1.20:8080"
                                                                         << "https://global.sorvane.app/api/v1/x"
                                                                         << "http://192.168.1.20:8080/api/v1/x";
        QTest::newRow("custom host with port, websocket") << "192.168.1.20:8080" << "wss://api.sorvane.app/api/v1/jam/ws?r=1"
                                                          << "ws://192.168.1.20:8080/api/v1/jam/ws?r=1";
        // Without a port in the custom host the scheme of the request stays, even for a private
        // address like this one.
        QTest::newRow("custom host without port keeps scheme") << "10.0.0.2" << "https://global.sorvane.app/x"
                                                               << "https://10.0.0.2/x";
        // The health address of the direct host is exempt from the move. If it were moved, the
        // probe would ask the host in use and take its answer for that of the direct host. The
        // first row shows that the mirror's health address has no such exemption.
        QTest::newRow("probe of the direct host is not moved") << "10.0.0.2" << "https://api.sorvane.app/api/v1/health"
                                                               << "https://api.sorvane.app/api/v1/health";
    }
    void overrideMapping() {
        QFETCH(QString, custom);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        // Mode "direct" is set explicitly because the automatic mode would send a probe to the
        // real host.
        if (custom.isEmpty()) startWith({{kModeKey, "direct"}});
        else startWith({{kModeKey, "custom"}, {kCustomKey, custom}});
        QCoro::waitFor(SorvaneApiConfig::instance().init());
        // Compared in fully encoded form, so a change in escaping would show up too.
        QCOMPARE(SorvaneHttpOverrides::mapUri(QUrl(input)).toString(QUrl::FullyEncoded), expected);
        // The same address through the client factory: this proves that the override is installed
        // there and not just correct when called directly.
        QCOMPARE(HttpClientFactory::rewrite(QUrl(input)).toString(QUrl::FullyEncoded), expected);
    }

    // Modes × stored last host × what the direct host answers, with both API hosts as loopback fakes.
    void hostChoice_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("custom");
        QTest::addColumn<QString>("stored");    // "D"/"G" for the direct/mirror fake, "-" for none
        QTest::addColumn<QString>("answer");    // what the direct host's health says: ok, 503, stall, drop
        QTest::addColumn<bool>("probed");
        QTest::addColumn<QString>("active");    // "D", "G" or a literal host
        QTest::addColumn<QString>("storedAfter");
        QTest::addColumn<QString>("refusal");   // expected log text of a refused custom host

        // A direct host that answers is stored only if another known host was stored before. Here
        // nothing was, so nothing is written; in the stored mirror row "G" becomes "D".
        QTest::newRow("auto, first start, direct answers") << "auto" << "" << "-" << "ok" << true << "D" << "-" << "";
        // An answer with an error status counts as no answer: the mirror becomes active and is
        // stored for the next start, as it is when the direct host hangs or drops the connection.
        QTest::newRow("auto, direct 503") << "auto" << "" << "-" << "503" << true << "G" << "G" << "";
        QTest::newRow("auto, direct hangs") << "auto" << "" << "-" << "stall" << true << "G" << "G" << "";
        QTest::newRow("auto, direct drops") << "auto" << "" << "-" << "drop" << true << "G" << "G" << "";
        QTest::newRow("auto, stored mirror, direct back") << "auto" << "" << "G" << "ok" << true << "D" << "D" << "";
        QTest::newRow("auto, stored mirror, direct still down") << "auto" << "" << "G" << "drop" << true << "G" << "G" << "";
        // A stored host that is neither the direct one nor the mirror is not used, but it is not
        // erased either.
        QTest::newRow("auto, stored foreign host ignored") << "auto" << "" << "other.example.com" << "ok" << true << "D"
                                                           << "other.example.com" << "";
        // A fixed mode decides by itself: the stored mirror is passed over and stays stored, and
        // the 503 is never seen because no probe is sent.
        QTest::newRow("direct overrides stored mirror") << "direct" << "" << "G" << "503" << false << "D" << "G" << "";
        QTest::newRow("global") << "global" << "" << "-" << "ok" << false << "G" << "-" << "";
        QTest::newRow("custom") << "custom" << "192.168.1.20:8080" << "G" << "ok" << false << "192.168.1.20:8080" << "G" << "";
        QTest::newRow("custom empty refused") << "custom" << "" << "-" << "ok" << false << "D" << "-" << "empty";
        // A refused custom host leaves the choice to the stored host, here the mirror. In the
        // refusals without a stored host it falls to the direct one.
        QTest::newRow("custom with scheme refused, stored host stays") << "custom" << "http://192.168.1.20" << "G" << "ok"
                                                                       << false << "G" << "G" << "scheme";
        QTest::newRow("custom with path refused") << "custom" << "192.168.1.20/api" << "-" << "ok" << false << "D" << "-"
                                                  << "path";
        QTest::newRow("custom with spaces refused") << "custom" << "my host" << "-" << "ok" << false << "D" << "-"
                                                    << "spaces";
        // A mode the config does not know acts on the stored host, as in the automatic mode, but
        // sends no probe.
        QTest::newRow("unknown mode: no probe") << "fastest" << "" << "G" << "ok" << false << "G" << "G" << "";
    }
    void hostChoice() {
        QFETCH(QString, mode);
        QFETCH(QString, custom);
        QFETCH(QString, stored);
        QFETCH(QString, answer);
        QFETCH(bool, probed);
        QFETCH(QString, active);
        QFETCH(QString, storedAfter);
        QFETCH(QString, refusal);

        LoopbackHttpServer direct, mirror;
        QVERIFY(direct.listen());
        QVERIFY(mirror.listen());
        FakeResponse health = FakeResponse::json(R"({"status":"ok"})");
        if (answer == "503") health = FakeResponse::withStatus(503);
        // The request is accepted but never answered, so only the probe's own time-out can end it.
        if (answer == "stall") health.stall = true;
        if (answer == "drop") health.closeConnection = true;
        direct.route("GET", "/api/v1/health", health);
        // The mirror always answers: a probe that reached it would wrongly count as the direct host.
        mirror.route("GET", "/api/v1/health", FakeResponse::json(R"({"status":"ok"})"));

        // The ports of the two servers are not known when the rows are written, so the rows use
        // symbols. "D" and "G" become the real addresses here and any other text is taken
        // literally.
        auto host = [&](const QString& symbol) {
            return symbol == "D" ? direct.host() : symbol == "G" ? mirror.host() : symbol;
        };
        QList<QPair<QString, QString>> settings = {{kDirectKey, direct.host()},
                                                   {kGlobalKey, mirror.host()},
                                                   {kDomainKey, "sorvane.test"},
                                                   {kModeKey, mode},
                                                   {kCustomKey, custom}};
        // "-" leaves the key out altogether; writing the dash would store it as a host.
        if (stored != "-") settings.append({kLastKey, host(stored)});
        startWith(settings);
        SorvaneApiConfig& config = SorvaneApiConfig::instance();
        // Before init() the direct host is active, whatever the mode and the stored host say.
        QCOMPARE(config.activeHost(), direct.host());

        // Has to be announced before init() writes the warning. A refusal without this message, or
        // with another reason, fails the test.
        if (!refusal.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Custom host refused \\(.*" + refusal));
        // Both spies are in place before init(), so signals sent while it runs are counted.
        QSignalSpy changes(&config, &SorvaneApiConfig::changed);
        QSignalSpy checked(&config, &SorvaneApiConfig::endpointChecked);
        QElapsedTimer clock;
        clock.start();
        QCoro::waitFor(config.init());
        // In the "stall" row the direct host never answers, so an init() that waited for the probe
        // would show up here.
        QVERIFY2(clock.elapsed() < 500, "init must not wait for the probe");

        if (probed) {
            // The probe goes on after init() has returned, so its result is awaited through the
            // signal.
            QVERIFY(checked.wait(5000));
            QVERIFY2(clock.elapsed() < 3000, "a hanging probe ends at its time-out");
            // The host is the direct one before and after, yet the signal comes twice, so
            // changed() does not by itself mean that the host is another one.
            if (answer == "ok" && stored == "-") QCOMPARE(changes.size(), 2);
        } else {
            // Gives an unwanted probe time to appear before its absence is checked.
            QTest::qWait(100);
            QCOMPARE(checked.size(), 0);
        }
        // One probe; the HTTP stack itself sends a GET once more when the connection drops unanswered.
        const int probes = static_cast<int>(direct.requestsTo("/api/v1/health").size());
        if (!probed) QCOMPARE(probes, 0);
        else if (answer == "drop") QVERIFY(probes >= 1 && probes <= 2);
        else QCOMPARE(probes, 1);
        // The mirror is chosen because the direct host failed, without being asked itself.
        QCOMPARE(mirror.requestCount(), 0);
        QCOMPARE(config.activeHost(), host(active));
        QCOMPARE(config.isUsingGlobal(), host(active) == mirror.host());
        // "-" stands for a missing value on both sides. After a 503, for example, the store must
        // hold the mirror's address, port included.
        QCOMPARE(SettingsStore::instance().getString(kLastKey).value_or("-"), storedAfter == "-" ? "-" : host(storedAfter));
        // The choice itself is never written back.
        QCOMPARE(SettingsStore::instance().getString(kModeKey).value_or(QString()), mode);

        // The next start reads what this one stored.
        if (probed && answer != "ok") {
            // No mode and no stored host are written this time: the ones from the first start are
            // still in the settings, and that is what is being tested.
            startWith({{kDirectKey, direct.host()}, {kGlobalKey, mirror.host()}, {kDomainKey, "sorvane.test"}});
            QCoro::waitFor(SorvaneApiConfig::instance().init());
            // Checked before the new probe has ended, so the mirror can only come from the stored
            // host.
            QCOMPARE(SorvaneApiConfig::activeHostNow(), mirror.host());
            // The mode is still automatic, so this start probes as well. Waiting for the end keeps
            // the probe from outliving the servers, which are locals of this function.
            QVERIFY(QSignalSpy(&SorvaneApiConfig::instance(), &SorvaneApiConfig::endpointChecked).wait(5000));
        }
    }

    void customHostProblems_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("name") << "api.example.org" << true;
        QTest::newRow("ip and port") << "192.168.0.2:8080" << true;
        // The brackets keep the colons of the address apart from the one before the port.
        QTest::newRow("ipv6 and port") << "[::1]:8080" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blank") << "   " << false;
        QTest::newRow("scheme") << "https://api.example.org" << false;
        QTest::newRow("path") << "api.example.org/v1" << false;
        QTest::newRow("query") << "api.example.org?x=1" << false;
        QTest::newRow("inner space") << "api example.org" << false;
        // Refused and not trimmed, unlike the addresses given to resolveUrl().
        QTest::newRow("trailing space") << "api.example.org " << false;
        QTest::newRow("user info") << "me@api.example.org" << false;
        QTest::newRow("bad port") << "api.example.org:http" << false;
        // Ports end at 65535, so being a number is not enough.
        QTest::newRow("port out of range") << "api.example.org:70000" << false;
    }
    void customHostProblems() {
        QFETCH(QString, host);
        QFETCH(bool, accepted);
        // An empty result means that the host is accepted; any other text names the problem.
        QCOMPARE(SorvaneApiConfig::customHostProblem(host).isEmpty(), accepted);
    }

    // An address built on one host reaches the host in use when the request is opened, on every
    // client of the process; other hosts pass untouched, and routing sees the rewritten address.
    void addressBuiltBeforeHostChangeReachesActiveHost() {
        LoopbackHttpServer direct, mirror, foreign;
        QVERIFY(direct.listen());
        QVERIFY(mirror.listen());
        QVERIFY(foreign.listen());
        // Every server answers any method and path with 200, so a status alone does not tell who
        // answered. The checks below read the request logs for that.
        for (LoopbackHttpServer* server : {&direct, &mirror, &foreign})
            server->route("*", "/*", FakeResponse::json(R"({"success":true})"));
        startWith({{kDirectKey, direct.host()},
                   {kGlobalKey, mirror.host()},
                   {kDomainKey, "sorvane.test"},
                   {kModeKey, "direct"}});
        SorvaneApiConfig& config = SorvaneApiConfig::instance();
        QCoro::waitFor(config.init());

        // Built while the direct host is active and sent only after the change to the mirror,
        // which is the case this test is about.
        const QUrl me(SorvaneApiConfig::baseUrl() + "/auth/me");
        QCOMPARE(me.authority(), direct.host());
        QSignalSpy changes(&config, &SorvaneApiConfig::changed);
        config.fallbackToGlobal();
        QCOMPARE(changes.size(), 1);
        QCOMPARE(SorvaneApiConfig::baseUrl(), "http://" + mirror.host() + "/api/v1");

        QList<QUrl> routed;
        // The hook records the address and returns no choice, so routing goes on as it would
        // without it.
        HttpClientFactory::setProxyChoiceHook([&routed](const QUrl& url) -> std::optional<QNetworkProxy> {
            routed.append(url);
            return std::nullopt;
        });

        QNetworkAccessManager* client = HttpClientFactory::create(this);
        HttpRequestOptions options;
        options.headers = {{"Authorization", "Bearer t"}};
        HttpResponse r = QCoro::waitFor(httpRequest(client, me, options));
        QCOMPARE(r.status, 200);
        // The address names the direct host, but the request must not have touched it.
        QCOMPARE(direct.requestCount(), 0);
        QCOMPARE(mirror.requestsTo("/api/v1/auth/me").size(), 1);
        // Rewriting the address must not lose the headers of the request.
        QCOMPARE(mirror.requestsTo("/api/v1/auth/me")[0].header("authorization"), QByteArray("Bearer t"));
        QVERIFY(!routed.isEmpty());
        // The proxy choice has to be made for the host that is really contacted, so the hook must
        // see the address after the rewrite.
        QCOMPARE(routed.last().authority(), mirror.host());

        // A server-handed absolute address on the own domain goes to the active host with its port.
        r = QCoro::waitFor(httpRequest(client, QUrl("https://cdn.sorvane.test/api/v1/tracks/audio/abc?x=1")));
        QCOMPARE(r.status, 200);
        QCOMPARE(mirror.requestsTo("/api/v1/tracks/audio/abc").size(), 1);
        // The https address without a port arrived at a plain http server on its own port, so
        // scheme and port come from the active host while path and query stay.
        QCOMPARE(mirror.requestsTo("/api/v1/tracks/audio/abc")[0].query.queryItemValue("x"), "1");

        // Other hosts are not touched.
        r = QCoro::waitFor(httpRequest(client, foreign.url("/search?q=a")));
        QCOMPARE(r.status, 200);
        QCOMPARE(foreign.requestsTo("/search").size(), 1);

        // The shared client and the clients of the QML engine rewrite too, after the next change.
        QCoro::waitFor(config.init());  // mode "direct": back to the direct host
        // The same set-up again for another client: the address is built on the direct host, then
        // the mirror takes over.
        const QUrl playlists(SorvaneApiConfig::playlistsUrl());
        config.fallbackToGlobal();
        r = QCoro::waitFor(httpRequest(HttpClientFactory::shared(), playlists));
        QCOMPARE(r.status, 200);
        QCOMPARE(mirror.requestsTo("/api/v1/playlists").size(), 1);

        QQmlEngine engine;
        // Must come before networkAccessManager(), because the engine creates its manager on the
        // first call and keeps using it.
        SorvaneHttpOverrides::install(engine);
        QNetworkAccessManager* qmlClient = engine.networkAccessManager();
        QVERIFY(qmlClient);
        // Owned here and declared after the engine, so the reply is deleted before the manager
        // that made it.
        std::unique_ptr<QNetworkReply> reply(qmlClient->get(QNetworkRequest(QUrl("http://" + direct.host() + "/cover.png"))));
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 5000);
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QCOMPARE(mirror.requestsTo("/cover.png").size(), 1);
        // Three addresses were built on the direct host (account, playlists, cover) and sent
        // through three different clients, and still none arrived there.
        QCOMPARE(direct.requestCount(), 0);
        // The parent is the test object, which lives until the end of the run, so the client is
        // deleted here.
        delete client;
    }
};

// The QML engine is used only for its network access, so an application without a GUI is enough.
QTEST_GUILESS_MAIN(ServerApiConfigTest)
#include "tst_server_api_config.moc"
