/*
 * Runs Hitmo tracks through the chain that StreamChain::build returns, with two loopback HTTP
 * servers standing in for the network and a one-second WAV as the audio. init rebuilds the
 * servers, the singleton state and the chain before each test, and cleanup takes them down again.
 * A track carries its direct URL, so the server named there receives the request and its log shows
 * which headers were sent. Tests that involve downloads must call attachOffline after creating the
 * player, since that call connects player, chain and OfflineManager.
 */
#include "core/web_clients/hitmo_api.h"
#include "core/web_clients/web_service_hosts.h"
#include "core/resolver/audio_fallback_resolver.h"
#include "core/player/audio_player_service.h"
#include "core/stream_chain/stream_chain.h"
#include "core/storage/offline_manager.h"

#include "loopback_http_server.h"
#include "player_test_util.h"
#include "temp_home.h"

#include <QCoroTask>
#include <QtTest>

using namespace sorvane;
using namespace sorvane::test;

namespace {

// The URL travels in extra["directUrl"], so the caller decides which server gets the request. For
// id "3" the first argument is "hitmo:3" and the title "Song 3".
Track hitmoTrack(const QString& id, const QUrl& direct) {
    Track track(QStringLiteral("hitmo:") + id, id, TrackSource::hitmo, QStringLiteral("Song ") + id, QStringLiteral("Artist"), 1000);
    track.extra.insert(QStringLiteral("directUrl"), direct.toString());
    return track;
}

}  // namespace

