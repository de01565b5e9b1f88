// The workshop service against a loopback workshop with recorded answers: the catalogue and its
// failures, the publication body, installing, likes put back on failure or a stall, and listing ids
// that would climb out of the themes folder or split an address.
#include "loopback_http_server.h"
#include "temp_home.h"

#include "core/account/sorvane_account_service.h"
#include "core/custom_themes/custom_theme_manager.h"
#include "core/platform/settings_store.h"
#include "core/server_api/sorvane_api_config.h"
#include "core/server_api/sorvane_http_overrides.h"
#include "core/workshop/workshop_service.h"

#include <QBuffer>
#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <quazip/quazip.h>

#include <memory>

using namespace sorvane;
using sorvane::test::FakeResponse;
using sorvane::test::LoopbackHttpServer;
using sorvane::test::TempHome;

namespace {

// Both the catalogue (GET) and a publication (POST) use this path, so requestsTo(kThemes) returns
// the two kinds together.
const QString kThemes = QStringLiteral("/api/v1/workshop/themes");

// As the workshop answers: a plain listing, one carrying its theme JSON, and an item that is no object.
QByteArray catalogue() {
    // The first listing bends the types on purpose: a number among the tags, a text for a colour,
    // fractions for a colour and a count. The text between the listings is skipped, so three items
    // give two themes. The second listing's theme JSON has an id and a name of its own, which must
    // not win over the listing's.
    return R"({"themes":[)" R"({"id":"42","name":"Neon Rain","description":"rain at night","tags":["rain",7,"neon"],)" R"("primaryColor":4294198070,"secondaryColor":"teal","backgroundColor":4278716424.9,)" R"("downloadsCount":12.7,"likesCount":3,"hasAssets":false,"previewUrl":"/uploads/42.gif",)" R"("createdAt":"2025-11-02T10:00:00Z","author":{"id":"u1","username":"alice","avatar":"/a.png"},)" R"("isLikedByMe":true,"isOwner":true},)" R"("not a listing",)" R"({"id":"43","name":"Mono","themeJson":{"id":"x","name":"Моя тема","primaryColor":4294967295,)" R"("secondaryColor":4278190080,"backgroundColor":4278190080,"backgroundPath":"https://cdn.example/bg.png"}})" R"(]})";
}

// Asks for the instance on every call. A stored reference would dangle after cleanup() has reset
// the service.
WorkshopService& service() { return WorkshopService::instance(); }

CustomThemeModel sampleTheme() {
    CustomThemeModel theme;
    theme.id = QStringLiteral("custom_1");
    theme.name = QStringLiteral("Вечер");
    theme.primaryColor = 0xFFFF1744;
    theme.secondaryColor = 0xFF00E5FF;
    theme.backgroundColor = 0xFF101014;
    return theme;
}

}  // namespace

// Each test talks to its own loopback server and starts with fresh services. signIn() and load()
// bring them to a known state and then clear the recorded requests, so a test counts just what it
// causes itself.
class WorkshopServiceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempHome> home;
    std::unique_ptr<LoopbackHttpServer> server;

    // Logs in through the real account service; the token tok-1 is what later checks expect in the
    // Authorization header.
    void signIn() {
        server->route("POST", "/api/v1/auth/login",
                      FakeResponse::json(R"({"success":true,"token":"tok-1","user":{"id":"u1","username":"alice"}})"));
        QVERIFY(QCoro::waitFor(SorvaneAccountService::instance().login(QStringLiteral("alice"), QStringLiteral("pw"))));
        server->clearRequests();
    }
    // Leaves the service with the two catalogue themes: index 0 is "42", liked, with 3 likes and
    // 12 downloads, and index 1 is "43".
    void load() {
        server->route("GET", kThemes, FakeResponse::json(catalogue()));
        QCoro::waitFor(service().fetchThemes());
        QCOMPARE(service().themes().size(), 2);
        server->clearRequests();
    }

