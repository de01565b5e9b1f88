/*
 * Checks the media records (tracks, playlists, comments, users) and the download cancel token by
 * building them from JSON or by hand and comparing fields, derived texts and URLs. The fromJson()
 * functions give an empty result for input they refuse and fill in defaults for fields that are
 * missing. Round-trip tests write a record with toJson() and read it back, to show that the fields
 * survive storage. Server paths are stored as received and completed with the active host when
 * read, so the expected URLs are built from that host at run time.
 */
#include "core/models/download_task.h"
#include "core/platform/media_time.h"
#include "core/models/soundcloud_comment.h"
#include "core/models/soundcloud_playlist.h"
#include "core/models/sorvane_playlist.h"
#include "core/models/sorvane_user.h"
#include "core/models/track.h"
#include "core/models/universal_imported_playlist.h"
#include "core/server_api/sorvane_api_config.h"

#include "real_fixtures.h"
#include "temp_home.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryFile>
#include <QtTest>

using namespace sorvane;

class TestMediaRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init() and cleanup() around each test function, and around each row of a
    // data-driven one, so every run gets a temporary home of its own.
    void init() { m_home = std::make_unique<test::TempHome>(); }
    void cleanup() { m_home.reset(); }

    void sourceNamesRoundTrip();
    void displayNamesFollowLanguage_data();
    void displayNamesFollowLanguage();
    void fromSoundCloudRealSearch();
    void userFallsBackToArtist();
    void highResArtwork_data();
    void highResArtwork();
    void highResArtworkKeepsLocalFiles();
    void formattedDuration_data();
    void formattedDuration();
    void numericIdIsStable();
    void trackJsonRoundTrip();
    void trackJsonReadsBothKeyFormsAndRefusesBadValues();
    void soundCloudPlaylistRealCompact();
    void commentsRealFixture();
    void commentTimestamp_data();
    void commentTimestamp();
    void commentTimeAgo_data();
    void commentTimeAgo();
    void sorvanePlaylistDefaultsAndRoundTrip();
    void sorvanePlaylistWrongTypeIsRefused();
    void sorvanePlaylistContainsTrack_data();
    void sorvanePlaylistContainsTrack();
    void sorvanePlaylistCopyWith();
    void sorvaneUserFromJson();
    void importedPlaylistRoundTrip();
    void cancelTokenRunsHandlerOnce();

private:
    std::unique_ptr<test::TempHome> m_home;
};

void TestMediaRecords::sourceNamesRoundTrip()
{
    // The position in this list is the enum value: soundCloud is 0, radio is 4, vk is 9. A source
    // inserted in the middle of the enum shifts the later ones and fails here.
    const QStringList names{"soundCloud", "yandex", "spotify", "hitmo", "radio", "local", "youtube", "sorvane",
                            "sorvySound", "vk"};
    for (int i = 0; i < names.size(); ++i) {
        const auto source = static_cast<TrackSource>(i);
        QCOMPARE(TrackSourceExtension::name(source), names.at(i));
        QCOMPARE(TrackSourceExtension::fromName(names.at(i)), std::optional<TrackSource>(source));
    }
    // An unknown or null name gives an empty result, not a default. The fallback to soundCloud is
    // made by Track::fromJson().
    QVERIFY(!TrackSourceExtension::fromName(QStringLiteral("deezer")));
    QVERIFY(!TrackSourceExtension::fromName(QString()));
}

void TestMediaRecords::displayNamesFollowLanguage_data()
{
    QTest::addColumn<TrackSource>("source");
    QTest::addColumn<QString>("russian");
    QTest::addColumn<QString>("english");
    QTest::newRow("soundcloud") << TrackSource::soundCloud << "SoundCloud" << "SoundCloud";
    QTest::newRow("yandex") << TrackSource::yandex << "Яндекс Музыка" << "Yandex Music";
    QTest::newRow("local") << TrackSource::local << "Локальный" << "Local File";
    QTest::newRow("youtube") << TrackSource::youtube << "YouTube Music" << "YouTube Music";
    QTest::newRow("vk") << TrackSource::vk << "VK Музыка" << "VK Music";
    QTest::newRow("hosted library") << TrackSource::sorvySound << "Sorvy-sound" << "Sorvy-sound";
    QTest::newRow("radio is the product") << TrackSource::radio << "Sorvane" << "Sorvane";
    QTest::newRow("product") << TrackSource::sorvane << "Sorvane" << "Sorvane";
}

