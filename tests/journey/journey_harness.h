#pragma once

// The journey's harness: the real application entry in a temporary home, one loopback server that
// stands in for every outside host, and the user's hands (find by objectName, click, type, wait).

#include "app_entry.h"
#include "audio_fixtures.h"
#include "core/web_clients/client_id_provider.h"
#include "core/catalog_clients/spotify_api.h"
#include "core/auth/spotify_auth_service.h"
#include "core/auth/youtube_auth_service.h"
#include "core/web_clients/web_service_hosts.h"
#include "core/platform/app_paths.h"
#include "core/platform/http_client.h"
#include "core/onboarding/onboarding_service.h"
#include "core/player/audio_player_service.h"
#include "loopback_http_server.h"
#include "real_fixtures.h"
#include "scripted_browser.h"
#include "temp_home.h"
#include "ui/shell/quick_file_picker.h"
#include "ui/widgets/player_bar/player_bar_services.h"

#include <QDir>
#include <QImage>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <memory>

namespace sorvane::test {

// Two minutes of generated tone, mono at a rate every equalizer band fits under (10 MB, read
// ahead whole). No track runs out under a step's hands, so the queue moves on only when a step
// moves it.
inline ToneSpec songTone() { return ToneSpec{44100, 1, 120.0, 440.0}; }

// Pixels of a window picture that are plainly red (the "Blood Sky" accent), as against the greys of OLED.
inline int redPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 180 && c.green() < 110 && c.blue() < 110) ++n;
        }
    return n;
}

// Every outside host at once: the recorded SoundCloud answers, a stream address for any media
// request, and a generated tone as the audio. What it does not know answers 404, as a closed service.
class OutsideWorld {
public:
    LoopbackHttpServer server;

    OutsideWorld() {
        if (!server.listen()) return;
        audio = makeWav(songTone());
        server.setFallback([this](const RecordedRequest& request) { return answer(request); });
    }
    QString base() const { return server.url(QString()).toString(); }
    int requestsStartingWith(const QString& prefix) const {
        int n = 0;
        for (const RecordedRequest& r : server.requests())
            if (r.path.startsWith(prefix)) ++n;
        return n;
    }

    QByteArray audio;
    bool youTubeMusicSearch = false;

private:
    FakeResponse answer(const RecordedRequest& request) {
        const QString path = request.path;
        // A query with "offline" in it finds every service down.
        if (request.query.queryItemValue(QStringLiteral("q")).contains(QLatin1String("offline")))
            return FakeResponse::withStatus(503);
        auto recorded = [](const QString& name) {
            const QByteArray body = readRealFixture(QStringLiteral("soundcloud/") + name);
            return body.isEmpty() ? FakeResponse::withStatus(404) : FakeResponse::json(body);
        };
        if (path == QLatin1String("/search/tracks")) return recorded(QStringLiteral("search_tracks.json"));
        if (path == QLatin1String("/search/users")) return recorded(QStringLiteral("search_users.json"));
        if (path == QLatin1String("/search/playlists")) return recorded(QStringLiteral("search_playlists.json"));
        if (path == QLatin1String("/charts")) return recorded(QStringLiteral("charts_trending.json"));
        if (path.startsWith(QLatin1String("/tracks/")) && path.endsWith(QLatin1String("/comments")))
            return recorded(QStringLiteral("track_comments.json"));
        // Any playlist opens as the recorded one; the ids it lists beyond its first tracks, as recorded too.
        if (path.startsWith(QLatin1String("/playlists/"))) return recorded(QStringLiteral("playlist_compact.json"));
        if (path == QLatin1String("/tracks")) return recorded(QStringLiteral("tracks_by_ids.json"));
        // YouTube Music's search, once a step opens it (the earlier searches find SoundCloud alone).
        if (youTubeMusicSearch && path == QLatin1String("/youtubei/v1/search")) {
            const QByteArray body = readRealFixture(QStringLiteral("youtube/ytmusic_search_songs.json"));
            return body.isEmpty() ? FakeResponse::withStatus(404) : FakeResponse::json(body);
        }
        if (path.startsWith(QLatin1String("/media/")))
            return FakeResponse::json(QJsonDocument(QJsonObject{{QStringLiteral("url"), base() + QStringLiteral("/audio.wav")}}).toJson());
        if (path == QLatin1String("/audio.wav")) return FakeResponse::text(audio, "audio/wav");
        if (FakeResponse spotify; spotifyAnswer(request, spotify)) return spotify;
        if (FakeResponse google; googleAnswer(request, google)) return google;
        if (FakeResponse yandex; yandexAnswer(request, yandex)) return yandex;
        if (path == QLatin1String("/api/search")) return lrclibAnswer(request);
        return FakeResponse::withStatus(404);
    }

