// Time from the fastest source's answer to its results being on screen, with a slow source in the
// same search: the search screen in a real window, a backend whose YouTube answer comes after 30 ms,
// SoundCloud after 1.5 s and every other request after 3 s. The clock stops when the first frame
// that holds the new track cards has been swapped.
#include "bench_brief.h"
#include "core/search/search_backend.h"
#include "core/software_raster/software_raster.h"
#include "temp_home.h"
#include "ui/screens/search_screen/search_screen_controller.h"
#include "ui/shell/main_window_surface.h"

#include <QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>

using namespace sorvane;

namespace {

QElapsedTimer g_clock;
// Artwork from a local file: the benchmark measures drawing, not the network. Each search has a
// picture of its own, as new results do: a card kept from the previous search starts over.
QString g_artwork;
std::atomic<qint64> g_answerNs{-1};

// With SORVANE_PERF_CTL=<control fifo>,<ack fifo> (perf record -D -1 --control fifo:...), the profiler
// records only from the answer to the swap of the frame that shows it.
FILE* g_perfCtl = nullptr;
FILE* g_perfAck = nullptr;
void perfControl(const char* command) {
    if (!g_perfCtl) return;
    std::fprintf(g_perfCtl, "%s\n", command);
    std::fflush(g_perfCtl);
    char ack[16];
    if (g_perfAck) std::fgets(ack, sizeof ack, g_perfAck);
}

QCoro::Task<> after(int ms) { co_await QCoro::sleepFor(std::chrono::milliseconds(ms)); }

class TimedBackend : public SearchBackend {
public:
    QCoro::Task<SearchAnswer<SoundCloudTrack>> soundCloudTracks(QString q, int) override {
        co_await after(1500);
        SearchAnswer<SoundCloudTrack> a;
        for (int i = 0; i < 15; ++i)
            if (auto t = SoundCloudTrack::fromJson(QJsonObject{{"id", i + 1}, {"title", q + " sc " + QString::number(i)},
                                                                {"user", QJsonObject{{"id", 1}, {"username", "Slow & Steady"}}}}))
                a.items.append(*t);
        co_return a;
    }
    QCoro::Task<SearchAnswer<Track>> youTubeTracks(QString q, int) override {
        co_await after(30);
        SearchAnswer<Track> a;
        for (int i = 0; i < 15; ++i)
        {
            Track t("youtube:" + q + QString::number(i), q + QString::number(i), TrackSource::youtube,
                    q + " yt " + QString::number(i), "Fast feat. Faster, Fastest", 200000);
            t.artworkUrl = g_artwork;
            a.items.append(t);
        }
        perfControl("enable");
        g_answerNs = g_clock.nsecsElapsed();
        co_return a;
    }
    template <typename T>
    static QCoro::Task<SearchAnswer<T>> slowEmpty() {
        co_await after(3000);
        co_return SearchAnswer<T>{};
    }
    QCoro::Task<SearchAnswer<Track>> yandexTracks(QString, int) override { return slowEmpty<Track>(); }
    QCoro::Task<SearchAnswer<Track>> spotifyTracks(QString, int) override { return slowEmpty<Track>(); }
    QCoro::Task<SearchAnswer<SoundCloudUser>> soundCloudUsers(QString, int) override { return slowEmpty<SoundCloudUser>(); }
    QCoro::Task<SearchAnswer<SoundCloudUser>> yandexArtists(QString, int) override { return slowEmpty<SoundCloudUser>(); }
    QCoro::Task<SearchAnswer<SorvanePlaylist>> sorvanePlaylists(QString) override { return slowEmpty<SorvanePlaylist>(); }
    QCoro::Task<SearchAnswer<SoundCloudPlaylist>> soundCloudPlaylists(QString, int) override { return slowEmpty<SoundCloudPlaylist>(); }
    QCoro::Task<SearchAnswer<QJsonObject>> yandexPlaylists(QString, int) override { return slowEmpty<QJsonObject>(); }
    QCoro::Task<SearchAnswer<QJsonObject>> spotifyPlaylists(QString, int) override { return slowEmpty<QJsonObject>(); }
    QCoro::Task<SearchAnswer<QJsonObject>> communityUsers(QString) override { return slowEmpty<QJsonObject>(); }
    QCoro::Task<SearchAnswer<SorvanePlaylist>> sorvanePublicPlaylists() override { return slowEmpty<SorvanePlaylist>(); }
    QCoro::Task<TrackList> spotifyPlaylistTracks(QString) override { co_return TrackList{}; }
    QCoro::Task<TrackList> yandexPlaylistTracks(QString, QString) override { co_return TrackList{}; }
    QCoro::Task<TrackList> soundCloudPlaylistTracks(qint64) override { co_return TrackList{}; }
    QCoro::Task<TrackList> sorvanePlaylistTracks(QString) override { co_return TrackList{}; }
};

int countCards(QQuickItem* item, bool shownOnly = true) {
    int n = item->objectName() == QLatin1String("trackCard") && (!shownOnly || item->isVisible()) ? 1 : 0;
    for (QQuickItem* child : item->childItems()) n += countCards(child, shownOnly);
    return n;
}

void collectCards(QQuickItem* item, QSet<QQuickItem*>& cards) {
    if (item->objectName() == QLatin1String("trackCard")) cards.insert(item);
    for (QQuickItem* child : item->childItems()) collectCards(child, cards);
}

double percentile(QList<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? -1 : v[std::min<qsizetype>(v.size() - 1, static_cast<qsizetype>(p * (v.size() - 1) + 0.5))];
}

}  // namespace