void TestMediaRecords::displayNamesFollowLanguage()
{
    QFETCH(TrackSource, source);
    QFETCH(QString, russian);
    QFETCH(QString, english);
    // The provider is one static setting shared by the whole process. A failed QCOMPARE leaves the
    // function at once and skips the reset at the end, so each row also clears the provider before
    // it starts.
    TrackSourceExtension::setEnglishProvider({});
    QCOMPARE(TrackSourceExtension::displayName(source), russian);  // Russian until told otherwise
    TrackSourceExtension::setEnglishProvider([] { return true; });
    QCOMPARE(TrackSourceExtension::displayName(source), english);
    TrackSourceExtension::setEnglishProvider({});
}

void TestMediaRecords::fromSoundCloudRealSearch()
{
    SORVANE_REQUIRE_REAL_FIXTURE("soundcloud/search_tracks.json");
    const QJsonObject answer = QJsonDocument::fromJson(test::readRealFixture("soundcloud/search_tracks.json")).object();
    const QJsonArray collection = answer.value("collection").toArray();
    QVERIFY(!collection.isEmpty());
    for (const QJsonValue& item : collection) {
        const auto sc = SoundCloudTrack::fromJson(item.toObject());
        QVERIFY(sc);
        const Track track = Track::fromSoundCloud(*sc);
        // The track id carries a source prefix and the source id does not: SoundCloud id 42
        // becomes "sc:42" and "42".
        QCOMPARE(track.id, "sc:" + QString::number(sc->id));
        QCOMPARE(track.sourceId, QString::number(sc->id));
        QCOMPARE(track.source, TrackSource::soundCloud);
        QCOMPARE(track.artist, sc->user.username);
        QCOMPARE(track.duration, sc->duration);
        QVERIFY(!track.isExplicit);
        // The SoundCloud record stays attached to the track, so user() returns its real user with
        // the real id, not one made up from the artist name.
        QCOMPARE(track.user().id, sc->user.id);
        QVERIFY(track.soundCloudTrack);
    }
    const auto first = SoundCloudTrack::fromJson(collection.first().toObject());
    QCOMPARE(first->isrc, QStringLiteral("NL8RL2584094"));
    QVERIFY(first->createdAt.isValid());
    const Track track = Track::fromSoundCloud(*first);
    // Only the size part of the artwork name is replaced; the extension stays, here png.
    QVERIFY(track.highResArtworkUrl().endsWith("-t500x500.png"));
    QVERIFY(!track.user().avatarUrl.contains("-large"));
}

void TestMediaRecords::userFallsBackToArtist()
{
    const Track track("ym:1", "1", TrackSource::yandex, "Title", "Артист", 1000);
    // With no SoundCloud record attached, user() builds a user from the artist name, with id 0 and
    // an empty link. Its source is soundCloud although the track comes from yandex.
    const SoundCloudUser user = track.user();
    QCOMPARE(user.id, 0);
    QCOMPARE(user.username, QStringLiteral("Артист"));
    QCOMPARE(user.permalinkUrl, QString(""));
    QVERIFY(!user.verified);
    QCOMPARE(user.source, TrackSource::soundCloud);
}

