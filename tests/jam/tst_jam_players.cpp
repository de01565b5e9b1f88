// Two real players (libmpv, null output) in one room on the loopback room server: a track chosen on
// the host's player plays on both from the same moment, the user's pause stops the local player at
// once and the room's, a resume waits for the room, and a seek moves both. The host plays its own
// file; the guest, never trusting the room's path, plays its downloaded copy.
#include "jam_room_server.h"
#include "temp_home.h"
#include "../player/player_test_util.h"

#include "core/jam/jam_service.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace sorvane;
using namespace sorvane::test;

class TestJamPlayers : public QObject {
    Q_OBJECT

    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<JamRoomServer> m_server;
    struct Member {
        std::unique_ptr<AudioPlayerService> player;
        std::unique_ptr<JamService> jam;
    };
    Member m_host;
    Member m_guest;

    // The guest cannot open the host's file by the room's word; it has the track downloaded.
    struct DownloadedTracks : OfflineFileSource {
        QHash<QString, QString> files;
        std::optional<QString> offlineFile(const Track& track) const override {
            if (!files.contains(track.id)) return std::nullopt;
            return files.value(track.id);
        }
    };
    std::shared_ptr<DownloadedTracks> m_guestDownloads = std::make_shared<DownloadedTracks>();

    Member makeMember(const QString& name, std::shared_ptr<OfflineFileSource> downloads = {}) {
        Member member;
        AudioPlayerOptions options = nullOutput();
        options.stateFile = m_home->file(name + QStringLiteral("_state.json"));
        auto resolver = std::make_shared<DefaultStreamResolver>();
        resolver->setOfflineSource(std::move(downloads));
        member.player = std::make_unique<AudioPlayerService>(options, resolver);
        JamServiceOptions jamOptions = JamServiceOptions::standard();
        const QUrl url = m_server->url();
        jamOptions.serverUrl = [url] { return url; };
        jamOptions.account = [name] {
            JamAccount account;
            account.displayName = name;
            account.hasUser = true;
            return account;
        };
        member.jam = std::make_unique<JamService>(jamOptions);
        member.jam->attachPlayer(member.player.get());
        QCoro::waitFor(member.jam->init());
        return member;
    }

    qint64 gapMs() const {
        return std::llabs(static_cast<qint64>((m_host.player->player()->position() - m_guest.player->player()->position()) * 1000));
    }

private Q_SLOTS:
    void initTestCase() {
        m_home = std::make_unique<TempHome>();
        disableFades();
        m_server = std::make_unique<JamRoomServer>();
        QVERIFY(m_server->listen());
        m_host = makeMember(QStringLiteral("Host"));
        m_guest = makeMember(QStringLiteral("Guest"), m_guestDownloads);
        QVERIFY(QCoro::waitFor(m_host.jam->createRoom({})));
        QTRY_VERIFY(m_host.jam->isInRoom());
        QVERIFY(QCoro::waitFor(m_guest.jam->joinRoom(m_host.jam->room()->code)));
        QTRY_VERIFY(m_guest.jam->isInRoom());
        QVERIFY(m_host.jam->isHost());
        QVERIFY(!m_guest.jam->isHost());
    }
    void cleanupTestCase() {
        m_guest = {};
        m_host = {};
        m_server.reset();
        m_home.reset();
    }

    void aTrackChosenPlaysOnBoth() {
        const Track track = wavTrack(m_home->path(), QStringLiteral("room-tone"), 30);
        m_guestDownloads->files.insert(track.id, track.sourceId);
        QCoro::waitFor(m_host.player->playTrack(track));
        // The host's choice went to the room, not to its own player.
        QTRY_COMPARE(m_server->countOf(QStringLiteral("REQUEST_PLAY")), 1);
        QTRY_COMPARE_WITH_TIMEOUT(m_server->countOf(QStringLiteral("REPORT_READY")), 2, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(m_host.player->isPlaying() && m_guest.player->isPlaying(), 5000);
        QCOMPARE(m_guest.player->currentTrack()->id, track.id);
        QTest::qWait(1500);
        QVERIFY2(gapMs() < 250, qPrintable(QString::number(gapMs())));
    }

    void pauseAndResumeGoThroughTheRoom() {
        QVERIFY(m_host.player->isPlaying());
        QCoro::waitFor(m_host.player->pause());
        QVERIFY(!m_host.player->isPlaying());  // at once, before the room answers
        QTRY_COMPARE(m_server->countOf(QStringLiteral("REQUEST_PAUSE")), 1);
        QTRY_VERIFY(!m_guest.player->isPlaying());

        m_server->setStartLeadMs(800);
        QCoro::waitFor(m_guest.player->play());
        QVERIFY(!m_guest.player->isPlaying());  // waits for the room's resume
        QTRY_COMPARE(m_server->countOf(QStringLiteral("REQUEST_RESUME")), 1);
        QTest::qWait(300);
        QVERIFY(!m_host.player->isPlaying());
        QTRY_VERIFY_WITH_TIMEOUT(m_host.player->isPlaying() && m_guest.player->isPlaying(), 5000);
        QTest::qWait(1000);
        QVERIFY2(gapMs() < 250, qPrintable(QString::number(gapMs())));
    }

    void aSeekMovesBoth() {
        QCoro::waitFor(m_guest.player->seek(20000));
        QTRY_COMPARE(m_server->countOf(QStringLiteral("REQUEST_SEEK")), 1);
        QTRY_VERIFY(m_host.player->positionMs() >= 20000 && m_guest.player->positionMs() >= 20000);
        QVERIFY(m_host.player->positionMs() < 24000);
        QTRY_VERIFY(m_host.player->isPlaying() && m_guest.player->isPlaying());
    }
};

QTEST_GUILESS_MAIN(TestJamPlayers)
#include "tst_jam_players.moc"