// The chain the application builds (StreamChain), not its pieces: every way a track reaches the
// network carries its service's headers, and the offline store follows the player.
class TestStreamChain : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        m_home = std::make_unique<TempHome>();
        OfflineManager::resetInstance();
        disableFades();
        HitmoApi::setCookieId(QStringLiteral("sid-42"));
        m_siteOwner = std::make_unique<LoopbackHttpServer>();
        m_elsewhereOwner = std::make_unique<LoopbackHttpServer>();
        QVERIFY(m_siteOwner->listen());
        QVERIFY(m_elsewhereOwner->listen());
        // The first server's address is stored as the Hitmo site, which makes the second one a
        // foreign host. This is done before the chain is built.
        SettingsStore::instance().setString(QString::fromLatin1(WebServiceHosts::kHitmoKey), m_siteOwner->url(QString()).toString());
        ToneSpec spec;
        spec.seconds = 1.0;
        m_wav = makeWav(spec);
        m_siteOwner->route("GET", "/get/music/*", FakeResponse::text(m_wav, "audio/wav"));
        m_elsewhereOwner->route("GET", "/get/music/*", FakeResponse::text(m_wav, "audio/wav"));
        QCoro::waitFor(OfflineManager::instance().init());
        // The client is lent, not owned: the lambda hands out a pointer to a member of this
        // object.
        m_clients.hitmo = [this] { return &m_hitmo; };
        m_fallback = std::make_shared<AudioFallbackResolver>();
        m_chain = StreamChain::build(m_clients, OfflineManager::instance(), m_fallback);
    }
    void cleanup() {
        // The chain is dropped before the resolver and manager it was built from, and the home
        // directory goes last.
        m_chain.reset();
        m_fallback.reset();
        OfflineManager::resetInstance();
        // The cookie id is static state, so it is cleared here to keep it from reaching a later
        // test.
        HitmoApi::setCookieId({});
        m_siteOwner.reset();
        m_elsewhereOwner.reset();
        m_home.reset();
    }

    // Playing and downloading a Hitmo track both send the site's referrer and session cookie.
    void hitmoHeadersOnEveryPath() {
        AudioPlayerService player(nullOutput(), m_chain);
        StreamChain::attachOffline(OfflineManager::instance(), m_chain, &player);
        const Track track = hitmoTrack("1", m_siteOwner->url("/get/music/1.mp3"));

        const auto choice = QCoro::waitFor(m_chain->resolve(track, StreamRequest{}));
        QVERIFY(choice.has_value());
        QCOMPARE(choice->origin, StreamOrigin::own);

        player.playTrack(track);
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 8000);
        // With an empty log value(0) gives a blank request, so a missing request fails the
        // comparisons below. The expected referrer is the site root with a slash, not the track's
        // path.
        const auto played = m_siteOwner->requestsTo("/get/music/1.mp3").value(0);
        QCOMPARE(played.header("Referer"), (m_siteOwner->url(QString()).toString() + "/").toUtf8());
        QCOMPARE(played.header("Cookie"), QByteArray("sid=sid-42"));

        QVERIFY(QCoro::waitFor(OfflineManager::instance().downloadTrack(track)));
        // Playback has already logged this path, so the newest entry is the one to read for the
        // download.
        const auto downloaded = m_siteOwner->requestsTo("/get/music/1.mp3").last();
        QCOMPARE(downloaded.header("Referer"), (m_siteOwner->url(QString()).toString() + "/").toUtf8());
        QCOMPARE(downloaded.header("Cookie"), QByteArray("sid=sid-42"));
        QVERIFY(OfflineManager::instance().isDownloaded(track.id));
    }

    // A record naming another host keeps the referrer but not the session.
    void hitmoCookieStaysOnTheSite() {
        AudioPlayerService player(nullOutput(), m_chain);
        // Still a hitmo track by id and source; just the direct URL points away from the
        // configured site.
        player.playTrack(hitmoTrack("2", m_elsewhereOwner->url("/get/music/2.mp3")));
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 8000);
        const auto request = m_elsewhereOwner->requestsTo("/get/music/2.mp3").value(0);
        QVERIFY(!request.header("Referer").isEmpty());
        QVERIFY(request.header("Cookie").isEmpty());
    }

    // "Download on play" stores the track that starts; "auto-cache" resolves the next one ahead.
    void offlineSettingsFollowThePlayer() {
        OfflineManager& offline = OfflineManager::instance();
        AudioPlayerService player(nullOutput(), m_chain);
        StreamChain::attachOffline(offline, m_chain, &player);
        const TrackList queue{hitmoTrack("3", m_siteOwner->url("/get/music/3.mp3")), hitmoTrack("4", m_siteOwner->url("/get/music/4.mp3"))};

        PlayOptions options;
        options.queue = queue;
        options.index = 0;
        player.playTrack(queue[0], options);
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 8000);
        // An unwanted download would need time to finish, so the test waits before checking that
        // nothing happened.
        QTest::qWait(300);
        QVERIFY(!offline.isDownloaded(queue[0].id));  // both off: nothing more
        QVERIFY(!m_chain->cached(queue[1].id));

        offline.setAutoDownloadOnPlay(true);
        offline.setAutoCacheEnabled(true);
        // The same track is started again because the settings changed after its first start.
        player.playTrack(queue[0], options);
        QTRY_VERIFY_WITH_TIMEOUT(offline.isDownloaded(queue[0].id), 8000);
        QTRY_VERIFY_WITH_TIMEOUT(m_chain->cached(queue[1].id).has_value(), 5000);
        // Resolving ahead puts the next track's choice in the chain's cache but must not store its
        // file.
        QVERIFY(!offline.isDownloaded(queue[1].id));
    }

private:
    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<LoopbackHttpServer> m_siteOwner;
    std::unique_ptr<LoopbackHttpServer> m_elsewhereOwner;
    QByteArray m_wav;
    // Declared before m_chain, so it is destroyed after it; the chain's client lambda points here.
    HitmoApi m_hitmo;
    StreamChainClients m_clients;
    std::shared_ptr<AudioFallbackResolver> m_fallback;
    std::shared_ptr<DefaultStreamResolver> m_chain;
};

QTEST_MAIN(TestStreamChain)
#include "tst_stream_chain.moc"