void TestMediaRecords::highResArtwork_data()
{
    // The active host can differ between runs, so the expected URLs take it from the configuration
    // instead of naming one.
    const QString host = SorvaneApiConfig::activeHostNow();
    QTest::addColumn<TrackSource>("source");
    QTest::addColumn<QString>("sourceId");
    QTest::addColumn<QString>("artwork");
    QTest::addColumn<QString>("expected");
    QTest::newRow("soundcloud large") << TrackSource::soundCloud << "1"
                                      << "https://i1.sndcdn.com/artworks-x-large.jpg"
                                      << "https://i1.sndcdn.com/artworks-x-t500x500.jpg";
    // This address lacks a scheme and has %% where the size belongs; both are filled in.
    QTest::newRow("yandex placeholder") << TrackSource::yandex << "1" << "avatars.yandex.net/get-music-content/1/%%"
                                        << "https://avatars.yandex.net/get-music-content/1/400x400";
    QTest::newRow("protocol relative") << TrackSource::spotify << "1" << "//i.scdn.co/image/ab"
                                       << "https://i.scdn.co/image/ab";
    QTest::newRow("server relative") << TrackSource::sorvane << "1" << "/uploads/cover.jpg"
                                     << "https://" + host + "/uploads/cover.jpg";
    // The host is replaced, while the path and the query "?x=1" have to stay.
    QTest::newRow("mirror host moves to active") << TrackSource::sorvane << "1"
                                                 << "https://global.sorvane.app/c.jpg?x=1"
                                                 << "https://" + host + "/c.jpg?x=1";
    // With no artwork set, this source and youtube build a cover URL from the source id. Spotify,
    // in the last row, has no such rule and the result stays empty.
    QTest::newRow("hosted library without artwork")
        << TrackSource::sorvySound << "abc" << QString()
        << "https://" + host + "/api/v1/sorvy-sound/tracks/abc/cover";
    QTest::newRow("youtube without artwork") << TrackSource::youtube << "dQw4w9WgXcQ" << QString()
                                             << "https://i.ytimg.com/vi/dQw4w9WgXcQ/hqdefault.jpg";
    QTest::newRow("nothing") << TrackSource::spotify << "1" << QString() << QString();
}

void TestMediaRecords::highResArtwork()
{
    QFETCH(TrackSource, source);
    QFETCH(QString, sourceId);
    QFETCH(QString, artwork);
    QFETCH(QString, expected);
    Track track("x:" + sourceId, sourceId, source, "t", "a", 0);
    track.artworkUrl = artwork;
    QCOMPARE(track.highResArtworkUrl(), expected);
}

void TestMediaRecords::highResArtworkKeepsLocalFiles()
{
    // A cover on disk is not a server-relative path, even though both start with "/".
    QTemporaryFile cover;
    // open() creates the file on disk, and the object deletes it when it goes out of scope, so it
    // has to live through both checks.
    QVERIFY(cover.open());
    Track track("local:1", "/music/a.mp3", TrackSource::local, "t", "a", 0);
    track.artworkUrl = cover.fileName();
    QCOMPARE(track.highResArtworkUrl(), cover.fileName());
    // The same cover as a file URL has to come back unchanged too, with neither the host nor
    // another scheme put before it.
    track.artworkUrl = QUrl::fromLocalFile(cover.fileName()).toString();
    QCOMPARE(track.highResArtworkUrl(), track.artworkUrl);
}

// Milliseconds are cut to whole seconds, not rounded: 59999 gives 0:59. There is no hour field, so
// 3723000 ms, which is 3723 s or 62 x 60 + 3, gives 62:03.
void TestMediaRecords::formattedDuration_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "0:00";
    QTest::newRow("under a minute") << qint64(59999) << "0:59";
    QTest::newRow("padded seconds") << qint64(65000) << "1:05";
    QTest::newRow("minutes not padded") << qint64(3723000) << "62:03";
}

void TestMediaRecords::formattedDuration()
{
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    QCOMPARE(Track("a", "a", TrackSource::local, "t", "a", ms).formattedDuration(), text);
}

void TestMediaRecords::numericIdIsStable()
{
    QCOMPARE(Track("sc:42", "42", TrackSource::soundCloud, "t", "a", 0).numericId(), 42);
    // This id is not a number, so numericId() has to derive one from the text. The result may not
    // be negative and has to be the same on each call.
    const Track spotify("sp:4uLU6hMCjMI75M1A2tKUQC", "4uLU6hMCjMI75M1A2tKUQC", TrackSource::spotify, "t", "a", 0);
    const qint64 first = spotify.numericId();
    QVERIFY(first >= 0);
    QCOMPARE(spotify.numericId(), first);
    // Fixed across runs (not seeded per process).
    QCOMPARE(first, Track("sp:4uLU6hMCjMI75M1A2tKUQC", "x", TrackSource::spotify, "t", "a", 0).numericId());
}

