/*
 * Makes up the answers of the search services in memory, so a test sets the timing, size and
 * failure of each search request. A search request takes one path: start() records it and picks
 * its script, wait() sleeps for the delay, then items are built unless the script holds an error
 * text. Playlist loads pass by the scripts and answer at once with one track. A QCoro::Task runs
 * straight away up to its first suspension, so a call is recorded before the caller holds the
 * task. Scripts and delays are read at that moment, so they must be set before the search is
 * triggered.
 */
#pragma once

#include "core/search/search_backend.h"

#include <QCoroTimer>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <chrono>

namespace sorvane::test {

// A backend whose every request answers after a scripted delay, with scripted items or a failure
// text, and records what was asked (request name, query, limit) in the order the requests started.
class FakeSearchBackend : public SearchBackend {
public:
    struct Script {
        // Zero means the answer is ready when the request returns, unless the query has a delay of
        // its own.
        int delayMs = 0;
        // Zero gives a successful but empty answer, which is not the same as a failure.
        int count = 1;   // items to answer with; each names the request and the query
        // The test is isNull(), so an empty but non-null text also counts as a failure.
        QString error;   // non-null: the request fails with this text
    };
    struct Call {
        QString request;
        QString query;
        // Stays -1 for requests that take no limit, and for playlist loads.
        int limit = -1;
    };

    // Keyed by the method name, such as "youTubeTracks". A request without an entry gets a default
    // Script and answers with one item, so a test that wants silence from a source must script a
    // count of 0.
    QHash<QString, Script> scripts;
    QList<Call> calls;
    // Delay per query, added to the request's own (a slow old search).
    QHash<QString, int> queryDelayMs;
    // Answers given as they stand, in place of the made-up items of a request.
    QHash<QString, QList<QJsonObject>> objectAnswers;
    // The artwork every made-up track carries (none when empty).
    QString trackArtwork;

    // Matches the whole name, case included. Playlist loads of all four services are counted
    // together under "load".
    int callsTo(const QString& request) const {
        int n = 0;
        for (const Call& c : calls) n += c.request == request;
        return n;
    }

    QCoro::Task<SearchAnswer<SoundCloudTrack>> soundCloudTracks(QString q, int limit) override {
        const Script s = start("soundCloudTracks", q, limit);
        co_await wait(s, q);
        SearchAnswer<SoundCloudTrack> a{{}, s.error};
        // The error is tested in the loop condition, so a failed answer carries no items even with
        // the default count of 1.
        for (int i = 0; i < s.count && s.error.isNull(); ++i) {
            QJsonObject json{{"id", 1000 + i}, {"title", QStringLiteral("sc %1 %2").arg(q).arg(i)},
                             {"user", QJsonObject{{"id", 5}, {"username", "uploader"}}}};
            // Goes through the real JSON parser; a record it turns down is left out, so the answer
            // can then hold fewer than count items.
            if (auto t = SoundCloudTrack::fromJson(json)) a.items.append(*t);
        }
        co_return a;
    }
    QCoro::Task<SearchAnswer<Track>> yandexTracks(QString q, int limit) override { return tracks("yandexTracks", "ym", TrackSource::yandex, q, limit); }
    QCoro::Task<SearchAnswer<Track>> spotifyTracks(QString q, int limit) override { return tracks("spotifyTracks", "sp", TrackSource::spotify, q, limit); }
    QCoro::Task<SearchAnswer<Track>> youTubeTracks(QString q, int limit) override { return tracks("youTubeTracks", "youtube", TrackSource::youtube, q, limit); }
    QCoro::Task<SearchAnswer<SoundCloudUser>> soundCloudUsers(QString q, int limit) override { return users("soundCloudUsers", TrackSource::soundCloud, q, limit); }
    QCoro::Task<SearchAnswer<SoundCloudUser>> yandexArtists(QString q, int limit) override { return users("yandexArtists", TrackSource::yandex, q, limit); }
    QCoro::Task<SearchAnswer<SorvanePlaylist>> sorvanePlaylists(QString q) override { return sorvane("sorvanePlaylists", q); }
    // Records an empty query, so a delay meant for a typed query does not slow this request.
    QCoro::Task<SearchAnswer<SorvanePlaylist>> sorvanePublicPlaylists() override { return sorvane("sorvanePublicPlaylists", QString()); }
    QCoro::Task<SearchAnswer<SoundCloudPlaylist>> soundCloudPlaylists(QString q, int limit) override {
        const Script s = start("soundCloudPlaylists", q, limit);
        co_await wait(s, q);
        SearchAnswer<SoundCloudPlaylist> a{{}, s.error};
        for (int i = 0; i < s.count && s.error.isNull(); ++i) {
            SoundCloudPlaylist p;
            p.id = 70 + i;
            p.title = QStringLiteral("scp %1 %2").arg(q).arg(i);
            // Fixed, so a test can expect the text "12 tracks" on a card.
            p.trackCount = 12;
            a.items.append(p);
        }
        co_return a;
    }
    // The last argument is the JSON field that gets the made-up text; it differs by request:
    // "title" here, "name" and "username" below.
    QCoro::Task<SearchAnswer<QJsonObject>> yandexPlaylists(QString q, int limit) override { return objects("yandexPlaylists", q, limit, "title"); }
    QCoro::Task<SearchAnswer<QJsonObject>> spotifyPlaylists(QString q, int limit) override { return objects("spotifyPlaylists", q, limit, "name"); }
    QCoro::Task<SearchAnswer<QJsonObject>> communityUsers(QString q) override { return objects("communityUsers", q, -1, "username"); }

