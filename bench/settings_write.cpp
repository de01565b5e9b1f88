// Prints, for 0, 1,000 and 10,000 stored likes, the UI-thread time of one settings write (the setter
// and the hand-over to the writer) and the worker's time for the file, as medians over many writes,
// and the ratio of each UI-thread figure to the one without likes.

#include "bench_brief.h"
#include "core/models/soundcloud_track.h"
#include "core/platform/app_paths.h"
#include "core/platform/deferred_file_writer.h"
#include "core/platform/settings_store.h"
#include "core/storage/favorites_manager.h"

#include "real_fixtures.h"
#include "temp_home.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>

using namespace sorvane;

namespace {

// Gives the one record that every stored like is copied from. A fixture that doesn't parse, or has
// no collection array, comes out of Qt's JSON calls as an empty array and so takes the built-in
// record below.
QJsonObject sampleRecord() {
    const QByteArray recorded = test::readRealFixture(QStringLiteral("soundcloud/search_tracks.json"));
    const QJsonArray tracks = QJsonDocument::fromJson(recorded).object().value("collection").toArray();
    if (!tracks.isEmpty()) return tracks.first().toObject();
    // No recordings here: a record of about the same size.
    QJsonObject record{{"id", 1}, {"title", "Song"}, {"duration", 200000}, {"description", QString(1500, 'd')}};
    QJsonArray transcodings;
    for (int i = 0; i < 4; ++i)
        transcodings.append(QJsonObject{{"url", "https://api-v2.soundcloud.com/media/soundcloud:tracks:1/" + QString(36, 'a') + "/stream/hls"},
                                        {"format", QJsonObject{{"protocol", "hls"}, {"mime_type", "audio/mpeg"}}}});
    record.insert("media", QJsonObject{{"transcodings", transcodings}});
    record.insert("user", QJsonObject{{"id", 2}, {"username", "Artist"}, {"avatar_url", QString(90, 'u')}});
    return record;
}

// Takes its own copy, so the caller's order stays as measured. With an even count it picks the
// upper middle value: 200 writes give index 100, the 101st smallest. An empty list gives 0.
double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

struct Figures {
    double uiMs = 0;
    double workerMs = 0;
    qint64 settingsBytes = 0;
    qint64 likesBytes = 0;
};

// Runs one whole case in a home of its own. The home is declared first, so it is destroyed last,
// after the favourites instance has been reset at the end.
Figures measure(int likes, const QJsonObject& record) {
    test::TempHome home;
    FavoritesManager::resetInstance();
    auto& favorites = FavoritesManager::instance();
    QCoro::waitFor(favorites.init());
    QList<SoundCloudTrack> tracks;
    for (int i = 0; i < likes; ++i) {
        QJsonObject copy = record;
        // Each copy needs an id of its own, or all likes would be the same track. 1,000 likes get
        // the ids 1000000 to 1000999.
        copy.insert("id", 1000000 + i);
        if (auto track = SoundCloudTrack::fromJson(copy)) tracks.append(*track);
    }
    if (!tracks.isEmpty()) favorites.syncWithCloudLikes(tracks);
    // The likes are written out before any timing, so that their own file write doesn't fall into
    // the measured loop.
    favorites.flush();

    auto& settings = SettingsStore::instance();
    // With no delay the writer's timer is due at once, so the single processEvents call in the
    // loop is enough to reach the hand-over.
    settings.setWriteDelayMs(0);
    for (int i = 0; i < 20; ++i) settings.setString(QStringLiteral("sorvane_bench_%1").arg(i), QStringLiteral("value"));
    settings.flush();

    QList<double> ui;
    QList<double> worker;
    for (int i = 0; i < 200; ++i) {
        QElapsedTimer clock;
        clock.start();
        // The value steps from 0.00 to 0.99 and starts again, so each pass differs from the one
        // before and there is a change to write.
        settings.setDouble(QStringLiteral("last_played_volume"), (i % 100) / 100.0);
        QCoreApplication::processEvents();  // the writer's timer: hand-over to the worker
        ui << clock.nsecsElapsed() / 1e6;
        QElapsedTimer written;
        written.start();
        DeferredFileWriter::flushAll();
        worker << written.nsecsElapsed() / 1e6;
    }
    // The sizes are read here because the files vanish with the home when this function returns.
    Figures figures{median(ui), median(worker), QFileInfo(settings.filePath()).size(),
                    QFileInfo(AppPaths::roamingAppData() + "/sorvane_favorite_tracks_v2.json").size()};
    FavoritesManager::resetInstance();
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QJsonObject record = sampleRecord();
    // The case without likes runs first, as its UI-thread time divides every row's. The loop
    // reuses it for 0 likes, so that row's ratio is 1.00 whenever the time is above zero.
    const Figures none = measure(0, record);
    std::printf("settings write, median of 200 (UI thread = setter + hand-over; worker = the file write)\n");
    for (int likes : {0, 1000, benchBriefOr(10000, 1000)}) {
        const Figures f = likes == 0 ? none : measure(likes, record);
        std::printf("  %5d likes: UI thread %.3f ms (ratio %.2f), worker %.3f ms, settings.json %lld B, likes file %.1f MB\n",
                    likes, f.uiMs, none.uiMs > 0 ? f.uiMs / none.uiMs : 0.0, f.workerMs,
                    static_cast<long long>(f.settingsBytes), f.likesBytes / 1e6);
    }
    return 0;
}