void TestMediaRecords::trackJsonRoundTrip()
{
    SORVANE_REQUIRE_REAL_FIXTURE("soundcloud/search_tracks.json");
    const QJsonObject answer = QJsonDocument::fromJson(test::readRealFixture("soundcloud/search_tracks.json")).object();
    // A real record is used so that the attached SoundCloud data and its raw JSON take part in the
    // round trip.
    Track track = Track::fromSoundCloud(*SoundCloudTrack::fromJson(answer.value("collection").toArray().first().toObject()));
    track.album = "Альбом";
    track.isLiked = true;
    // The extra map has no fixed keys; a string and a number go in, and both have to come back
    // readable as such.
    track.extra.insert("localArtworkPath", "/tmp/cover.jpg");
    track.extra.insert("artistId", 12345);
    const QJsonObject json = track.toJson();
    // Each of these fields is written under both its snake_case and its camelCase key, so a reader
    // of either form finds it.
    QVERIFY(json.contains("source_id") && json.contains("sourceId"));
    QVERIFY(json.contains("artwork_url") && json.contains("artworkUrl"));
    QCOMPARE(json.value("source").toString(), QStringLiteral("soundCloud"));

    // Goes through JSON text and not just the object in memory, so what writing and parsing do to
    // numbers, dates and Cyrillic text is covered as well.
    const auto back = Track::fromJson(QJsonDocument::fromJson(QJsonDocument(json).toJson()).object());
    QVERIFY(back);
    QCOMPARE(back->id, track.id);
    QCOMPARE(back->sourceId, track.sourceId);
    QCOMPARE(back->album, track.album);
    QCOMPARE(back->isrc, track.isrc);
    QCOMPARE(back->createdAt, track.createdAt);
    QCOMPARE(back->extra.value("localArtworkPath").toString(), QStringLiteral("/tmp/cover.jpg"));
    QCOMPARE(back->extra.value("artistId").toLongLong(), 12345);
    QVERIFY(back->isLiked);
    QVERIFY(back->soundCloudTrack);
    QCOMPARE(back->user().username, track.user().username);
    QVERIFY(back->soundCloudTrack->raw.contains("media"));  // the player still finds the transcodings
}

void TestMediaRecords::trackJsonReadsBothKeyFormsAndRefusesBadValues()
{
    // Loose types are converted where the meaning is clear: the number 7 becomes the source id
    // "7", and the text "215000" becomes a duration of 215000 ms.
    const auto camel = Track::fromJson(QJsonObject{{"id", "ym:7"}, {"sourceId", 7}, {"source", "yandex"},
                                                   {"title", "T"}, {"artist", "A"}, {"duration", "215000"},
                                                   {"artworkUrl", "x/%%"}, {"isExplicit", true}});
    QVERIFY(camel);
    QCOMPARE(camel->sourceId, QStringLiteral("7"));
    QCOMPARE(camel->duration, 215000);
    QVERIFY(camel->isExplicit);
    // With no source id given, the part of the id after the colon is taken: "hitmo:9" gives "9".
    const auto snake = Track::fromJson(QJsonObject{{"id", "hitmo:9"}, {"source", "hitmo"}, {"artwork_url", "a"},
                                                   {"likes_count", 3}});
    QVERIFY(snake);
    QCOMPARE(snake->sourceId, QStringLiteral("9"));  // derived from the id when missing
    QCOMPARE(snake->likesCount, 3);
    QCOMPARE(snake->album, QString());
    // An unknown source does not refuse the track; it falls back to soundCloud.
    const auto unknownSource = Track::fromJson(QJsonObject{{"id", "x:1"}, {"source", "deezer"}});
    QCOMPARE(unknownSource->source, TrackSource::soundCloud);

    // A value that cannot be converted refuses the whole track, in contrast to a missing one. An
    // object is no id, and "long" is no duration.
    QVERIFY(!Track::fromJson(QJsonObject{{"id", QJsonObject{}}}));
    QVERIFY(!Track::fromJson(QJsonObject{{"id", "a"}, {"duration", "long"}}));
    // A service's absurd duration is held to what arithmetic on it can bear.
    QCOMPARE(Track::fromJson(QJsonObject{{"id", "a"}, {"duration", 1e17}})->duration, kMaxMediaMs);
    // A number out of range is not refused but limited: a negative duration becomes 0, even one at
    // the edge of 64 bits.
    QCOMPARE(Track::fromJson(QJsonObject{{"id", "a"}, {"duration", "-9223372036854775807"}})->duration, 0);
    QVERIFY(!Track::fromJson(QJsonObject{{"id", "a"}, {"title", QJsonArray{}}}));
    QVERIFY(!Track::fromJson(QJsonValue("not an object")));
}