int main(int argc, char** argv) {
    // Drawn with as many software rasteriser threads as the program's window.
    sorvane::limitSoftwareRasterThreads();
    QGuiApplication app(argc, argv);
    if (const QList<QByteArray> fifos = qgetenv("SORVANE_PERF_CTL").split(','); fifos.size() == 2) {
        g_perfCtl = std::fopen(fifos[0].constData(), "w");
        g_perfAck = std::fopen(fifos[1].constData(), "r");
    }
    sorvane::test::TempHome home;
    g_clock.start();
    const auto coverFor = [&home](int run) {
        QImage cover(320, 320, QImage::Format_RGB32);
        cover.fill(QColor(0x33, 0x44, 0x66 + run));
        const QString path = home.file(QStringLiteral("bench_search_cover_%1.png").arg(run));
        cover.save(path, "PNG");
        return path;
    };
    SearchScreenController::setBackendFactory([] { return std::make_shared<TimedBackend>(); });

    QQuickView view;
    useMainWindowSurface(view);
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view.resize(1180, 900);
    view.setColor(Qt::black);
    QQmlComponent component(view.engine());
    component.setData("import QtQuick\nimport Sorvane\nSearchScreen { width: 1180; height: 900; active: true }",
                      QUrl(QStringLiteral("qrc:/bench/Search.qml")));
    auto* screen = qobject_cast<QQuickItem*>(component.create());
    if (!screen) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    screen->setParentItem(view.contentItem());
    view.show();
    if (!QTest::qWaitForWindowExposed(&view)) return 1;
    auto* ctl = screen->property("controller").value<SearchScreenController*>();

    // The frame being synchronised holds cards (read while the GUI thread waits on the sync); the
    // swap of that frame stops the clock.
    std::atomic<bool> frameHasCards{false};
    std::atomic<qint64> swappedNs{-1};
    // Where the time goes: the rows reaching the model, the GUI thread's work on the frame that shows
    // them (animations and polish: the cards are made there), its synchronisation, its swap; and how
    // many frames were synchronised between the answer and that one.
    std::atomic<qint64> modelNs{-1}, changedNs{-1}, animatingNs{-1}, syncNs{-1}, renderedNs{-1};
    std::atomic<int> framesBefore{0};
    std::atomic<qint64> lastAnimatingNs{-1};
    // The window's frame request that starts the frame with the cards (the basic render loop's; the
    // threaded loop starts its frames from its own thread).
    qint64 updateRequestNs = -1;
    struct UpdateRequests : QObject {
        std::function<void()> seen;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::UpdateRequest) seen();
            return false;
        }
    } updateRequests;
    updateRequests.seen = [&] {
        if (modelNs >= 0 && !frameHasCards) updateRequestNs = g_clock.nsecsElapsed();
    };
    view.installEventFilter(&updateRequests);
    QObject::connect(ctl->trackColumns(), &QAbstractItemModel::rowsInserted, &view, [&] {
        if (g_answerNs >= 0 && modelNs < 0) modelNs = g_clock.nsecsElapsed();
    });
    // After the views' own handlers: the answer's rows, cards and bindings are done.
    QObject::connect(ctl, &SearchScreenController::changed, &view, [&] {
        if (g_answerNs >= 0 && modelNs >= 0 && changedNs < 0) changedNs = g_clock.nsecsElapsed();
    });
    QObject::connect(&view, &QQuickWindow::afterAnimating, &view, [&] { lastAnimatingNs = g_clock.nsecsElapsed(); },
                     Qt::DirectConnection);
    QObject::connect(&view, &QQuickWindow::beforeSynchronizing, &view, [&] {
        if (g_answerNs < 0 || swappedNs >= 0 || frameHasCards) return;
        frameHasCards = countCards(screen) > 0;
        if (frameHasCards) {
            syncNs = g_clock.nsecsElapsed();
            animatingNs = lastAnimatingNs.load();
        } else if (modelNs >= 0) {
            ++framesBefore;
        }
    }, Qt::DirectConnection);
    QObject::connect(&view, &QQuickWindow::afterRendering, &view, [&] {
        if (frameHasCards && renderedNs < 0) renderedNs = g_clock.nsecsElapsed();
    }, Qt::DirectConnection);
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
        if (frameHasCards && swappedNs < 0) {
            swappedNs = g_clock.nsecsElapsed();
            perfControl("disable");
        }
    }, Qt::DirectConnection);

    QList<double> madeNew;
    QList<double> latencies, toModel, toChanged, toUpdateRequest, toAnimating, toSync, toRendered, frames;
    const int kRuns = benchBriefOr(15, 1);
    for (int run = 0; run < kRuns; ++run) {
        ctl->search().onSearchChanged(QString());
        QTest::qWait(100);
        g_answerNs = -1;
        swappedNs = -1;
        frameHasCards = false;
        modelNs = changedNs = animatingNs = syncNs = renderedNs = -1;
        framesBefore = 0;
        updateRequestNs = -1;
        g_artwork = coverFor(run);
        QSet<QQuickItem*> before;
        collectCards(screen, before);
        for (QQuickItem* card : before) card->setProperty("benchSeen", true);
        ctl->search().onSearchChanged(QStringLiteral("query %1").arg(run));
        QElapsedTimer wait;
        wait.start();
        // No frames are asked for here: the screen has to ask for the one that shows the cards.
        while (swappedNs < 0 && wait.elapsed() < 5000) QTest::qWait(1);
        if (swappedNs < 0 || g_answerNs < 0) {
            std::fprintf(stderr, "run %d: no frame with the results\n", run);
            return 1;
        }
        const bool stillWaitingForSlow = ctl->tracks().size() == 15;
        QSet<QQuickItem*> after;
        collectCards(screen, after);
        madeNew.append(std::count_if(after.begin(), after.end(), [](QQuickItem* c) { return !c->property("benchSeen").toBool(); }));
        latencies.append((swappedNs - g_answerNs) / 1e6);
        toModel.append((modelNs - g_answerNs) / 1e6);
        toChanged.append((changedNs - g_answerNs) / 1e6);
        toAnimating.append((animatingNs - g_answerNs) / 1e6);
        if (updateRequestNs >= 0) toUpdateRequest.append((updateRequestNs - g_answerNs) / 1e6);
        toSync.append((syncNs - g_answerNs) / 1e6);
        toRendered.append((renderedNs - g_answerNs) / 1e6);
        frames.append(framesBefore);
        if (!stillWaitingForSlow) std::fprintf(stderr, "run %d: the slow source had already answered\n", run);
    }
    const double p50 = percentile(latencies, 0.5), p90 = percentile(latencies, 0.9), worst = percentile(latencies, 1.0);
    const QString platform = QGuiApplication::platformName();
    std::printf("search_to_screen (%s, %d searches, fastest source 30 ms, slow sources 1.5 s and 3 s):\n",
                qPrintable(platform), kRuns);
    std::printf("  fastest answer -> its cards on screen: median %.2f ms, p90 %.2f ms, max %.2f ms (%.2f frames at 60 Hz)\n",
                p50, p90, worst, p50 / (1000.0 / 60.0));
    // The first search builds the cards; later ones reuse the cards the previous search let go.
    std::printf("  first search: %.2f ms (rows in the model %.2f, synchronised %.2f, rendered %.2f)\n", latencies.first(),
                toModel.first(), toSync.first(), toRendered.first());
    // Cards just outside the row follow the answer's frame: counted once the screen has settled.
    QTest::qWait(300);
    std::printf("  medians from the answer: rows in the model %.2f ms, the screen's handlers of it done %.2f ms, that frame's animations done %.2f ms, "
                "synchronised %.2f ms, rendered %.2f ms; frames without the cards before it %.0f; cards shown %d of %d made\n",
                percentile(toModel, 0.5), percentile(toChanged, 0.5), percentile(toAnimating, 0.5), percentile(toSync, 0.5),
                percentile(toRendered, 0.5), percentile(frames, 0.5), countCards(screen), countCards(screen, false));
    QStringList each;
    for (int run = 0; run < latencies.size(); ++run)
        each << QStringLiteral("%1/%2/%3").arg(latencies[run], 0, 'f', 1).arg(toSync[run], 0, 'f', 1).arg(toRendered[run], 0, 'f', 1);
    std::printf("  each search, answer to swapped/synchronised/rendered (ms): %s\n", qPrintable(each.join(QLatin1Char(' '))));
    std::printf("  cards made afresh for a search (median, the first search apart): %.0f\n", percentile(madeNew.mid(1), 0.5));
    if (!toUpdateRequest.isEmpty())
        std::printf("  median from the answer to the frame request that starts that frame: %.2f ms\n",
                    percentile(toUpdateRequest, 0.5));
    delete screen;
    return 0;
}
