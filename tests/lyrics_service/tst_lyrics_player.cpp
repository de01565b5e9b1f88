// The lyrics service following the real player (libmpv, null output) as the service tree wires it:
// every notification of the player reaches followPlayer.
#include "core/lyrics/lyrics_cache.h"
#include "core/lyrics_service/lyrics_service.h"
#include "core/player/audio_player_service.h"

#include "../player/player_test_util.h"
#include "temp_home.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace sorvane;

namespace {

// Synced lyrics at once for the titles it knows; nothing, after a moment, for the others.
class KnownSongsProvider final : public LyricsProvider {
public:
    explicit KnownSongsProvider(QString name) : m_name(std::move(name)) {}
    QString name() const override { return m_name; }
    QCoro::Task<ParsedLyrics> fetch(TrackQuery query) override {
        // An unknown title keeps the lookup loading for 300 ms of real time, so the test can meet
        // the new track while its lookup is still open.
        if (!known.contains(query.title)) {
            co_await sleepFor(LyricsClock::system(), 300);
            co_return ParsedLyrics::empty();
        }
        const auto line = [](const QString& text, qint64 start, qint64 end) {
            return LyricLine{.words = {Syllable{.text = text, .start = start, .end = end}}, .start = start, .end = end};
        };
        // The second line runs from 700 to 60000, well past the position where the test looks, so
        // index 1 holds once playback passes 700 ms.
        co_return ParsedLyrics{.lines = {line(QStringLiteral("opening words"), 0, 700), line(QStringLiteral("closing words"), 700, 60000)}};
    }
    QStringList known;

private:
    QString m_name;
};

}  // namespace

class TestLyricsPlayer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void followsThePlayingTrack() {
        test::TempHome home;
        test::disableFades();
        LyricsCache::resetForTests();
        QCoro::waitFor(LyricsCache::init());

        LyricsService::Providers providers;
        // A second, typed handle on one provider: the list below holds them as plain providers,
        // through which the known titles could not be set.
        std::shared_ptr<KnownSongsProvider> lrclib;
        for (const QString& name : lyricsProviderOrder()) {
            auto provider = std::make_shared<KnownSongsProvider>(name);
            if (name == QLatin1String(LyricsProviderNames::kLrcLib)) lrclib = provider;
            providers.push_back(provider);
        }
        // The loop must have met lrclib by now, as the pointer is used unchecked. The other
        // providers know no title, so lyrics can come from this one alone.
        lrclib->known = {QStringLiteral("first")};
        LyricsService lyrics(std::move(providers), LyricsClock::system());

        AudioPlayerService player(test::nullOutput());
        // The service is declared before the player and so outlives it: a notification sent while
        // the player is torn down still finds a live service.
        connect(&player, &AudioPlayerService::changed, &lyrics,
                [&] { lyrics.followPlayer(player.currentTrack(), player.positionMs()); });

        player.playTrack(test::wavTrack(home.path(), QStringLiteral("first"), 3.0));
        QTRY_VERIFY_WITH_TIMEOUT(lyrics.hasLyrics(), 5000);
        QCOMPARE(lyrics.sourceText(), QStringLiteral("lrclib"));
        // The lines follow the playback position.
        QTRY_COMPARE_WITH_TIMEOUT(lyrics.currentLineIndex(), 1, 5000);
        QCOMPARE(lyrics.currentLine()->lineText(), QStringLiteral("closing words"));

        // Another track: the old lyrics go with the first notification of the new one.
        QSignalSpy lyricsChanged(&lyrics, &LyricsService::lyricsChanged);
        bool oldLyricsBesideNewTrack = false;
        // Qt calls slots in the order they were connected, so followPlayer has already run when
        // this check sees the same notification. Lyrics still present here would be the first
        // track's.
        connect(&player, &AudioPlayerService::changed, &lyrics, [&] {
            if (player.currentTrack() && player.currentTrack()->title == QLatin1String("second") && lyrics.hasLyrics())
                oldLyricsBesideNewTrack = true;
        });
        player.playTrack(test::wavTrack(home.path(), QStringLiteral("second"), 3.0));
        QTRY_VERIFY_WITH_TIMEOUT(lyricsChanged.count() > 0, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(lyrics.query() && lyrics.query()->title == QLatin1String("second"), 5000);
        QVERIFY(!lyrics.hasLyrics());
        // Nobody knows "second", so the lookup has to run out its empty answers before loading
        // ends; the index then stays at -1, meaning no line.
        QTRY_VERIFY_WITH_TIMEOUT(!lyrics.isLoading(), 5000);
        QVERIFY(!oldLyricsBesideNewTrack);
        QCOMPARE(lyrics.currentLineIndex(), -1);
        player.stop();
        LyricsCache::resetForTests();
    }
};

QTEST_GUILESS_MAIN(TestLyricsPlayer)
#include "tst_lyrics_player.moc"