void TestMediaRecords::soundCloudPlaylistRealCompact()
{
    SORVANE_REQUIRE_REAL_FIXTURE("soundcloud/playlist_compact.json");
    const QJsonObject json = QJsonDocument::fromJson(test::readRealFixture("soundcloud/playlist_compact.json")).object();
    const auto playlist = SoundCloudPlaylist::fromJson(json);
    QVERIFY(playlist);
    QCOMPARE(playlist->id, 246349810);
    QVERIFY(playlist->artworkUrl.endsWith("-t500x500.jpg"));
    // This is the count the service states, which can be higher than the number of track records
    // in a compact answer.
    QCOMPARE(playlist->trackCount, json.value("track_count").toInteger());
    QVERIFY(!playlist->user.username.isEmpty());
    // Compact answers carry full records only for the first tracks; the id stubs are not records.
    for (const SoundCloudTrack& track : playlist->tracks)
        QVERIFY(!track.title.isEmpty());

    // The entry with id 6 has no title, so it counts as a stub and is dropped. No track_count is
    // given either, so the count is that of the kept tracks: 1, not the 2 listed.
    const auto untitled = SoundCloudPlaylist::fromJson(QJsonObject{{"id", 1}, {"tracks", QJsonArray{
        QJsonObject{{"id", 5}, {"title", "a"}}, QJsonObject{{"id", 6}}}}});
    QCOMPARE(untitled->title, QStringLiteral("Untitled Playlist"));
    QCOMPARE(untitled->tracks.size(), 1);
    QCOMPARE(untitled->trackCount, 1);
}

void TestMediaRecords::commentsRealFixture()
{
    SORVANE_REQUIRE_REAL_FIXTURE("soundcloud/track_comments.json");
    const QJsonObject json = QJsonDocument::fromJson(test::readRealFixture("soundcloud/track_comments.json")).object();
    const QJsonObject first = json.value("collection").toArray().first().toObject();
    const auto comment = SoundCloudComment::fromJson(first);
    QVERIFY(comment);
    QCOMPARE(comment->body, first.value("body").toString());
    // The timestamp is a position in the track in milliseconds: 92600 is cut to 92 s, which reads
    // 1:32.
    QCOMPARE(comment->timestamp, std::optional<qint64>(92600));
    QCOMPARE(comment->formattedTimestamp(), std::optional<QString>("1:32"));
    // The time is given in UTC, so the check does not depend on the time zone of the machine.
    QCOMPARE(comment->createdAt, QDateTime(QDate(2024, 9, 1), QTime(17, 45, 16), QTimeZone::utc()));
    QVERIFY(comment->user);
    QCOMPARE(comment->user->username, QStringLiteral("user6910685"));
    const auto second = SoundCloudComment::fromJson(json.value("collection").toArray().at(1).toObject());
    QVERIFY(second->user->avatarUrl.endsWith("-t500x500.jpg"));
}

void TestMediaRecords::commentTimestamp_data()
{
    // A QVariant column, because a plain qint64 cannot express "absent"; the invalid variant
    // leaves the optional unset.
    QTest::addColumn<QVariant>("timestamp");
    QTest::addColumn<QString>("text");
    QTest::newRow("absent") << QVariant() << QString();
    QTest::newRow("zero") << QVariant(qint64(0)) << QString();
    QTest::newRow("negative") << QVariant(qint64(-5)) << QString();
    QTest::newRow("65 s") << QVariant(qint64(65000)) << "1:05";
    // The limit is on milliseconds, not on the seconds shown: 999 is above 0 and gives "0:00",
    // while 0 itself gives no text.
    QTest::newRow("under a second") << QVariant(qint64(999)) << "0:00";
}