    QCoro::Task<TrackList> spotifyPlaylistTracks(QString id) override { return loaded("spotify:" + id); }
    QCoro::Task<TrackList> yandexPlaylistTracks(QString kind, QString uid) override { return loaded("yandex:" + kind + "/" + uid); }
    QCoro::Task<TrackList> soundCloudPlaylistTracks(qint64 id) override { return loaded("soundcloud:" + QString::number(id)); }
    QCoro::Task<TrackList> sorvanePlaylistTracks(QString id) override { return loaded("sorvane:" + id); }

private:
    // A plain function, not a coroutine: it finishes before the request can suspend. The script is
    // returned by value, so changing scripts later does not alter a request already waiting.
    Script start(const char* request, const QString& q, int limit) {
        calls.append(Call{QString::fromLatin1(request), q, limit});
        return scripts.value(QString::fromLatin1(request), Script{});
    }
    // Adds both delays: a script of 20 ms and a query delay of 100 ms wait 120 ms. With a sum of 0
    // no timer is started and the request goes on without suspending.
    QCoro::Task<> wait(Script s, QString q) {
        const int ms = s.delayMs + queryDelayMs.value(q, 0);
        if (ms > 0) co_await QCoro::sleepFor(std::chrono::milliseconds(ms));
    }
    // The strings are taken by value because the coroutine still uses them after the wait, when
    // the caller's own may be gone. The limit is recorded but does not cap the number of items.
    QCoro::Task<SearchAnswer<Track>> tracks(const char* request, QString prefix, TrackSource source, QString q, int limit) {
        const Script s = start(request, q, limit);
        co_await wait(s, q);
        SearchAnswer<Track> a{{}, s.error};
        for (int i = 0; i < s.count && s.error.isNull(); ++i)
        {
            // Prefix "ym", query "five" and i = 0 give the id "ym:0" and the title "ym five 0".
            // With the query in the title, a test can tell which search a shown track came from.
            Track t(prefix + ":" + QString::number(i), QString::number(i), source,
                    QStringLiteral("%1 %2 %3").arg(prefix, q).arg(i), "artist", 1000);
            t.artworkUrl = trackArtwork;
            a.items.append(t);
        }
        co_return a;
    }
    QCoro::Task<SearchAnswer<SoundCloudUser>> users(const char* request, TrackSource source, QString q, int limit) {
        const Script s = start(request, q, limit);
        co_await wait(s, q);
        SearchAnswer<SoundCloudUser> a{{}, s.error};
        for (int i = 0; i < s.count && s.error.isNull(); ++i)
        {
            // Ids start at 1, as 0 is the id of a user made without a record. The names in one
            // answer are all alike; the id tells them apart.
            SoundCloudUser user(i + 1, QStringLiteral("%1 %2").arg(QString::fromLatin1(request), q), {}, {}, source);
            user.verified = source == TrackSource::yandex;  // as the Yandex client makes them
            a.items.append(user);
        }
        co_return a;
    }
    // The request pointer is read again after the wait, so it must outlive the call; the callers
    // pass string literals.
    QCoro::Task<SearchAnswer<SorvanePlaylist>> sorvane(const char* request, QString q) {
        const Script s = start(request, q, -1);
        co_await wait(s, q);
        SearchAnswer<SorvanePlaylist> a{{}, s.error};
        for (int i = 0; i < s.count && s.error.isNull(); ++i) {
            SorvanePlaylist p;
            p.id = QString::number(i);
            p.title = QStringLiteral("%1 %2").arg(QString::fromLatin1(request), q);
            a.items.append(p);
        }
        co_return a;
    }
    QCoro::Task<SearchAnswer<QJsonObject>> objects(const char* request, QString q, int limit, const char* key) {
        const Script s = start(request, q, limit);
        // Read before the wait: the backend may be gone when a slow answer comes.
        const std::optional<QList<QJsonObject>> given = objectAnswers.contains(QString::fromLatin1(request))
            ? std::optional(objectAnswers.value(QString::fromLatin1(request))) : std::nullopt;
        co_await wait(s, q);
        SearchAnswer<QJsonObject> a{{}, s.error};
        // An entry with an empty list still counts as given and answers with nothing, while a
        // missing entry leads to made-up items. Given answers ignore the script's count, but its
        // delay and error still apply.
        if (given && s.error.isNull()) {
            a.items = *given;
            co_return a;
        }
        for (int i = 0; i < s.count && s.error.isNull(); ++i)
            a.items.append(QJsonObject{{QString::fromLatin1(key), QStringLiteral("%1 %2").arg(QString::fromLatin1(request), q)}});
        co_return a;
    }
    // The recorded query holds service and id, such as "yandex:3/77", and the track's id and title
    // repeat it. The track's source is soundCloud whichever service was asked.
    QCoro::Task<TrackList> loaded(QString what) {
        calls.append(Call{"load", what, -1});
        co_return TrackList{Track("x:" + what, what, TrackSource::soundCloud, what, "a", 1)};
    }
};

}  // namespace sorvane::test