    // LRCLIB's search: the recorded LRC as the synced lyrics of whatever track is asked for.
    static FakeResponse lrclibAnswer(const RecordedRequest& request) {
        const QByteArray lrc = readRealFixture(QStringLiteral("lyrics/amll_1778661245_en.lrc"));
        const QString title = request.query.queryItemValue(QStringLiteral("track_name"), QUrl::FullyDecoded);
        if (lrc.isEmpty() || title.isEmpty()) return FakeResponse::json("[]");
        const QJsonObject entry{{QStringLiteral("id"), 1},
                                {QStringLiteral("trackName"), title},
                                {QStringLiteral("artistName"), request.query.queryItemValue(QStringLiteral("artist_name"), QUrl::FullyDecoded)},
                                {QStringLiteral("syncedLyrics"), QString::fromUtf8(lrc)}};
        return FakeResponse::json(QJsonDocument(QJsonArray{entry}).toJson(QJsonDocument::Compact));
    }

public:
    // The token Yandex's OAuth host hands out once the user confirms the device code.
    static QByteArray yandexToken() { return "y0_journey-yandex-token"; }
    int yandexPolls = 0;

private:
    // Yandex's OAuth host and music API: the device code is confirmed at the second poll; the account,
    // the search ("angel", recorded) and My Wave answer only to the signed-in token.
    bool yandexAnswer(const RecordedRequest& request, FakeResponse& out) {
        const QString path = request.path;
        const bool signedIn = request.header("authorization") == "OAuth " + yandexToken();
        const QByteArray recorded = readRealFixture(QStringLiteral("yandex/search_track_massive_attack_angel.json"));
        if (path == QLatin1String("/device/code") && request.method == "POST") {
            out = FakeResponse::json(R"({"device_code":"journey-device","user_code":"JRNY2468","verification_url":"https://ya.ru/device","expires_in":300,"interval":1})");
        } else if (path == QLatin1String("/token") && request.method == "POST") {
            out = ++yandexPolls < 2 ? FakeResponse::json(R"({"error":"authorization_pending"})", 400)
                                    : FakeResponse::json(R"({"access_token":")" + yandexToken() + R"(","token_type":"bearer"})");
        } else if (path == QLatin1String("/account/status")) {
            out = signedIn ? FakeResponse::json(R"({"result":{"account":{"uid":4242,"login":"journey","displayName":"Путник"},"plus":{"hasPlus":true}}})")
                           : FakeResponse::withStatus(401);
        } else if (path == QLatin1String("/search") && !recorded.isEmpty() &&
                   request.query.queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded) == QLatin1String("angel")) {
            // Its catalogue knows one query; the other steps' searches find nothing on Yandex, as before.
            out = FakeResponse::json(recorded);
        } else if (path.startsWith(QLatin1String("/rotor/station/"))) {
            if (!signedIn || recorded.isEmpty()) {
                out = FakeResponse::withStatus(401);
            } else {
                QJsonArray sequence;
                for (const QJsonValue& track : QJsonDocument::fromJson(recorded).object()[QStringLiteral("result")].toObject()
                                                   [QStringLiteral("tracks")].toObject()[QStringLiteral("results")].toArray())
                    sequence.append(QJsonObject{{QStringLiteral("track"), track}});
                out = FakeResponse::json(QJsonDocument(QJsonObject{{QStringLiteral("result"),
                                                                     QJsonObject{{QStringLiteral("batchId"), QStringLiteral("journey-batch")},
                                                                                 {QStringLiteral("sequence"), sequence}}}})
                                             .toJson(QJsonDocument::Compact));
            }
        } else {
            return false;
        }
        return true;
    }

public:
    // The YouTube account's playlists as the Data API lists them.
    static QStringList youTubePlaylistTitles() { return {QStringLiteral("Journey Road Trip"), QString::fromUtf8("Ночной эфир")}; }

private:
    // Google's sign-in and token hosts and the YouTube Data API: the authorization page approves at once;
    // the channel and its playlists answer only to the token it handed out.
    bool googleAnswer(const RecordedRequest& request, FakeResponse& out) {
        const QString path = request.path;
        const bool signedIn = request.header("authorization") == "Bearer ya29.journey-access";
        if (path == QLatin1String("/o/oauth2/v2/auth")) {
            QUrl back(request.query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
            QUrlQuery query;
            query.addQueryItem(QStringLiteral("code"), QStringLiteral("4/journey-google-code"));
            query.addQueryItem(QStringLiteral("state"), request.query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded));
            back.setQuery(query);
            out = FakeResponse::redirect(back.toString(QUrl::FullyEncoded).toUtf8());
        } else if (path == QLatin1String("/token") && request.method == "POST" &&
                   QUrlQuery(QString::fromUtf8(request.body)).queryItemValue(QStringLiteral("client_id")) ==
                       QLatin1String(YouTubeAuthService::kDefaultClientId)) {
            out = FakeResponse::json(R"({"access_token":"ya29.journey-access","refresh_token":"1//journey-refresh","expires_in":3599})");
        } else if (path == QLatin1String("/youtube/v3/channels")) {
            out = signedIn ? FakeResponse::json(R"({"items":[{"id":"UCjourney","snippet":{"title":"Journey Channel"}}]})")
                           : FakeResponse::withStatus(401);
        } else if (path == QLatin1String("/youtube/v3/playlists")) {
            QJsonArray items;
            int count = 8;
            for (const QString& title : youTubePlaylistTitles())
                items.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("PLjourney%1").arg(count)},
                                         {QStringLiteral("snippet"), QJsonObject{{QStringLiteral("title"), title},
                                                                                 {QStringLiteral("channelTitle"), QStringLiteral("Journey Channel")}}},
                                         {QStringLiteral("contentDetails"), QJsonObject{{QStringLiteral("itemCount"), count++}}}});
            out = signedIn ? FakeResponse::json(QJsonDocument(QJsonObject{{QStringLiteral("items"), items}}).toJson(QJsonDocument::Compact))
                           : FakeResponse::withStatus(401);
        } else {
            return false;
        }
        return true;
    }

    // Spotify's accounts host and Web API: the authorization page approves at once and sends the
    // browser back with a code; the token and profile answers and the search are recorded ones.
    bool spotifyAnswer(const RecordedRequest& request, FakeResponse& out) {
        const QString path = request.path;
        auto recorded = [](const QString& name) {
            const QByteArray body = readRealFixture(QStringLiteral("spotify/") + name);
            return body.isEmpty() ? FakeResponse::withStatus(404) : FakeResponse::json(body);
        };
        if (path == QLatin1String("/authorize")) {
            QUrl back(request.query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
            QUrlQuery query;
            query.addQueryItem(QStringLiteral("code"), QStringLiteral("journey-code"));
            query.addQueryItem(QStringLiteral("state"), request.query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded));
            back.setQuery(query);
            out = FakeResponse::redirect(back.toString(QUrl::FullyEncoded).toUtf8());
        } else if (path == QLatin1String("/api/token") && request.method == "POST") {
            out = recorded(QStringLiteral("token_authorization_code.json"));
        } else if (path == QLatin1String("/v1/me")) {
            out = recorded(QStringLiteral("me.json"));
        } else if (path == QLatin1String("/v1/me/playlists")) {
            out = recorded(QStringLiteral("me_playlists.json"));
        } else if (path == QLatin1String("/v1/me/tracks")) {
            out = recorded(QStringLiteral("me_tracks.json"));
        } else if (path == QLatin1String("/v1/search")) {
            // Its catalogue knows one query, so the other steps' searches stay SoundCloud's alone.
            if (request.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded) == QLatin1String("muse"))
                out = recorded(QStringLiteral("search_tracks.json"));
            else
                out = FakeResponse::json(R"({"tracks":{"items":[],"total":0,"limit":10,"offset":0}})");
        } else {
            return false;
        }
        return true;
    }
};

