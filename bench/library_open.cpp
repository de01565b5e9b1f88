// Library page figures with 10,000 local tracks and 5,000 likes in a temporary home.
#include "bench_brief.h"
#include "core/storage/favorites_manager.h"
#include "core/storage/local_library_manager.h"
#include "temp_home.h"
#include "ui/screens/library_screen/library_screen_controller.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <QCoroTask>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <utility>

using namespace sorvane;

namespace {

// Fills a home with generated tracks and likes, shows the library screen in a real window and
// times opening it, switching tabs, scrolling and typing a search. The data has to be saved and
// loaded before the screen is created. Times come from two window signals: beforeSynchronizing
// tells whether the coming frame holds the change, and frameSwapped then stops the clock. Both
// handlers are connected directly and may run on the render thread, so the flags they share with
// the waiting loops are atomics. A last pass filters a model without a view, to separate the
// filter's cost from the layout's.
const int kLocal = benchBriefOr(10000, 200);
const int kLikes = benchBriefOr(5000, 100);

// Sorts its own copy and takes the nearest rank: for five values p = 0.5 gives int(0.5 * 4 + 0.5)
// = index 2, and p = 1.0 gives index 4, the maximum. An empty list gives 0.
double percentile(QList<double> values, double p) {
    if (values.isEmpty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min<qsizetype>(values.size() - 1, qsizetype(p * (values.size() - 1) + 0.5))];
}

// isVisible() also takes the parents into account, so rows under a hidden tab do not count. The
// walk runs from beforeSynchronizing, while the GUI thread is blocked and the item tree holds
// still.
int countTiles(QQuickItem* item) {
    int n = item->objectName() == QLatin1String("trackTile") && item->isVisible() ? 1 : 0;
    for (QQuickItem* child : item->childItems()) n += countTiles(child);
    return n;
}

// Depth first, the first visible match wins. An item on a hidden tab is not found, so the tab has
// to be showing before the call.
QQuickItem* findByName(QQuickItem* item, const QString& name) {
    if (item->objectName() == name && item->isVisible()) return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findByName(child, name)) return found;
    return nullptr;
}

void writeLocalLibrary() {
    QJsonArray tracks;
    const QStringList words{"night", "river", "glass", "ember", "north", "velvet", "signal", "harbor", "lumen", "orbit"};
    for (int i = 0; i < kLocal; ++i) {
        Track t;
        t.sourceId = QStringLiteral("/music/artist %1/album/track %2.flac").arg(i % 400).arg(i);
        t.id = QStringLiteral("local:%1").arg(i);
        t.source = TrackSource::local;
        // Track 1234 becomes "north ember 1234" by "Artist 34". "lumen orbit" begins the titles
        // whose number ends in 98, which is 100 of 10,000, so the search typed later narrows the
        // list to a small part.
        t.title = words[i % 10] + QLatin1Char(' ') + words[(i / 10) % 10] + QStringLiteral(" %1").arg(i);
        t.artist = QStringLiteral("Artist %1").arg(i % 400);
        t.duration = 180000 + i;
        tracks.append(t.toJson());
    }
    const QString path = LocalLibraryManager::instance().libraryFilePath();
    // QFile::open does not create missing folders.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(QJsonDocument(QJsonObject{{"version", 1}, {"tracks", tracks}}).toJson(QJsonDocument::Compact));
    file.close();
    // The instance made above only to learn the path is dropped, so the next instance() call
    // starts anew with the file already in place.
    LocalLibraryManager::resetInstance();
}

