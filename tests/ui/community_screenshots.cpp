// Renders the community window to PNG for review, in both languages and both layouts: the own profile
// with its theme sheet and a favourite picker, friends with requests, people search, the conversation
// list, a chat with a room invitation, another user's full profile, and the user profile card.
// Signed in against a loopback stand-in of the web service.
//   community_screenshots [output-folder]
// Run under a display (xvfb-run -a).
#include "screenshot_util.h"
#include "loopback_http_server.h"
#include "temp_home.h"

#include "core/account/sorvane_account_service.h"
#include "core/localization/locale_service.h"
#include "core/platform/settings_store.h"
#include "core/player/listening_stats_service.h"
#include "core/server_api/sorvane_api_config.h"
#include "core/server_api/sorvane_http_overrides.h"
#include "core/social/chat_envelope.h"
#include "core/social/sorvane_social_service.h"
#include "core/storage/favorites_manager.h"

#include <QBuffer>
#include <QCoroTask>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLinearGradient>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTextStream>

#include <functional>

using sorvane::test::FakeResponse;
using sorvane::test::saveShot;
using sorvane::test::settle;
namespace social = sorvane::social;

namespace {

// Signs in to a loopback server with fixed answers, then draws the community page and the user
// profile card in a series of states, one image per table row. The server, the signed-in session
// and the loaded services are set up once and shared by all shots, while the language, window and
// QML scene are made anew for each. Every row carries a setup function that drives the scene by
// object name and meta-calls after the window is shown. The routes must be registered and the
// custom host stored before the services start, because login and the later page requests depend
// on them.
QByteArray png(QSize size, QColor a, QColor b) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, a);
    gradient.setColorAt(1, b);
    painter.fillRect(image.rect(), gradient);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Builds a message payload that the chat can open. The key is derived from the conversation id, so
// that id must be the one whose messages route returns the payload. The sender plays no part,
// which is why the helper serves messages from both sides. Each call uses a new random nonce.
QJsonObject peerEnvelope(const QString& conversation, const QByteArray& plaintext) {
    const auto sealed = social::seal(social::deriveConversationKey(conversation), plaintext,
                                     social::secureRandom(social::kNonceBytes));
    // Parsed back into an object so that it nests inside the message as JSON rather than as a
    // quoted string.
    return QJsonDocument::fromJson(social::envelopeJson(*sealed)).object();
}

// Searches the whole object tree below root by objectName and gives null when nothing matches, so
// the names must agree with those in the QML.
QObject* child(QObject* root, const char* name) { return root->findChild<QObject*>(QString::fromLatin1(name)); }

// One image: its file name, language, window size and the steps that bring the scene into the
// wanted state. The steps capture locals of main by reference, so a row must not outlive main's
// scope.
struct Shot {
    const char* name;
    bool english;
    QSize size;
    std::function<void(QObject* root)> setup;
};

}  // namespace