// Every request that names another host goes to the fake on 127.0.0.1 at `port`.
inline void routeToLoopback(quint16 port) {
    HttpClientFactory::setHostRewriteHook([port](const QUrl& url) {
        if (url.host() == QLatin1String("127.0.0.1")) return url;
        QUrl local(url);
        local.setScheme(QStringLiteral("http"));
        local.setHost(QStringLiteral("127.0.0.1"));
        local.setPort(port);
        return local;
    });
}

class JourneyApp {
public:
    TempHome home;
    OutsideWorld world;
    QQuickView view;
    QString musicFolder;
    std::shared_ptr<ScriptedBrowser> browser = std::make_shared<ScriptedBrowser>();
    // Further settings the install starts with (a journey that begins past the first-run setup).
    QJsonObject extraSettings;

    // Seeds the settings a fresh install would have, with every host of the services at the fake.
    bool start(QSize size = {1280, 800}) {
        const QString settingsPath = AppPaths::roamingAppData() + QStringLiteral("/settings.json");
        QDir().mkpath(QFileInfo(settingsPath).path());
        QJsonObject settings{{QStringLiteral("sorvane_routing_mode"), QStringLiteral("direct")},
                             {QStringLiteral("sorvane_app_language_v1"), QStringLiteral("ru")},
                             {QString::fromLatin1(ClientIdProvider::kSettingsKey), QStringLiteral("journeyclientid000000000000000000")}};
        for (const char* key : {WebServiceHosts::kSoundCloudApiKey, WebServiceHosts::kSoundCloudWebKey, WebServiceHosts::kYouTubeKey,
                                WebServiceHosts::kYouTubeMusicKey, WebServiceHosts::kYouTubePlayerKey, WebServiceHosts::kHitmoKey,
                                SpotifyAuthService::kAccountsHostKey, SpotifyApi::kApiHostKey, YouTubeAuthService::kAuthHostKey,
                                YouTubeAuthService::kTokenHostKey, YouTubeAuthService::kApiHostKey})
            settings.insert(QString::fromLatin1(key), world.base());
        for (auto it = extraSettings.begin(); it != extraSettings.end(); ++it) settings.insert(it.key(), it.value());
        QFile file(settingsPath);
        if (!file.open(QIODevice::WriteOnly)) return false;
        file.write(QJsonDocument(settings).toJson());
        file.close();
        TempHome::restart();
        // The user's browser: it approves a sign-in and follows the redirect back to the app.
        BrowserLauncher::setInstance(browser);

        if (!sorvane::appMain(view, {})) return false;
        // Whatever still names an outside host (addresses inside recorded answers) reaches the fake.
        routeToLoopback(world.server.port());
        view.resize(size);
        view.show();
        return QTest::qWaitForWindowExposed(&view);
    }
    // A user past the first-run setup: the application started and its main screen shown.
    bool startOnMainScreen(QSize size = {1280, 800}) {
        extraSettings.insert(QString::fromLatin1(OnboardingService::kCompletedKey), true);
        if (!start(size)) return false;
        return waitFor(QStringLiteral("mainScreen"), 15000);
    }
    ~JourneyApp() {
        HttpClientFactory::setHostRewriteHook({});
        BrowserLauncher::setInstance(nullptr);
    }