void TestMediaRecords::commentTimestamp()
{
    QFETCH(QVariant, timestamp);
    QFETCH(QString, text);
    SoundCloudComment comment;
    if (timestamp.isValid())
        comment.timestamp = timestamp.toLongLong();
    QCOMPARE(comment.formattedTimestamp().value_or(QString()), text);
    // value_or() makes an empty optional and an empty string look alike, so presence is compared
    // separately.
    QCOMPARE(comment.formattedTimestamp().has_value(), !text.isEmpty());
}

void TestMediaRecords::commentTimeAgo_data()
{
    // Each unit is a whole division of the elapsed time: 29 days / 7 gives 4 weeks, 364 / 30 gives
    // 12 months and 800 / 365 gives 2 years. A time in the future, as from a clock that runs
    // ahead, reads like one under a minute old.
    QTest::addColumn<qint64>("secondsAgo");
    QTest::addColumn<QString>("text");
    QTest::newRow("future") << qint64(-30) << "только что";
    QTest::newRow("59 s") << qint64(59) << "только что";
    QTest::newRow("1 min") << qint64(60) << "1 мин назад";
    QTest::newRow("59 min") << qint64(59 * 60 + 59) << "59 мин назад";
    QTest::newRow("1 h") << qint64(3600) << "1 ч назад";
    QTest::newRow("23 h") << qint64(23 * 3600) << "23 ч назад";
    QTest::newRow("6 d") << qint64(6 * 86400) << "6 дн назад";
    QTest::newRow("7 d is a week") << qint64(7 * 86400) << "1 нед назад";
    QTest::newRow("29 d") << qint64(29 * 86400) << "4 нед назад";
    QTest::newRow("30 d") << qint64(30 * 86400) << "1 мес назад";
    QTest::newRow("364 d") << qint64(364 * 86400) << "12 мес назад";
    QTest::newRow("365 d") << qint64(365 * 86400) << "1 г назад";
    QTest::newRow("800 d") << qint64(800 * 86400) << "2 г назад";
}

void TestMediaRecords::commentTimeAgo()
{
    QFETCH(qint64, secondsAgo);
    QFETCH(QString, text);
    // A fixed "now" keeps the row limits exact; with the real clock, 59 s could turn into 60 s
    // during the test.
    const QDateTime now(QDate(2026, 5, 1), QTime(12, 0), QTimeZone::utc());
    SoundCloudComment comment;
    // A comment without a date gives an empty text, not an age.
    QCOMPARE(comment.timeAgo(now), QString());
    // In the one-hour row this is 11:00 UTC stored as 14:00 at UTC+3. Comparing clock readings
    // instead of instants would put it in the future and give the wrong text.
    comment.createdAt = now.addSecs(-secondsAgo).toTimeZone(QTimeZone(3 * 3600));  // compared in UTC
    QCOMPARE(comment.timeAgo(now), text);
}