int main(int argc, char** argv) {
    // Set before the application object exists, since Qt's platform code may use the session bus
    // from start-up on.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    QGuiApplication app(argc, argv);
    sorvane::test::TempHome home;
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(SORVANE_SCREENSHOT_DIR);
    QDir().mkpath(out);
    QTextStream log(stdout);

    sorvane::test::LoopbackHttpServer server;
    // Has to succeed before any answer is built, because the avatar and banner links below contain
    // this server's address.
    if (!server.listen()) return 1;
    const QString base = server.url(QStringLiteral("/")).toString();
    // Login and the later account request return this same user, so the session keeps one
    // identity, u1. That id also marks the own messages and the own profile further down.
    const QByteArray me = "{\"id\":\"u1\",\"username\":\"night_listener\",\"displayName\":\"Ночной слушатель\","
                          "\"avatarUrl\":\"" + server.url(QStringLiteral("/uploads/a1.png")).toString().toUtf8() + "\",\"bio\":\"Пост-панк, синтвейв и немного джаза по вечерам.\","
                          "\"createdAt\":\"2025-11-02T10:00:00Z\"}";
    server.route("POST", "/api/v1/auth/login", FakeResponse::json("{\"success\":true,\"token\":\"tok-1\",\"user\":" + me + "}"));
    server.route("GET", "/api/v1/auth/me", FakeResponse::json("{\"success\":true,\"user\":" + me + "}"));
    FakeResponse avatar = FakeResponse::text(png({256, 256}, QColor("#ff7a59"), QColor("#7c3aed")), "image/png");
    server.route("GET", "/uploads/a1.png", avatar);
    server.route("GET", "/uploads/a2.png", FakeResponse::text(png({256, 256}, QColor("#22d3ee"), QColor("#1e3a8a")), "image/png"));
    server.route("GET", "/uploads/banner2.png", FakeResponse::text(png({1200, 300}, QColor("#0f766e"), QColor("#4c1d95")), "image/png"));
    server.route("PUT", "/api/v1/social/chat-key", FakeResponse::json("{\"success\":true}"));
    const QString bobAvatar = server.url(QStringLiteral("/uploads/a2.png")).toString();
    // Reused in the friends, conversations and search answers and in the setup steps, so u2 looks
    // the same wherever he appears.
    const QJsonObject bob{{"id", "u2"}, {"username", "bob_wave"}, {"displayName", "Боб Волнов"}, {"avatarUrl", bobAvatar}};
    const QJsonObject ira{{"id", "u3"}, {"username", "ira.k"}, {"displayName", "Ира К."}};
    server.route("GET", "/api/v1/social/profile/u1",
                 FakeResponse::json(R"({"success":true,"profile":{"id":"u1","bannerUrl":null}})"));
    // The fuller record behind u2's profile page. The listening time is 3725 + 144000 = 147725
    // seconds, which is 41 hours, 2 minutes and 5 seconds.
    const QJsonObject bobProfile{{"id", "u2"}, {"username", "bob_wave"}, {"displayName", "Боб Волнов"},
                                 {"avatarUrl", bobAvatar}, {"bannerUrl", server.url(QStringLiteral("/uploads/banner2.png")).toString()},
                                 {"bio", "Собираю винил и делаю плейлисты для ночных поездок."},
                                 {"createdAt", "2024-03-05T18:20:00Z"}, {"favoriteArtist", "Kavinsky"},
                                 {"favoriteTrack", "Nightcall - Kavinsky"}, {"totalSeconds", 3725 + 40 * 3600},
                                 {"profileThemeId", "preset_nordic_snow"}};
    server.route("GET", "/api/v1/social/profile/u2",
                 FakeResponse::json(QJsonDocument(QJsonObject{{"success", true}, {"profile", bobProfile}}).toJson()));
    // Covers one accepted friend and a request in each direction. The outgoing one has neither
    // display name nor avatar, so the page must cope with a bare username.
    server.route("GET", "/api/v1/social/friends",
                 FakeResponse::json(QJsonDocument(QJsonObject{
                     {"success", true},
                     {"friends", QJsonArray{bob}},
                     {"requests", QJsonArray{QJsonObject{{"requestId", "r1"}, {"direction", "incoming"}, {"id", "u3"},
                                                         {"username", "ira.k"}, {"displayName", "Ира К."}},
                                             QJsonObject{{"requestId", "r2"}, {"direction", "outgoing"}, {"id", "u4"},
                                                         {"username", "max_lofi"}}}}}).toJson()));
    server.route("GET", "/api/v1/social/conversations",
                 FakeResponse::json(QJsonDocument(QJsonObject{
                     {"success", true},
                     {"conversations", QJsonArray{QJsonObject{{"id", "c1"}, {"user", bob}}, QJsonObject{{"id", "c2"}, {"user", ira}}}}}).toJson()));
    // The list is fixed and does not depend on the text searched for. It mixes an existing friend,
    // a user without a display name whose username starts with an at sign, and the signed-in user.
    server.route("GET", "/api/v1/social/users",
                 FakeResponse::json(QJsonDocument(QJsonObject{
                     {"success", true},
                     {"users", QJsonArray{bob, QJsonObject{{"id", "u5"}, {"username", "@bobby"}, {"bio", "Инди и шугейз"}},
                                          QJsonObject{{"id", "u1"}, {"username", "night_listener"}, {"displayName", "Ночной слушатель"}}}}}).toJson()));
    // Two messages from u2 surround one from the signed-in user, so both sides of the chat are
    // drawn. The last is a room invitation instead of text.
    const QJsonArray messages{
        QJsonObject{{"id", "m1"}, {"senderId", "u2"}, {"createdAt", "2026-12-27T20:00:00Z"},
                    {"payload", peerEnvelope("c1", social::textPlaintext(QStringLiteral("Привет! Слышал новый альбом?")))}},
        QJsonObject{{"id", "m2"}, {"senderId", "u1"}, {"createdAt", "2026-12-27T20:01:00Z"},
                    {"payload", peerEnvelope("c1", social::textPlaintext(QStringLiteral("Да, уже третий раз подряд. Последний трек — лучший.")))}},
        QJsonObject{{"id", "m3"}, {"senderId", "u2"}, {"createdAt", "2026-12-27T20:02:00Z"},
                    {"payload", peerEnvelope("c1", social::invitePlaintext(QStringLiteral("NIGHT42"), QStringLiteral("Ночная смена"), std::nullopt))}},
    };
    server.route("GET", "/api/v1/social/conversations/c1/messages",
                 FakeResponse::json(QJsonDocument(QJsonObject{{"success", true}, {"messages", messages}}).toJson()));

    auto& settings = sorvane::SettingsStore::instance();
    // The routing mode and host are stored before the API configuration is initialised below, so
    // that it starts with the loopback server as its custom host.
    settings.setString(QStringLiteral("sorvane_routing_mode"), QStringLiteral("custom"));
    settings.setString(QStringLiteral("sorvane_custom_host"), server.host());
    sorvane::SorvaneHttpOverrides::install();
    QCoro::waitFor(sorvane::SorvaneApiConfig::instance().init());
    QCoro::waitFor(sorvane::ListeningStatsService::instance().init());
    QCoro::waitFor(sorvane::FavoritesManager::instance().init());
    QCoro::waitFor(sorvane::ListeningStatsService::instance().setFavoriteArtist(QStringLiteral("Кино")));
    // Login comes before the social service is initialised, so that service starts with a
    // signed-in user. The route gives the same answer whatever credentials are sent.
    QCoro::waitFor(sorvane::SorvaneAccountService::instance().login(QStringLiteral("night_listener"), QStringLiteral("pw")));
    QCoro::waitFor(sorvane::SorvaneSocialService::instance().initialize());
    (void)base;

    auto page = [](QObject* r) { return child(r, "communityPage"); };
    auto controller = [&](QObject* r) { return page(r)->property("controller").value<QObject*>(); };
    // Shows the page and gives it half a second, so the steps that follow act on an open page.
    auto open = [&](QObject* r) { QMetaObject::invokeMethod(page(r), "show"); settle(500); };
    // Section numbers as the shots use them: 1 is friends, 2 is conversations and 3 is people
    // search.
    auto select = [&](QObject* r, int section) { QMetaObject::invokeMethod(controller(r), "select", Q_ARG(int, section)); };
    auto content = [&](QObject* r) { return page(r)->property("content").value<QObject*>(); };
    auto chat = [&](QObject* r) {
        open(r);
        // The map has the shape of a conversation record, and c1 is the id with a messages route.
        // The extra parentheses are needed because Q_ARG is a macro and would split its argument
        // at the commas inside the braces.
        QMetaObject::invokeMethod(controller(r), "openChat",
                                  Q_ARG(QVariantMap, (QJsonObject{{"id", "c1"}, {"user", bob}}).toVariantMap()));
    };
    auto search = [&](QObject* r, const QString& text) {
        open(r);
        select(r, 3);
        // The content property is read only after this pause, so the page has time to switch to
        // the search section, whose text field is needed next.
        settle(200);
        content(r)->property("field").value<QObject*>()->setProperty("text", text);
    };
    auto profileOf = [&](QObject* r) {
        open(r);
        // Only the short record is passed; the bio, banner and favourites are in the answer of the
        // u2 profile route.
        QMetaObject::invokeMethod(controller(r), "showUserProfile", Q_ARG(QVariantMap, bob.toVariantMap()));
    };
    auto card = [&](QObject* r, const QJsonObject& user) {
        // Works on the dialog directly, without opening the community page. The argument is typed
        // QVariant because untyped QML function parameters have that type, and a mismatched type
        // makes the call fail at run time.
        QMetaObject::invokeMethod(child(r, "userProfileDialog"), "show", Q_ARG(QVariant, user.toVariantMap()));
    };
    const QSize wide(1120, 760), narrow(720, 900);
    const Shot shots[] = {
        {"my_profile_ru", false, wide, [&](QObject* r) { open(r); }},
        {"my_profile_en", true, wide, [&](QObject* r) { open(r); }},
        {"theme_sheet_ru", false, wide, [&](QObject* r) {
             open(r);
             settle(200);
             QMetaObject::invokeMethod(child(r, "profileThemeSheet"), "open");
         }},
        {"favorite_picker_en", true, wide, [&](QObject* r) {
             const QStringList chips{QStringLiteral("Кино - Группа крови"), QStringLiteral("New Order - Blue Monday"),
                                     QStringLiteral("Kavinsky - Nightcall")};
             open(r);
             settle(200);
             // All four arguments go in as QVariant to match the QML function. The track given
             // here is not among the suggested chips, so the shot shows a value that differs from
             // every suggestion.
             QMetaObject::invokeMethod(child(r, "favoritePicker"), "ask", Q_ARG(QVariant, true), Q_ARG(QVariant, QString()),
                                       Q_ARG(QVariant, QStringLiteral("M83 - Midnight City")),
                                       Q_ARG(QVariant, chips));
         }},
        {"friends_ru", false, wide, [&](QObject* r) { open(r); select(r, 1); }},
        {"friends_en_narrow", true, narrow, [&](QObject* r) { open(r); select(r, 1); }},
        {"search_results_ru", false, wide, [&](QObject* r) { search(r, QStringLiteral("bo")); }},
        {"search_empty_en", true, wide, [&](QObject* r) { search(r, QString()); }},
        {"conversations_ru", false, wide, [&](QObject* r) { open(r); select(r, 2); }},
        {"conversations_en_narrow", true, narrow, [&](QObject* r) { open(r); select(r, 2); }},
        {"chat_ru", false, wide, [&](QObject* r) { chat(r); }},
        {"chat_en_narrow", true, narrow, [&](QObject* r) { chat(r); }},
        {"full_profile_ru", false, wide, [&](QObject* r) { profileOf(r); }},
        {"full_profile_en", true, wide, [&](QObject* r) { profileOf(r); }},
        {"profile_card_friend_ru", false, wide, [&](QObject* r) { card(r, bob); }},
        {"profile_card_stranger_en", true, wide, [&](QObject* r) {
             // An id that is absent from the friends answer, with the friend status stated in the
             // record itself.
             card(r, QJsonObject{{"id", "u5"}, {"username", "bobby"}, {"friendStatus", "none"}});
         }},
        {"profile_card_me_en", true, wide, [&](QObject* r) { card(r, QJsonObject{{"id", "u1"}, {"username", "night_listener"}}); }},
    };

    // The bars give the page and dialog something to be drawn over. Eight of them take 8 x 70 + 7
    // x 14 = 658 pixels, so from y = 40 they end at 698, inside the 760 of the wide window. The
    // two object names are what the setup steps look up.
    const QByteArray scene =
        "import QtQuick\nimport Sorvane\n"
        "Rectangle { color: '#0b0b0e'\n"
        "  Column { x: 40; y: 40; spacing: 14\n"
        "    Repeater { model: 8; Rectangle { width: 1040; height: 70; radius: 14; color: Qt.rgba(1,1,1,0.05) } } }\n"
        "  CommunityPage { objectName: 'communityPage' }\n"
        "  UserProfileDialog { objectName: 'userProfileDialog' }\n"
        "}\n";

    int failures = 0;
    for (const Shot& shot : shots) {
        // Changed before the scene is created, so its texts are built in the right language from
        // the start.
        QCoro::waitFor(sorvane::LocaleService::instance().setLanguage(shot.english ? sorvane::AppLanguage::en
                                                                                    : sorvane::AppLanguage::ru));
        QQuickView view;
        view.setColor(Qt::black);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.resize(shot.size);
        // Uses the view's own engine, since the created item is handed to that view and needs the
        // import path set on it.
        QQmlComponent component(view.engine());
        component.setData(scene, QUrl(QStringLiteral("qrc:/community_screenshots.qml")));
        // Ends the whole run instead of counting one failure: the scene text is the same for every
        // shot, so the others would fail too.
        if (!component.isReady()) {
            log << component.errorString() << "\n";
            return 1;
        }
        view.setContent(QUrl(), &component, component.create());
        view.show();
        // The first window gets 1200 ms and later ones 300. The test compares addresses, so it
        // works only while the loop takes the rows by reference; a copy would never match.
        settle(&shot == &shots[0] ? 1200 : 300);
        shot.setup(view.rootObject());
        // Leaves time for the loopback answers, images and animations started by the setup step
        // before the window is captured.
        settle(1500);
        // A failed save does not stop the run: the remaining shots are still made, and the count
        // turns into exit code 1 at the end.
        if (!saveShot(view, out, shot.name, log)) ++failures;
    }
    log.flush();
    return failures == 0 ? 0 : 1;
}