    // A folder of generated tagged tracks, as a user's music folder.
    QString makeMusicFolder(int count) {
        musicFolder = home.file(QStringLiteral("Music/Journey"));
        QDir().mkpath(musicFolder);
        for (int i = 0; i < count; ++i) {
            AudioTags tags;
            tags.title = QStringLiteral("Journey Song %1").arg(i + 1);
            tags.artist = QStringLiteral("Loopback Band");
            writeTaggedWav(musicFolder + QStringLiteral("/song%1.wav").arg(i + 1), songTone(), tags);
        }
        return musicFolder;
    }

    // A search for `query` on the search tab, SoundCloud's own results (whose tracks the fake streams)
    // and a click on the first track card; true once that track plays.
    bool playFirstSoundCloudResult(const QString& query) {
        if (!click(QStringLiteral("railItem1")) || !waitFor(QStringLiteral("searchField"))) return false;
        QQuickItem* field = find(QStringLiteral("searchField"));
        clickItem(field);
        if (!QTest::qWaitFor([field] { return field->hasActiveFocus(); }, 5000)) return false;
        type(query);
        if (!waitFor(QStringLiteral("tracksSection"), 15000)) return false;
        QVariant soundCloud;
        QMetaObject::invokeMethod(find(QStringLiteral("sourcePillBar")), "tabAt", Q_RETURN_ARG(QVariant, soundCloud),
                                  Q_ARG(QVariant, 2));
        if (!soundCloud.value<QQuickItem*>()) return false;
        clickItem(soundCloud.value<QQuickItem*>());
        if (!waitFor(QStringLiteral("tracksSection"), 15000) || !waitFor(QStringLiteral("trackCardArea"), 15000)) return false;
        if (!click(QStringLiteral("trackCardArea"))) return false;
        return QTest::qWaitFor([] {
            AudioPlayerService* player = PlayerBarServices::instance().player();
            return player && player->currentTrack() && player->isPlaying();
        }, 15000);
    }