private Q_SLOTS:
    void initTestCase() { SorvaneHttpOverrides::install(); }
    // The order matters: the home folder comes before the settings written into it, the server
    // listens before its host is stored, and the address configuration is rebuilt after both.
    void init() {
        home = std::make_unique<TempHome>();
        server = std::make_unique<LoopbackHttpServer>();
        QVERIFY(server->listen());
        SettingsStore::instance().setString(QStringLiteral("sorvane_routing_mode"), QStringLiteral("custom"));
        SettingsStore::instance().setString(QStringLiteral("sorvane_custom_host"), server->host());
        SorvaneApiConfig::resetInstance();
        QCoro::waitFor(SorvaneApiConfig::instance().init());
        // Dropped here as well, so that the theme manager is created anew for this test's home
        // folder.
        CustomThemeManager::resetInstance();
    }
    // Services are dropped before the server and the home they work with.
    void cleanup() {
        WorkshopService::resetInstance();
        SorvaneAccountService::resetInstance();
        CustomThemeManager::resetInstance();
        SorvaneApiConfig::resetInstance();
        server.reset();
        home.reset();
    }

    void catalogueIsReadTolerantlyAndSendsTheStoredSearch() {
        signIn();
        server->route("GET", kThemes, FakeResponse::json(catalogue()));
        QCoro::waitFor(service().fetchThemes(QStringLiteral("  neon "), QStringLiteral("newest"), QStringLiteral("rain")));
        QVERIFY(!service().error());
        QVERIFY(!service().isLoading());
        const auto themes = service().themes();
        QCOMPARE(themes.size(), 2);
        const WorkshopTheme& first = themes[0];
        // The 7 in the list is no text and is left out without failing the listing.
        QCOMPARE(first.tags, (QStringList{"rain", "neon"}));
        QCOMPARE(first.secondaryColor, 0xFF2ED970u);  // a text is no colour: the default
        // The fraction is cut off, not rounded: 4278716424.9 gives 4278716424, and below 12.7
        // downloads give 12.
        QCOMPARE(first.backgroundColor, 4278716424u);
        QCOMPARE(first.downloadsCount, 12);
        // The listing has no display name for its author, so the user name takes its place.
        QCOMPARE(first.author.displayName, QStringLiteral("alice"));
        // The listing gives just the path /uploads/42.gif; it must come out as a full address.
        QVERIFY(first.previewUrl().startsWith(QStringLiteral("http")));
        QVERIFY(first.previewUrl().endsWith(QStringLiteral("/uploads/42.gif")));
        // The theme JSON's placeholder name gives way to the listing's.
        const CustomThemeModel second = themes[1].toCustomThemeModel();
        // The id is built from the listing's 43, not from the x inside the theme JSON.
        QCOMPARE(second.id, QStringLiteral("workshop_43"));
        QCOMPARE(second.name, QStringLiteral("Mono"));

        const auto sent = server->requestsTo(kThemes);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].query.queryItemValue("sort"), QStringLiteral("newest"));
        // The blanks around "  neon " are cut for sending.
        QCOMPARE(sent[0].query.queryItemValue("q"), QStringLiteral("neon"));
        QCOMPARE(sent[0].query.queryItemValue("tag"), QStringLiteral("rain"));
        QCOMPARE(sent[0].header("Authorization"), QByteArray("Bearer tok-1"));

        // No arguments repeats the search; an empty query clears it; blanks are kept but not sent.
        QCoro::waitFor(service().fetchThemes(QString()));
        // An argument that is given but empty clears its own part of the search; the tag was not
        // given and stays.
        QVERIFY(!server->requests().last().query.hasQueryItem("q"));
        QCOMPARE(server->requests().last().query.queryItemValue("tag"), QStringLiteral("rain"));
        QCoro::waitFor(service().fetchThemes(QStringLiteral("  ")));
        QCOMPARE(service().query(), std::optional<QString>(QStringLiteral("  ")));
        QVERIFY(!server->requests().last().query.hasQueryItem("q"));
    }

    void catalogueFailures_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        const QString connection = WorkshopService::loadFailedText();
        // A bad status is named with its code, while an answer that arrives but cannot be read
        // gets the general load error.
        QTest::newRow("server error") << 503 << QByteArray("{}") << QStringLiteral("Ошибка загрузки тем (код 503)");
        QTest::newRow("not an object") << 200 << QByteArray("[1,2]") << connection;
        QTest::newRow("themes not a list") << 200 << QByteArray(R"({"themes":{}})") << connection;
        // Tolerance has limits: a wrong type for hasAssets or name fails the whole load, unlike a
        // text for a colour, which falls back to the default.
        QTest::newRow("a text for a truth value") << 200 << QByteArray(R"({"themes":[{"id":"1","hasAssets":"true"}]})")
                                                  << connection;
        QTest::newRow("a number for a name") << 200 << QByteArray(R"({"themes":[{"id":"1","name":5}]})") << connection;
    }
    void catalogueFailures() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        // A good catalogue is loaded first, so there are cards that the failed load could wrongly
        // remove.
        load();
        server->route("GET", kThemes, FakeResponse::json(body, status));
        QCoro::waitFor(service().fetchThemes());
        QCOMPARE(service().error().value_or(QString()), error);
        QCOMPARE(service().themes().size(), 2);  // the previous cards stay
        QVERIFY(!service().isLoading());
    }

    // null counts as no themes and empties the list, whereas an object in the same place is an
    // error that keeps the old cards.
    void emptyOrMissingThemesIsAnEmptyCatalogue() {
        load();
        server->route("GET", kThemes, FakeResponse::json(R"({"themes":null})"));
        QCoro::waitFor(service().fetchThemes());
        QVERIFY(!service().error());
        QVERIFY(service().themes().isEmpty());
    }

    void aSupersededLoadChangesNothing() {
        server->route("GET", kThemes, [](const test::RecordedRequest& request) {
            if (request.query.queryItemValue("q") == u"slow") {
                FakeResponse late = FakeResponse::json(catalogue());
                late.delayMs = 400;
                return late;
            }
            return FakeResponse::json(R"({"themes":[{"id":"9","name":"Fresh"}]})");
        });
        // The task starts running when it is called, so the slow request is under way before the
        // second one begins. Its answer, 400 ms late, arrives after the fresh one.
        auto first = service().fetchThemes(QStringLiteral("slow"));
        QCoro::waitFor(service().fetchThemes(QStringLiteral("fresh")));
        // Waiting for the slow load too makes sure its late answer has had its chance to overwrite
        // the list. A QCoro task can be moved but not copied, hence the move.
        QCoro::waitFor(std::move(first));
        QCOMPARE(service().themes().size(), 1);
        QCOMPARE(service().themes()[0].name, QStringLiteral("Fresh"));
    }

    void publishSendsTheOrderedBodyWithThePackage() {
        // Without a login the publication is refused before anything is sent, so the request count
        // stays 0.
        QVERIFY(!QCoro::waitFor(service().publishTheme(QString(), {}, sampleTheme())));
        QCOMPARE(service().error().value_or(QString()), QStringLiteral("Для публикации темы необходимо войти в аккаунт Sorvane"));
        QCOMPARE(server->requestCount(), 0);

        signIn();
        server->route("POST", kThemes, FakeResponse::json(R"({"id":"77"})", 201));
        server->route("GET", kThemes, FakeResponse::json(catalogue()));
        const QByteArray preview("GIF89a-preview");
        QVERIFY(QCoro::waitFor(service().publishTheme(QStringLiteral("Тёплая"), {"rain", "oled"}, sampleTheme(), preview)));
        QVERIFY(!service().error());
        QCOMPARE(service().themes().size(), 2);  // the catalogue was reloaded
        // The reload after publishing is recorded under the same path, but the POST came first, so
        // it is at index 0.
        const auto posts = server->requestsTo(kThemes);
        QCOMPARE(posts[0].method, QByteArray("POST"));
        const QByteArray body = posts[0].body;
        // The members in their fixed order.
        const QList<QByteArray> keys{"\"name\"", "\"description\"", "\"tags\"", "\"themeJson\"", "\"packageBase64\"",
                                     "\"previewImageBase64\""};
        // Each key must be found further on than the one before. Starting at -1 allows any place
        // for the first, and a missing key also fails, because indexOf() then returns -1.
        qsizetype at = -1;
        for (const QByteArray& key : keys) {
            const qsizetype next = body.indexOf(key);
            QVERIFY2(next > at, key.constData());
            at = next;
        }
        const QJsonObject sent = QJsonDocument::fromJson(body).object();
        QCOMPARE(sent["name"].toString(), QStringLiteral("Вечер"));
        QCOMPARE(sent["tags"].toArray().size(), 2);
        // Colours travel as unsigned numbers: 0xFFFF1744 is 4294907716, too large for int, so it
        // is read as a 64-bit integer.
        QCOMPARE(sent["themeJson"].toObject()["primaryColor"].toInteger(), qint64(0xFFFF1744));
        QCOMPARE(QByteArray::fromBase64(sent["previewImageBase64"].toString().toLatin1()), preview);
        // The package is a zip archive in Base64. It is opened from memory, which also shows that
        // it arrived whole enough to be read.
        QByteArray package = QByteArray::fromBase64(sent["packageBase64"].toString().toLatin1());
        QBuffer buffer(&package);
        QuaZip zip(&buffer);
        QVERIFY(zip.open(QuaZip::mdUnzip));
        QVERIFY(zip.getFileNameList().contains(QStringLiteral("theme.json")));
        QCOMPARE(posts[0].header("Authorization"), QByteArray("Bearer tok-1"));
    }

    void refusedPublicationsSayWhy_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("detail");
        // The error member is shown if there is one. An object without it, or an empty body, gives
        // the general text, and plain text is shown as it came but cut to 240 characters.
        QTest::newRow("error text") << QByteArray(R"({"error":"name taken"})") << QStringLiteral("name taken");
        QTest::newRow("object without error") << QByteArray(R"({"message":"x"})") << QStringLiteral("Не удалось опубликовать тему");
        QTest::newRow("long plain text") << QByteArray(300, 'x') << QString(240, QLatin1Char('x'));
        QTest::newRow("empty") << QByteArray() << QStringLiteral("Не удалось опубликовать тему");
    }
    void refusedPublicationsSayWhy() {
        QFETCH(QByteArray, body);
        QFETCH(QString, detail);
        signIn();
        // The handler keeps its own copy of body, as it runs later, when the server gets the
        // request.
        server->route("POST", kThemes, [body](const test::RecordedRequest&) {
            // FakeResponse::text() only sets the content here, so the refusing status is put in
            // afterwards.
            FakeResponse refused = FakeResponse::text(body);
            refused.status = 413;
            return refused;
        });
        QVERIFY(!QCoro::waitFor(service().publishTheme(QString(), {}, sampleTheme())));
        QCOMPARE(service().error().value_or(QString()), QStringLiteral("Сервер отклонил публикацию (413): ") + detail);
        QVERIFY(!service().isLoading());
    }

    void installWithoutAPackageAppliesTheListingAndReplacesAnEarlierCopy() {
        load();
        // The second round installs the same listing again: still one user theme, but two
        // downloads counted, so 12 becomes 14.
        for (int round = 0; round < 2; ++round) {
            const auto installed = QCoro::waitFor(service().downloadAndInstallTheme(service().themes()[0]));
            QVERIFY(installed);
            QCOMPARE(installed->id, QStringLiteral("workshop_42"));
        }
        QCOMPARE(CustomThemeManager::instance().userThemes().size(), 1);
        QCOMPARE(CustomThemeManager::instance().activeTheme()->id, QStringLiteral("workshop_42"));
        QCOMPARE(service().themes()[0].downloadsCount, 14);
        QCOMPARE(server->requestCount(), 0);  // nothing downloaded
    }

    void installWithAPackageDownloadsIt() {
        // hasAssets together with a download address makes the service fetch a package instead of
        // building the theme from the listing.
        server->route("GET", kThemes, FakeResponse::json(R"({"themes":[{"id":"7","name":"Packed","hasAssets":true,)" R"("downloadUrl":"/api/v1/workshop/themes/7/download"}]})"));
        QCoro::waitFor(service().fetchThemes());
        CustomThemeModel theme = sampleTheme();
        const QByteArray package = CustomThemeManager::instance().exportThemeToSorvthBytes(theme);
        server->route("GET", kThemes + QStringLiteral("/7/download"), FakeResponse::text(package, "application/zip"));
        const auto installed = QCoro::waitFor(service().downloadAndInstallTheme(service().themes()[0]));
        QVERIFY(installed);
        // The packed theme was custom_1; installing gives it the id of the listing, while the
        // colour checked next comes from the package.
        QCOMPARE(installed->id, QStringLiteral("workshop_7"));
        QCOMPARE(installed->primaryColor, 0xFFFF1744u);
        // The package download carries no token.
        QVERIFY(server->requestsTo(kThemes + QStringLiteral("/7/download"))[0].header("Authorization").isEmpty());

        // The earlier copy is installed by now, yet a failed download must still be reported as a
        // failure.
        server->route("GET", kThemes + QStringLiteral("/7/download"), FakeResponse::withStatus(404));
        QVERIFY(!QCoro::waitFor(service().downloadAndInstallTheme(service().themes()[0])));
        QCOMPARE(service().error().value_or(QString()), WorkshopService::installFailedText());
    }

    void likeIsOptimisticAndPutBackOnFailure() {
        signIn();
        load();
        server->route("POST", kThemes + QStringLiteral("/42/like"), FakeResponse::withStatus(500));
        // The task is kept without waiting, so the checks below see the state while the request is
        // still open: the theme was liked with 3 likes, so the click takes one away.
        auto like = service().toggleLike(service().themes()[0]);
        // Shown at once, and a second click meanwhile is ignored.
        QCOMPARE(service().themes()[0].isLikedByMe, false);
        QCOMPARE(service().themes()[0].likesCount, 2);
        QCoro::waitFor(service().toggleLike(service().themes()[0]));
        QCoro::waitFor(std::move(like));
        // The second click sent nothing, and after the 500 the first one's change is undone, back
        // to liked with 3.
        QCOMPARE(server->requestsTo(kThemes + QStringLiteral("/42/like")).size(), 1);
        QCOMPARE(service().themes()[0].isLikedByMe, true);
        QCOMPARE(service().themes()[0].likesCount, 3);

        server->route("POST", kThemes + QStringLiteral("/42/like"), FakeResponse::json(R"({"liked":false,"likesCount":9})"));
        QCoro::waitFor(service().toggleLike(service().themes()[0]));
        QCOMPARE(service().themes()[0].isLikedByMe, false);
        // The server's count wins over the local one: taking one from 3 would have given 2.
        QCOMPARE(service().themes()[0].likesCount, 9);
        // A count that is no integer is a failed answer.
        server->route("POST", kThemes + QStringLiteral("/42/like"), FakeResponse::json(R"({"likesCount":"ten"})"));
        // The click first shows the theme as liked, and the unreadable answer then puts back the
        // state before it, 9 and not liked.
        QCoro::waitFor(service().toggleLike(service().themes()[0]));
        QCOMPARE(service().themes()[0].likesCount, 9);
        QCOMPARE(service().themes()[0].isLikedByMe, false);
    }

    void aStalledLikeTimesOutAndFreesTheTheme() {
        signIn();
        load();
        // Shortened so that the test need not sit out the normal limit. It belongs to this service
        // instance, which cleanup() drops.
        service().setWriteTimeoutMs(600);
        FakeResponse stall;
        stall.stall = true;
        server->route("POST", kThemes + QStringLiteral("/42/like"), stall);
        QElapsedTimer clock;
        clock.start();
        QCoro::waitFor(service().toggleLike(service().themes()[0]));
        // The bound is generous for slow machines; it shows that the 600 ms limit ended the wait.
        QVERIFY(clock.elapsed() < 5000);
        // A pending mark left behind would make every later click on this theme be ignored, like
        // the second click in the test before.
        QVERIFY(!service().isLikePending(QStringLiteral("42")));
        QCOMPARE(service().themes()[0].isLikedByMe, true);
        QCOMPARE(service().themes()[0].likesCount, 3);
        // The same listing can be liked again.
        server->route("POST", kThemes + QStringLiteral("/42/like"), FakeResponse::json("{}"));
        QCoro::waitFor(service().toggleLike(service().themes()[0]));
        // The answer {} names neither a state nor a count, so the local change stands.
        QCOMPARE(service().themes()[0].isLikedByMe, false);

        server->route("DELETE", kThemes + QStringLiteral("/42"), stall);
        clock.restart();
        QVERIFY(!QCoro::waitFor(service().deleteTheme(QStringLiteral("42"))));
        QVERIFY(clock.elapsed() < 5000);
        // A theme leaves the list once the server has confirmed the deletion; after a timeout it
        // is still there.
        QCOMPARE(service().themes().size(), 2);
        server->route("DELETE", kThemes + QStringLiteral("/42"), FakeResponse::json("{}"));
        QVERIFY(QCoro::waitFor(service().deleteTheme(QStringLiteral("42"))));
        QCOMPARE(service().themes().size(), 1);
    }

    void hostileIdsAreRefused_data() {
        QTest::addColumn<QString>("id");
        QTest::newRow("climbs") << QStringLiteral("../../.config");
        QTest::newRow("two folders") << QStringLiteral("a/b");
        QTest::newRow("dot dot") << QStringLiteral("..");
        QTest::newRow("empty") << QString();
        QTest::newRow("control character") << QStringLiteral("a\nb");
        // As part of an address this would cut the path at the question mark and turn the rest
        // into a query.
        QTest::newRow("query in the id") << QStringLiteral("1?x=2");
    }
    void hostileIdsAreRefused() {
        QFETCH(QString, id);
        signIn();
        // The listing claims a package with a download address, so the refusal can only come from
        // the id and not from a lack of something to fetch.
        QJsonObject listing{{"id", id}, {"name", "Evil"}, {"hasAssets", true}, {"downloadUrl", "/evil.sorvth"}};
        server->route("GET", kThemes, FakeResponse::json(QJsonDocument(QJsonObject{{"themes", QJsonArray{listing}}}).toJson()));
        QCoro::waitFor(service().fetchThemes());
        // The listing is still loaded and shown; it is the actions on it that are refused.
        QCOMPARE(service().themes().size(), 1);
        server->clearRequests();
        QVERIFY(!QCoro::waitFor(service().downloadAndInstallTheme(service().themes()[0])));
        QCOMPARE(service().error().value_or(QString()), WorkshopService::installFailedText());
        QCoro::waitFor(service().toggleLike(service().themes()[0]));
        QVERIFY(!QCoro::waitFor(service().deleteTheme(id)));
        // Neither the install, the like nor the deletion may reach the server, although the user
        // is signed in.
        QCOMPARE(server->requestCount(), 0);
        QVERIFY(CustomThemeManager::instance().userThemes().isEmpty());
        QVERIFY(!QDir(CustomThemeManager::getThemesStorageDir()).exists(QStringLiteral("../.config/theme.json")));
    }

    void idsAreOnePercentEncodedPathSegment() {
        signIn();
        // The route matches any path, so a wrongly encoded id is also answered and the comparison
        // of the target below decides.
        server->route("DELETE", "*", FakeResponse::json("{}"));
        QVERIFY(QCoro::waitFor(service().deleteTheme(QStringLiteral("a b+c%"))));
        // The target is compared as sent, before decoding: the space becomes %20, the plus %2B and
        // the percent sign %25. A bare plus could be read as a space on the other side.
        QCOMPARE(server->requests().last().target, QByteArray("/api/v1/workshop/themes/a%20b%2Bc%25"));
    }
};

QTEST_MAIN(WorkshopServiceTest)
#include "tst_workshop_service.moc"