void likeMany() {
    TrackList likes;
    for (int i = 0; i < kLikes; ++i) {
        Track t;
        t.id = QStringLiteral("sc:%1").arg(i);
        t.sourceId = QString::number(i);
        // Every third like is a Spotify one, the others SoundCloud, while all ids share the "sc:"
        // prefix and stay distinct through the number.
        t.source = i % 3 == 0 ? TrackSource::spotify : TrackSource::soundCloud;
        t.title = QStringLiteral("Liked song %1").arg(i);
        t.artist = QStringLiteral("Band %1").arg(i % 250);
        t.duration = 200000;
        likes.append(t);
    }
    FavoritesManager::instance().syncWithUnifiedTracks(likes);
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    test::TempHome home;
    writeLocalLibrary();
    // Blocks until the coroutine has finished, with events still processed, so the count printed
    // below and the screen created later see the loaded library.
    QCoro::waitFor(LocalLibraryManager::instance().init());
    likeMany();
    std::printf("library_open (%s): %d local tracks, %d likes\n", qPrintable(QGuiApplication::platformName()),
                LocalLibraryManager::instance().count(), FavoritesManager::instance().count());

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view.resize(1180, 860);
    view.setColor(Qt::black);
    view.show();
    // A window that is not exposed draws no frames, and the waits below would all run into their
    // timeouts. Waiting here also keeps the window's own start out of the opening time.
    if (!QTest::qWaitForWindowExposed(&view)) return 1;

    std::atomic<bool> frameHasRows{false};
    // Time of the first swap that shows rows; -1 means none yet, and has to be put back before
    // another measurement.
    std::atomic<qint64> swapNs{-1};
    QElapsedTimer clock;
    QQuickItem* screen = nullptr;
    // Captures screen by reference: it is still null here, so frames drawn before the page exists
    // count as having no rows.
    QObject::connect(&view, &QQuickWindow::beforeSynchronizing, &view,
                     [&] { frameHasRows = screen && countTiles(screen) > 0; }, Qt::DirectConnection);
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
        if (frameHasRows && swapNs < 0) swapNs = clock.nsecsElapsed();
    }, Qt::DirectConnection);
    // Returns milliseconds on the clock the caller started, or -1 after 10 s without a frame
    // holding rows. It asks for a new frame on each turn, since an unchanged scene would not be
    // drawn again.
    auto waitFrame = [&] {
        QElapsedTimer wait;
        wait.start();
        while (swapNs < 0 && wait.elapsed() < 10000) {
            view.update();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return swapNs >= 0 ? swapNs / 1e6 : -1.0;
    };

    // Opening the page on the likes tab.
    QQmlComponent component(view.engine());
    component.setData("import QtQuick\nimport Sorvane\nLibraryScreen { width: 1180; height: 860 }", QUrl("qrc:/bench/Library.qml"));
    // Started after setData, so the figure covers creating the page up to its first rows on
    // screen, without compiling the wrapper above.
    clock.start();
    screen = qobject_cast<QQuickItem*>(component.create());
    if (!screen) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    // A created item belongs to no window until it has a visual parent, and would not be drawn.
    screen->setParentItem(view.contentItem());
    const double openMs = waitFrame();
    auto* ctl = screen->property("controller").value<LibraryScreenController*>();
    std::printf("  open the page on the likes tab -> first rows on screen: %.1f ms\n", openMs);

    // Switching to the local files tab.
    QList<double> tabMs;
    for (int run = 0; run < benchBriefOr(5, 1); ++run) {
        // Going back to the likes first makes each run a real switch, and the pause gives that tab
        // time to settle before the clock restarts.
        ctl->setSelectedTab(0);
        QTest::qWait(50);
        swapNs = -1;
        frameHasRows = false;
        QCoreApplication::processEvents();
        clock.restart();
        ctl->setSelectedTab(3);
        tabMs.append(waitFrame());
    }
    std::printf("  likes tab -> local files tab, first rows on screen: median %.1f ms, max %.1f ms (5 runs)\n",
                percentile(tabMs, 0.5), percentile(tabMs, 1.0));

    // Scrolling the 10,000 rows: 4 px a frame for 240 frames, the intervals between swaps.
    QQuickItem* list = findByName(screen, QStringLiteral("libraryTrackList"));
    QList<double> intervals;
    qint64 last = -1;
    QElapsedTimer frames;
    frames.start();
    auto conn = QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
        const qint64 now = frames.nsecsElapsed();
        // The first swap only sets the starting point, so n swaps give n - 1 intervals. Swaps at
        // 10 ms and 26.7 ms give 16.7.
        if (last >= 0) intervals.append((now - last) / 1e6);
        last = now;
    }, Qt::DirectConnection);
    for (int step = 0; step < benchBriefOr(240, 10) && list; ++step) {
        list->setProperty("contentY", list->property("contentY").toReal() + 60);
        // The next move waits for a new interval, at most 1 s, so that several moves do not merge
        // into one frame.
        const qsizetype before = intervals.size();
        QElapsedTimer wait;
        wait.start();
        while (intervals.size() == before && wait.elapsed() < 1000) QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    }
    // The frames drawn while typing must not be added to the scrolling intervals.
    QObject::disconnect(conn);
    std::printf("  scrolling local files (60 px a frame, %lld frames): frame interval median %.2f ms, p95 %.2f ms, max %.2f ms\n",
                static_cast<long long>(intervals.size()), percentile(intervals, 0.5), percentile(intervals, 0.95),
                percentile(intervals, 1.0));

    // Typing one key at a time into the search: the time from the key to the next frame on screen, which
    // holds the controller's filter, the model's change and the view's rows laid out again.
    // Only a frame synchronised after the change holds it.
    std::atomic<qint64> keySwapNs{-1};
    std::atomic<bool> changed{false}, syncedAfter{false};
    QElapsedTimer keyClock;
    // A frame already synchronised when the text changes can still be swapped afterwards. It
    // leaves syncedAfter false, so its swap does not stop the key's clock.
    auto syncConn = QObject::connect(&view, &QQuickWindow::beforeSynchronizing, &view, [&] {
        if (changed) syncedAfter = true;
    }, Qt::DirectConnection);
    auto keyConn = QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
        if (syncedAfter && keySwapNs < 0) keySwapNs = keyClock.nsecsElapsed();
    }, Qt::DirectConnection);
    // Returns the time spent inside setSearchText and the time until the swap, both from the same
    // start: a 3 ms call whose frame appears at 18 ms gives {3, 18}. The second is -1 after 5 s
    // without a frame. The short wait first lets frames from the previous key drain.
    auto keyToFrame = [&](const QString& text) {
        QCoreApplication::processEvents();
        QTest::qWait(20);
        changed = false;
        syncedAfter = false;
        keySwapNs = -1;
        keyClock.restart();
        ctl->setSearchText(text);
        const double syncMs = keyClock.nsecsElapsed() / 1e6;
        changed = true;
        QElapsedTimer wait;
        wait.start();
        while (keySwapNs < 0 && wait.elapsed() < 5000) {
            // Requests a frame even where the filter leaves the visible rows as they were, so such
            // a key is timed too.
            view.update();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        }
        return std::pair{syncMs, keySwapNs >= 0 ? keySwapNs / 1e6 : -1.0};
    };
    // The 11 characters of "lumen orbit" give 11 keys forwards and 11 backwards, 22 a round. The
    // total only goes into the printed line.
    auto typeAll = [&](const QString& typed, int rounds, const char* what, int total) {
        QList<double> syncs, frames;
        for (int round = 0; round < rounds; ++round) {
            // Typed forwards, then erased backwards: narrowing and widening both count.
            for (int i = 1; i <= typed.size(); ++i) {
                const auto [sync, frame] = keyToFrame(typed.left(i));
                syncs.append(sync);
                frames.append(frame);
            }
            // Starts one short of the full text, which is already entered, and ends with the empty
            // string, so the next round or tab starts unfiltered.
            for (int i = typed.size() - 1; i >= 0; --i) {
                const auto [sync, frame] = keyToFrame(typed.left(i));
                syncs.append(sync);
                frames.append(frame);
            }
        }
        std::printf("  keystroke over %d %s -> next frame on screen: median %.2f ms, p95 %.2f ms, max %.2f ms"
                    " (of which in the call: median %.2f ms; %lld keystrokes)\n",
                    total, what, percentile(frames, 0.5), percentile(frames, 0.95), percentile(frames, 1.0),
                    percentile(syncs, 0.5), static_cast<long long>(frames.size()));
    };
    // Typing at the top of the list, as after opening the tab, and again far down it.
    if (list) QMetaObject::invokeMethod(list, "positionViewAtBeginning");
    typeAll(QStringLiteral("lumen orbit"), 2, "local tracks (list at its top)", kLocal);
    // As far down as a full scrolling run of 240 steps of 60 px goes.
    if (list) list->setProperty("contentY", 14400);
    typeAll(QStringLiteral("lumen orbit"), 1, "local tracks (list scrolled down)", kLocal);
    ctl->setSelectedTab(0);
    QTest::qWait(50);
    // "song 1" occurs in the titles whose number starts with 1: 1, 10-19, 100-199 and 1000-1999,
    // so 1,111 of 5,000 likes.
    typeAll(QStringLiteral("song 1"), 2, "likes", kLikes);
    QObject::disconnect(keyConn);
    QObject::disconnect(syncConn);
    // The same keystrokes against a model no view shows: the C++ filter alone, without the view's
    // rows laid out again after each change.
    const QString typed = QStringLiteral("lumen orbit");
    LibraryTrackModel bare(LibraryTrackModel::Kind::localFiles);
    bare.setTracks(LocalLibraryManager::instance().tracks());
    QList<double> keyMs;
    // Only the setView call is timed, and only while narrowing: 11 samples, without erasing.
    for (int i = 1; i <= typed.size(); ++i) {
        QElapsedTimer t;
        t.start();
        bare.setView(std::nullopt, typed.left(i), {});
        keyMs.append(t.nsecsElapsed() / 1e6);
    }
    std::printf("  of which the filter itself (no view) over %d local tracks: median %.2f ms, max %.2f ms\n", kLocal,
                percentile(keyMs, 0.5), percentile(keyMs, 1.0));
    // setParentItem sets the visual parent and does not take ownership, so the page is deleted
    // here, while the view and its engine still exist.
    delete screen;
    return 0;
}