    QQuickItem* root() const { return view.rootObject(); }

    // The application's own folder dialog (no desktop portal here) once it shows: the user walks to
    // `folder` and chooses it. False when no folder dialog came.
    bool chooseInFolderDialog(const QString& folder) {
        if (!QTest::qWaitFor([] { return QuickDialogFilePicker::openDialog() != nullptr; }, 8000)) return false;
        QObject* dialog = QuickDialogFilePicker::openDialog();
        if (dialog->objectName() != QLatin1String("fallbackFolderDialog")) return false;
        // The user walks to the folder and picks it.
        const QUrl target = QUrl::fromLocalFile(folder);
        dialog->setProperty("currentFolder", target);
        dialog->setProperty("selectedFolder", target);
        QTest::qWait(200);
        QMetaObject::invokeMethod(dialog, "accept");
        return true;
    }

    // The application's own file dialog (no desktop portal here) once it shows: the user walks to the
    // file's folder and opens `file`. False when no open dialog came.
    bool chooseInFileDialog(const QString& file) { return answerFileDialog(QStringLiteral("fallbackFileDialog"), file); }
    // The application's own save dialog: the user saves into `folder` (the file keeps the suggested
    // name). False when no save dialog came.
    bool saveInFolder(const QString& folder) {
        if (!QTest::qWaitFor([] { return QuickDialogFilePicker::openDialog() != nullptr; }, 8000)) return false;
        QObject* dialog = QuickDialogFilePicker::openDialog();
        if (dialog->objectName() != QLatin1String("fallbackSaveFolderDialog")) return false;
        dialog->setProperty("currentFolder", QUrl::fromLocalFile(folder));
        dialog->setProperty("selectedFolder", QUrl::fromLocalFile(folder));
        QTest::qWait(200);
        QMetaObject::invokeMethod(dialog, "accept");
        return true;
    }
    bool answerFileDialog(const QString& kind, const QString& file) {
        if (!QTest::qWaitFor([] { return QuickDialogFilePicker::openDialog() != nullptr; }, 8000)) return false;
        QObject* dialog = QuickDialogFilePicker::openDialog();
        if (dialog->objectName() != kind) return false;
        dialog->setProperty("currentFolder", QUrl::fromLocalFile(QFileInfo(file).absolutePath()));
        dialog->setProperty("selectedFile", QUrl::fromLocalFile(file));
        QTest::qWait(200);
        QMetaObject::invokeMethod(dialog, "accept");
        return true;
    }