void TestMediaRecords::sorvanePlaylistDefaultsAndRoundTrip()
{
    // An empty object is a valid playlist made of defaults, creation date included.
    const auto empty = SorvanePlaylist::fromJson(QJsonObject{});
    QVERIFY(empty);
    QCOMPARE(empty->title, QStringLiteral("Untitled Playlist"));
    QVERIFY(empty->isPublic);
    QCOMPARE(empty->author.username, QStringLiteral("anonymous"));
    QCOMPARE(empty->author.displayName, QStringLiteral("Anonymous"));
    QVERIFY(empty->createdAt.isValid());
    QCOMPARE(empty->coverUrl(), QString());

    // Good entries are mixed with ones to drop: the empty string and the 5 among the artworks, the
    // 7 among the tracks. A bad list entry is skipped, whereas a field of the wrong type refuses
    // the playlist.
    const QJsonObject json{
        {"id", "p1"}, {"title", "Мой плейлист"}, {"coverUrl", "/covers/p1.jpg"}, {"isPublic", true},
        {"isOfflineOnly", true}, {"previewArtworks", QJsonArray{"/a.jpg", "", 5, "https://x.example/b.jpg"}},
        {"author", QJsonObject{{"username", "neo"}}}, {"createdAt", "2025-01-02T03:04:05Z"},
        {"tracks", QJsonArray{QJsonObject{{"id", "sc:1"}, {"source", "soundCloud"}, {"title", "A"}}, 7}}};
    const auto playlist = SorvanePlaylist::fromJson(json);
    QVERIFY(playlist);
    QVERIFY(!playlist->isPublic);  // offline-only playlists are never public
    // The count follows the tracks that were kept, as the JSON names none.
    QCOMPARE(playlist->trackCount, 1);
    // A missing display name is taken from the username.
    QCOMPARE(playlist->author.displayName, QStringLiteral("neo"));
    QCOMPARE(playlist->rawPreviewArtworks.size(), 2);
    const QString host = SorvaneApiConfig::activeHostNow();
    QCOMPARE(playlist->coverUrl(), "https://" + host + "/covers/p1.jpg");
    // Relative entries get the active host; the absolute one is returned as it is.
    QCOMPARE(playlist->previewArtworks(), QStringList({"https://" + host + "/a.jpg", "https://x.example/b.jpg"}));

    const QJsonObject written = playlist->toJson();
    QCOMPARE(written.value("coverUrl").toString(), QStringLiteral("/covers/p1.jpg"));  // stored unresolved
    QCOMPARE(written.value("isPublic").toBool(), false);
    // Reads the written form again, so the date, the tracks and the nested author have to survive
    // a second pass.
    const auto again = SorvanePlaylist::fromJson(written);
    QCOMPARE(again->createdAt, playlist->createdAt);
    QCOMPARE(again->tracks.first().id, QStringLiteral("sc:1"));
    QCOMPARE(again->author.username, QStringLiteral("neo"));
}

void TestMediaRecords::sorvanePlaylistWrongTypeIsRefused()
{
    QVERIFY(!SorvanePlaylist::fromJson(QJsonObject{{"title", 5}}));
    QVERIFY(!SorvanePlaylist::fromJson(QJsonObject{{"tracks", "none"}}));
    QVERIFY(!SorvanePlaylist::fromJson(QJsonObject{{"isPublic", QJsonObject{}}}));
    // The type check reaches into the nested author: one bad field there refuses the whole
    // playlist.
    QVERIFY(!SorvanePlaylist::fromJson(QJsonObject{{"author", QJsonObject{{"username", 3.5}}}}));
}

void TestMediaRecords::sorvanePlaylistContainsTrack_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<TrackSource>("source");
    QTest::addColumn<QString>("sourceId");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("artist");
    QTest::addColumn<bool>("contained");
    // Any one of three matches is enough: the id, the source with its source id, or the title with
    // the artist. Here the id matches after trimming although the source differs.
    QTest::newRow("same id trimmed") << " ym:1 " << TrackSource::spotify << "" << "" << "" << true;
    QTest::newRow("same source id") << "other" << TrackSource::yandex << " 1 " << "" << "" << true;
    // Source ids are unique within one source only, so "1" from spotify is not "1" from yandex.
    QTest::newRow("source id of another source") << "other" << TrackSource::spotify << "1" << "" << "" << false;
    // " SONG " and "band" match "Song" and "Band": outer spaces and letter case are ignored. Both
    // fields have to agree, as the next row shows with an empty artist.
    QTest::newRow("title and artist") << "other" << TrackSource::hitmo << "h" << " SONG " << "band" << true;
    QTest::newRow("title alone") << "other" << TrackSource::hitmo << "h" << "song" << "" << false;
}

void TestMediaRecords::sorvanePlaylistContainsTrack()
{
    QFETCH(QString, id);
    QFETCH(TrackSource, source);
    QFETCH(QString, sourceId);
    QFETCH(QString, title);
    QFETCH(QString, artist);
    QFETCH(bool, contained);
    SorvanePlaylist playlist;
    playlist.tracks << Track("ym:1", "1", TrackSource::yandex, "Song", "Band", 0);
    QCOMPARE(playlist.containsTrack(Track(id, sourceId, source, title, artist, 0)), contained);
}