    // The first visible item of that name (popups live in the window's overlay, so walk from there).
    QQuickItem* find(const QString& name) const { return findIn(view.contentItem(), name); }
    static QQuickItem* findIn(QQuickItem* item, const QString& name) {
        if (!item || !item->isVisible()) return nullptr;
        if (item->objectName() == name) return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* hit = findIn(child, name)) return hit;
        return nullptr;
    }
    bool waitFor(const QString& name, int timeoutMs = 8000) const {
        return QTest::qWaitFor([&] { return find(name) != nullptr; }, timeoutMs);
    }

    QPoint centreOf(QQuickItem* item) const {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }
    // Waits until the item of that name shows with its middle inside the window (a sheet that slides
    // in from the edge has arrived), where a user can click it.
    bool waitInWindow(const QString& name, int timeoutMs = 8000) const {
        return QTest::qWaitFor([&] {
            QQuickItem* item = find(name);
            return item && QRect(QPoint(0, 0), view.size()).contains(centreOf(item));
        }, timeoutMs);
    }
    // Until no popup is still fading out: one that is closing takes a press in its own area until its
    // exit ends, as the user sees it still lying there.
    bool waitPopupsClosed(int timeoutMs = 5000) const {
        return QTest::qWaitFor([&] {
            for (QQuickItem* layer : view.contentItem()->childItems()) {
                if (!layer->inherits("QQuickOverlay")) continue;
                for (QQuickItem* item : layer->childItems()) {
                    QObject* popup = item->parent();
                    if (item->isVisible() && popup && popup->inherits("QQuickPopup") && !popup->property("opened").toBool())
                        return false;
                }
            }
            return true;
        }, timeoutMs);
    }
    // A click where the user would click: in the middle of the item, through the window.
    bool click(const QString& name) {
        QQuickItem* item = find(name);
        if (!item) return false;
        clickItem(item);
        return true;
    }
    void clickItem(QQuickItem* item) {
        // Where the user sees it: an item that has just shown stands where it was made until the
        // window lays it out (on a busy machine that can be a while), and a click there would miss.
        const QPointer<QQuickItem> target(item);
        QQuickTest::qWaitForPolish(&view, 2000);
        if (!target) return;
        const QPoint at = centreOf(item);
        QTest::mouseMove(&view, at);
        QTest::mouseClick(&view, Qt::LeftButton, {}, at);
    }
    // Typing as the keyboard sends it: a key with its text, Cyrillic as much as Latin.
    void type(const QString& text) {
        for (const QChar c : text) {
            if (c.unicode() < 0x80) {
                QTest::keyClick(&view, c.toLatin1());
                continue;
            }
            const auto key = Qt::Key(c.toUpper().unicode());
            QTest::sendKeyEvent(QTest::Press, &view, key, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, &view, key, QString(c), Qt::NoModifier);
        }
    }
};

}  // namespace sorvane::test