void TestMediaRecords::sorvanePlaylistCopyWith()
{
    SorvanePlaylist playlist;
    playlist.id = "p";
    playlist.title = "Old";
    playlist.isOfflineOnly = true;
    // This contradicts isOfflineOnly, so the check below shows that copyWith() clears isPublic for
    // an offline-only playlist.
    playlist.isPublic = true;
    // Set three days back, so that the refreshed time of the copy is clearly later; two times
    // taken within the same millisecond would be equal.
    playlist.updatedAt = QDateTime::currentDateTimeUtc().addDays(-3);
    // Fields not named here are copied. The count of 4 is taken as given, although the playlist
    // holds no tracks.
    const SorvanePlaylist copy = playlist.copyWith({.title = "New", .trackCount = 4});
    QCOMPARE(copy.title, QStringLiteral("New"));
    QCOMPARE(copy.trackCount, 4);
    QCOMPARE(copy.id, QStringLiteral("p"));
    QVERIFY(!copy.isPublic);
    QVERIFY(copy.updatedAt > playlist.updatedAt);
    QCOMPARE(playlist.title, QStringLiteral("Old"));
}

void TestMediaRecords::sorvaneUserFromJson()
{
    // The avatar is read from "avatar" here but written as "avatarUrl" below, and the last check
    // shows that this key is read as well.
    const auto user = SorvaneUser::fromJson(QJsonObject{{"id", "u1"}, {"username", "neo"}, {"avatar", "/av/u1.png"}});
    QVERIFY(user);
    QCOMPARE(user->displayName, QStringLiteral("neo"));
    QCOMPARE(user->bio, QString(""));
    QVERIFY(user->createdAt.isValid());
    QCOMPARE(user->avatarUrl(), "https://" + SorvaneApiConfig::activeHostNow() + "/av/u1.png");
    // The display name falls back to the username, and to "User" when that is missing too.
    QCOMPARE(SorvaneUser::fromJson(QJsonObject{})->displayName, QStringLiteral("User"));
    QVERIFY(!SorvaneUser::fromJson(QJsonObject{{"bio", true}}));
    // A path on disk is written as given. Only avatarUrl() completes an address, as it did above
    // with "/av/u1.png", so the raw value survives the round trip.
    const QJsonObject written = user->copyWith(QStringLiteral("/home/me/avatar.png")).toJson();
    QCOMPARE(written.value("avatarUrl").toString(), QStringLiteral("/home/me/avatar.png"));
    QCOMPARE(SorvaneUser::fromJson(written)->rawAvatarUrl, QStringLiteral("/home/me/avatar.png"));
}

void TestMediaRecords::importedPlaylistRoundTrip()
{
    UniversalImportedPlaylist playlist;
    // The id prefix names a service that TrackSource does not know. The source is therefore
    // sorvane, and the id has to come back untouched, because it alone still carries that name.
    playlist.id = "deezer_playlist:1";
    playlist.title = "Mix";
    playlist.source = TrackSource::sorvane;
    playlist.tracks << Track("deezer:3", "3", TrackSource::sorvane, "t", "a", 1000);
    const auto back = UniversalImportedPlaylist::fromJson(playlist.toJson());
    QVERIFY(back);
    QCOMPARE(back->id, playlist.id);
    QCOMPARE(back->source, TrackSource::sorvane);
    QCOMPARE(back->author, QString());
    QCOMPARE(back->tracks.size(), 1);
}

void TestMediaRecords::cancelTokenRunsHandlerOnce()
{
    DownloadCancelToken token;
    int calls = 0;
    token.onCancel([&calls] { ++calls; });
    token.cancel();
    // The second cancel() finds the token already cancelled and may not run the handler again.
    token.cancel();
    QCOMPARE(calls, 1);
    // A handler registered late would otherwise wait for a cancel that has already happened. The
    // first handler does not run again, so the count goes from 1 to 2.
    token.onCancel([&calls] { ++calls; });  // already cancelled: runs at once
    QCOMPARE(calls, 2);
}

QTEST_GUILESS_MAIN(TestMediaRecords)
#include "test_media_records.moc"
