// CPU of the whole player process on an X server, side by side in one run: idle on the first-run
// setup, idle on the main screen, playing a local track on the main screen with each player bar style,
// and playing (then paused, once the motion has settled) in the now-playing view with each visualiser
// style, with the blurred-artwork backdrop and with the lyrics panel showing word-timed lyrics. Each case
// is a fresh start of the real program in a home of its own; playback is started and paused through the
// desktop's media controls (MPRIS on a private session bus), as a media key would, and the views are
// reached as a user reaches them, with clicks on the window (XTest). Also the intervals between the frames
// the program presented (its render loop's own timing lines), and, where Strawberry is installed, its CPU
// playing the same file over the same length of time, as the figure each playing case is held against.
// Usage (under xvfb-run -a): bench_cpu [seconds per case] [path-to-sorvane]
// Pinning to cores is the caller's business (taskset -c 0-7 xvfb-run -a ... bench_cpu 30).
#include "bench_brief.h"
#include "bench_figures.h"
#include "audio_fixtures.h"
#include "desktop_session.h"
#include "real_fixtures.h"
#include "x_display.h"

#include "core/appearance/background_service.h"
#include "core/lyrics/algorithms/user_lyrics_parser.h"
#include "core/lyrics/lyrics_cache.h"
#include "core/lyrics_service/lyrics_service.h"
#include "core/lyrics_service/providers/lyric_service_hosts.h"
#include "core/models/track.h"
#include "core/storage/local_library_manager.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <optional>

using namespace sorvane;
using namespace sorvane::bench;

namespace {

// Where a case is measured: the screen the program starts on, or a view reached from it by clicks.
enum class View { start, nowPlaying, lyrics };

struct Case {
    const char* label;
    bool setupDone;         // the first-run flag: main screen instead of the setup
    QString sliderStyle;    // empty: the default
    bool play;
    View view = View::start;
    QJsonObject settings;   // further settings, as the settings window stores them
    bool thenPaused = false;  // measured again paused, once the motion has settled
};

struct Phase {
    double cpuPercent = -1;  // of one core, user + system, every thread
    FrameFigures frames;
};

struct Figure {
    Phase playing;  // the case's own state (idle cases too)
    std::optional<Phase> paused;
    double pssMiB = -1;
    QString note;
};

// The player bar's panel along the window's bottom edge, in the wide layout.
constexpr int kPlayerBarHeight = 76;

// A point on the player bar that no control takes (inside its left margin): a tap there opens the
// now-playing view, as a tap anywhere on the panel's empty parts does.
QPoint playerBarTapPoint(const QRect& window) { return {window.x() + 6, window.bottom() - kPlayerBarHeight / 2}; }

// The pages' area above the player bar, right of the navigation rail.
QRect pageArea(const QRect& window) {
    return QRect(QPoint(96, 64), QPoint(window.width() - 1, window.height() - kPlayerBarHeight - 8));
}

void saveGrab(const QImage& image, const Case& c, const char* what) {
    const QString dir = qEnvironmentVariable("SORVANE_BENCH_LOG_DIR");
    if (dir.isEmpty() || image.isNull()) return;
    QString name = QString::fromLatin1(c.label);
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
    image.save(dir + "/" + name + "_" + what + ".png");
}

// Where the lyrics toggle ("T") of the now-playing view's control column lies, found on a grab of the
// window: the right-most bright glyph of the transport row (the row of the big white play button, right
// of the artwork), so that a moved or resized layout is still found.
std::optional<QPoint> findLyricsToggle(const QImage& view, const QRect& window);
qint64 colourfulPixels(const QImage& image, const QRect& area);

// The user's own lyrics for the track, stored as the program stores an imported file (the lyrics
// cache, source "user", which no lookup replaces): word-timed TTML recorded from a lyrics database, two
// voices with lines from 0:06 to 0:36, parsed by the program's own reader. Empty when stored, else why not.
QString seedUserLyrics(const QString& home, const Track& track) {
    const QByteArray ttml = test::readRealFixture(QStringLiteral("lyrics/amll_1440904757_duet_trimmed.ttml"));
    if (ttml.isEmpty()) return QStringLiteral("recorded TTML missing (../shared/fixtures/real/lyrics)");
    ParsedLyrics lyrics;
    try {
        lyrics = UserLyricsParser::parse(QString::fromUtf8(ttml));
    } catch (const std::exception& e) {
        return QStringLiteral("the TTML did not parse: ") + QString::fromUtf8(e.what());
    }
    const QString key = LyricsService::buildQueries(track).main.cacheKey();
    const QJsonObject provenance{{QStringLiteral("version"), 2},
                                 {QStringLiteral("source"), QStringLiteral("user")},
                                 {QStringLiteral("savedAt"), QDateTime::currentMSecsSinceEpoch()}};
    // The cache folder under the home's XDG_CACHE_HOME, as the program chooses it.
    writeFile(home + "/.cache/Sorvane/lyrics_cache/" + LyricsCache::safeFilename(key),
              lyrics.toJsonText(QStringLiteral("cache"), provenance));
    return {};
}

QJsonObject settingsFor(const Case& c) {
    QJsonObject settings = c.settings;
    if (c.setupDone) settings.insert("sorvane_onboarding_completed", true);
    if (!c.sliderStyle.isEmpty()) settings.insert("sorvane_player_slider_style", c.sliderStyle);
    // No lyric service is asked for the bench's own track: each points at a port nobody listens on.
    for (const char* key : {LyricServiceHosts::kSpicyKey, LyricServiceHosts::kMusicBrainzKey, LyricServiceHosts::kMusixmatchKey,
                            LyricServiceHosts::kLrcLibKey, LyricServiceHosts::kNetEaseKey, LyricServiceHosts::kQQMusicKey})
        settings.insert(QString::fromLatin1(key), QStringLiteral("http://127.0.0.1:9"));
    return settings;
}

Phase measurePhase(QProcess& process, QByteArray& output, int seconds) {
    const qint64 pid = process.processId();
    const qsizetype mark = output.size();
    const double before = processCpuSeconds(pid);
    QElapsedTimer wall;
    wall.start();
    drainFor(process, seconds * 1000, output);
    const double after = processCpuSeconds(pid);
    const double elapsed = wall.nsecsElapsed() / 1e9;
    Phase phase;
    if (before >= 0 && after >= 0) phase.cpuPercent = 100.0 * (after - before) / elapsed;
    phase.frames = frameFigures(output, mark, elapsed);
    return phase;
}

// Why a grab of the now-playing view does not show it as the case asks (empty: it does), against the grab
// of the main screen before the click: the page changed, the track's cover (a big square of colour) is on
// it, and with the blurred-artwork backdrop the page's margins (left of the cover, right of the controls),
// near black on a solid backdrop, carry the cover's colours.
QString nowPlayingMissing(const Case& c, const QImage& main, const QImage& view, const QRect& window) {
    if (view.isNull()) return QStringLiteral("the window could not be grabbed");
    const QRect page = pageArea(window);
    const double opened = changedShare(main, view, page);
    if (opened < 0.1)
        return QStringLiteral("the now-playing view did not open (%1 % of the page changed)").arg(100 * opened, 0, 'f', 0);
    const double cover = double(colourfulPixels(view, page) - colourfulPixels(main, page)) / double(page.width() * page.height());
    if (cover < 0.05)
        return QStringLiteral("the now-playing view shows no cover art (%1 % more colour on the page)").arg(100 * cover, 0, 'f', 1);
    if (c.settings.value(QString::fromLatin1(BackgroundService::kModeKey)).toString() != QLatin1String("blurredArtwork")) return {};
    const QRect margins[] = {QRect(QPoint(70, 100), QPoint(120, window.height() - 100)),
                             QRect(QPoint(window.width() - 40, 100), QPoint(window.width() - 10, window.height() - 100))};
    qint64 tinted = 0, all = 0;
    for (const QRect& m : margins) {
        for (int y = m.top(); y <= m.bottom(); ++y)
            for (int x = m.left(); x <= m.right(); ++x) {
                const QRgb p = view.pixel(x, y);
                if (std::max({qRed(p), qGreen(p), qBlue(p)}) > 40) ++tinted;
            }
        all += qint64(m.width()) * m.height();
    }
    if (tinted < all / 2)
        return QStringLiteral("the blurred-artwork backdrop is not on screen: %1 % of the page's margins show any colour")
            .arg(100.0 * double(tinted) / double(all), 0, 'f', 0);
    return {};
}

// The lyrics panel takes the control column's place, right of the artwork.
QString lyricsMissing(const QImage& before, const QImage& view, const QRect& window) {
    if (view.isNull()) return QStringLiteral("the window could not be grabbed");
    const QRect column(QPoint(window.width() / 2, 64), QPoint(window.width() - 1, window.height() - kPlayerBarHeight - 8));
    const double shown = changedShare(before, view, column);
    if (shown < 0.04) return QStringLiteral("the lyrics panel did not open (%1 % of the column changed)").arg(100 * shown, 0, 'f', 1);
    return {};
}

// Grabs the window every quarter second until `missing` finds nothing wrong with the grab or `timeoutMs`
// has passed (a slow machine, a sanitizer build: the page slides in later); then gives the motion of the
// opening a moment more. Empty when the screen came up, else the last reason.
template <typename Check>
QString awaitScreen(XDisplay& x, const QRect& window, QProcess& process, QByteArray& output, int timeoutMs, QImage& grab,
                    Check missing) {
    QElapsedTimer clock;
    clock.start();
    QString why;
    do {
        drainFor(process, 250, output);
        grab = x.grab(window);
        why = missing(grab);
    } while (!why.isEmpty() && clock.elapsed() < timeoutMs);
    if (why.isEmpty()) {
        drainFor(process, 1000, output);
        grab = x.grab(window);
    }
    return why;
}

// Clicks the player bar, then (for the lyrics) the lyrics toggle, and checks on grabs of the window that
// each view came up. Empty when it did; else why not.
QString reachView(const Case& c, QProcess& process, QByteArray& output) {
    XDisplay x;
    if (!x.ok()) return QStringLiteral("no X connection");
    if (!x.canClick()) return QStringLiteral("the X server has no XTest extension to click with");
    const QRect window = x.windowOf(process.processId());
    if (window.isEmpty()) return QStringLiteral("the program's window was not found");
    const QImage main = x.grab(window);
    saveGrab(main, c, "0_main");
    x.click(playerBarTapPoint(window).x(), playerBarTapPoint(window).y());
    QImage nowPlaying;
    QString why = awaitScreen(x, window, process, output, 8000, nowPlaying,
                              [&](const QImage& g) { return nowPlayingMissing(c, main, g, window); });
    saveGrab(nowPlaying, c, "1_now_playing");
    if (!why.isEmpty() || c.view != View::lyrics) return why;
    const std::optional<QPoint> toggle = findLyricsToggle(nowPlaying, window);
    if (!toggle) return QStringLiteral("the lyrics toggle was not found on the now-playing view");
    x.click(window.x() + toggle->x(), window.y() + toggle->y());
    QImage lyrics;
    why = awaitScreen(x, window, process, output, 8000, lyrics, [&](const QImage& g) { return lyricsMissing(nowPlaying, g, window); });
    saveGrab(lyrics, c, "2_lyrics");
    return why;
}

Figure measureCase(const Case& c, const QString& program, const DesktopSession& session, const Track& track, int seconds) {
    QTemporaryDir home;
    prepareHome(home.path(), settingsFor(c), c.play ? track.toJson() : QJsonObject());
    Figure figure;
    if (c.view == View::lyrics) {
        figure.note = seedUserLyrics(home.path(), track);
        if (!figure.note.isEmpty()) return figure;
    }
    QProcess process;
    QByteArray output;
    if (!startToFirstFrame(process, session, home.path(), program, output)) {
        figure.note = QStringLiteral("no first frame: ") +
                      (process.error() == QProcess::FailedToStart ? QStringLiteral("it did not start (%1)").arg(process.errorString())
                       : process.state() == QProcess::NotRunning  ? QStringLiteral("it ended with code %1").arg(process.exitCode())
                       : output.isEmpty()                          ? QStringLiteral("it printed nothing in 60 s")
                                                                   : QStringLiteral("its last line: ") + QString::fromUtf8(output.trimmed().split('\n').last()));
    } else {
        // The work after the first frame (sign-in checks, the library scan) settles first.
        drainFor(process, 3000, output);
        QDBusConnection bus = QDBusConnection::connectToBus(session.busAddress(), QStringLiteral("bench_cpu_%1").arg(process.processId()));
        if (c.play && !startPlayback(bus)) {
            figure.note = QStringLiteral("playback did not start");
        } else {
            if (c.play) drainFor(process, 2000, output);
            if (c.view != View::start) figure.note = reachView(c, process, output);
            if (figure.note.isEmpty()) {
                figure.playing = measurePhase(process, output, seconds);
                // What the window showed at the end of the phase, for the record.
                if (c.view != View::start) {
                    XDisplay x;
                    saveGrab(x.grab(x.windowOf(process.processId())), c, "3_end_playing");
                }
                const qint64 pid = process.processId();
                figure.pssMiB = processPssMiB(pid);
                if (c.play && playbackStatus(bus) != QLatin1String("Playing")) figure.note = QStringLiteral("stopped playing midway");
                if (c.thenPaused && figure.note.isEmpty()) {
                    if (!pausePlayback(bus)) {
                        figure.note = QStringLiteral("did not pause");
                    } else {
                        drainFor(process, 3000, output);  // the visualiser falls back, the lyrics come to rest
                        figure.paused = measurePhase(process, output, seconds);
                    }
                }
                // For profiling: a command run at the end of each case (a screen grab, perf), given the pid.
                if (const QString probe = qEnvironmentVariable("SORVANE_BENCH_PROBE"); !probe.isEmpty())
                    QProcess::execute(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), probe, QStringLiteral("probe"),
                                                                   QString::number(pid), QString::fromLatin1(c.label)});
            }
        }
        QDBusConnection::disconnectFromBus(bus.name());
    }
    stopProgram(process, output);
    // For profiling: the program's own output per case.
    if (const QString dir = qEnvironmentVariable("SORVANE_BENCH_LOG_DIR"); !dir.isEmpty()) {
        QString name = QString::fromLatin1(c.label);
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
        writeFile(dir + "/" + name + ".log", output);
    }
    return figure;
}

// Strawberry playing the same file on the same server, bus and sound server, over the same length of
// time: started with the file (`--load`), then told to play (`--play`), each its own command-line
// remote control; its CPU is that of the first process, which stays the running instance.
Phase measurePeer(const QString& peer, const QString& file, const DesktopSession& session, int seconds, QString* note) {
    QTemporaryDir home;
    QProcess process;
    const QProcessEnvironment env = session.environmentFor(home.path());
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(peer, {QStringLiteral("--load"), file});
    QByteArray output;
    XDisplay x;
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 30000 && process.state() != QProcess::NotRunning && x.windowOf(process.processId()).isEmpty())
        drainFor(process, 200, output);
    Phase phase;
    if (process.state() == QProcess::NotRunning) {
        *note = QStringLiteral("it ended at start: ") + QString::fromUtf8(output.right(200)).trimmed();
        return phase;
    }
    drainFor(process, 3000, output);
    QProcess play;
    play.setProcessEnvironment(env);
    play.start(peer, {QStringLiteral("--play")});
    play.waitForFinished(15000);
    QDBusConnection bus = QDBusConnection::connectToBus(session.busAddress(), QStringLiteral("bench_cpu_peer"));
    const QString mpris = QStringLiteral("org.mpris.MediaPlayer2.strawberry");
    wait.restart();
    while (wait.elapsed() < 10000 && playbackStatus(bus, mpris) != QLatin1String("Playing")) drainFor(process, 200, output);
    if (playbackStatus(bus, mpris) != QLatin1String("Playing")) {
        *note = QStringLiteral("it did not start playing (MPRIS says \"%1\")").arg(playbackStatus(bus, mpris));
    } else {
        drainFor(process, 2000, output);
        phase = measurePhase(process, output, seconds);
        if (playbackStatus(bus, mpris) != QLatin1String("Playing")) *note = QStringLiteral("stopped playing midway");
    }
    QDBusConnection::disconnectFromBus(bus.name());
    stopProgram(process, output);
    return phase;
}

std::optional<QPoint> findLyricsToggle(const QImage& view, const QRect& window) {
    if (view.isNull()) return std::nullopt;
    const int top = window.height() / 3, bottom = window.height() - kPlayerBarHeight - 16;
    const int left = window.width() / 2, right = window.width() - 16;
    auto white = [&](int x, int y) {
        const QRgb p = view.pixel(x, y);
        return qRed(p) > 235 && qGreen(p) > 235 && qBlue(p) > 235;
    };
    // The play button: the tallest white run of any column (a disc some 54 px across; the pills and
    // glyphs around it are lower).
    int bestRun = 0, playY = -1;
    for (int x = left; x < right; x += 2) {
        int run = 0;
        for (int y = top; y < bottom; ++y) {
            run = white(x, y) ? run + 1 : 0;
            if (run > bestRun) {
                bestRun = run;
                playY = y - run / 2;
            }
        }
    }
    if (bestRun < 30) return std::nullopt;
    // The row's right-most bright glyph.
    auto bright = [&](int x, int y) {
        const QRgb p = view.pixel(x, y);
        return qRed(p) > 100 && qGreen(p) > 100 && qBlue(p) > 100;
    };
    for (int x = right; x > left; --x) {
        for (int y = playY - 8; y <= playY + 8; ++y) {
            if (!bright(x, y)) continue;
            // The glyph's box: bright pixels within 24 px to the left of its right edge, in the row.
            QRect box(x, y, 1, 1);
            for (int gx = x - 24; gx <= x; ++gx)
                for (int gy = playY - 16; gy <= playY + 16; ++gy)
                    if (bright(gx, gy)) box = box.united(QRect(gx, gy, 1, 1));
            return box.center();
        }
    }
    return std::nullopt;
}

// Pixels of strong colour in `area`: the track's cover (and a backdrop made of it) are colourful, the
// pages' own chrome is grey on near-black with small accents.
qint64 colourfulPixels(const QImage& image, const QRect& area) {
    qint64 n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) {
            const int hi = std::max({qRed(line[x]), qGreen(line[x]), qBlue(line[x])});
            const int lo = std::min({qRed(line[x]), qGreen(line[x]), qBlue(line[x])});
            if (hi - lo > 90) ++n;
        }
    }
    return n;
}

QByteArray coverImage() {
    // A square of colour with a bright disc: the blurred backdrop and the artwork both show plainly.
    QImage image(600, 600, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 600, 600);
    gradient.setColorAt(0, QColor(220, 60, 110));
    gradient.setColorAt(1, QColor(40, 90, 230));
    painter.fillRect(image.rect(), gradient);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(255, 210, 80));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(170, 170, 260, 260));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

// The track as the library's import stores it: the embedded front cover copied into the covers folder
// (named by its content), its address the track's artwork. Read back with the program's own reader, so a
// file without the picture fails here.
std::optional<Track> importedTrack(const QString& flacPath, const QString& coversDir) {
    const QByteArray cover = LocalLibraryManager::embeddedCover(flacPath);
    if (cover.isEmpty()) return std::nullopt;
    const QString coverPath = coversDir + "/" + QString::fromLatin1(QCryptographicHash::hash(cover, QCryptographicHash::Sha1).toHex()) + ".jpg";
    writeFile(coverPath, cover);
    Track track(Track::localId(flacPath), flacPath, TrackSource::local, QStringLiteral("Bench Tone"), QStringLiteral("Sorvane Bench"), 240000);
    track.artworkUrl = QUrl::fromLocalFile(coverPath).toString();
    track.extra.insert(QStringLiteral("localArtworkPath"), coverPath);
    return track;
}

void printPhase(const char* label, const Phase& p, double pssMiB, double peer, bool paused, const QString& note) {
    QString verdict;
    if (paused) {
        verdict = QStringLiteral("goal <= 0.5 %: %1").arg(p.cpuPercent <= 0.5 ? "met" : "NOT met");
    } else if (peer > 0) {
        const double ratio = p.cpuPercent / peer;
        verdict = QStringLiteral("%1x peer, goal <= 3x: %2").arg(ratio, 0, 'f', 2).arg(ratio <= 3 ? "met" : "NOT met");
    }
    std::printf("  %-58s %7.2f %%  %5.1f fps  %6.1f/%6.1f ms", label, p.cpuPercent, p.frames.framesPerSecond, p.frames.medianMs,
                p.frames.p99Ms);
    if (pssMiB >= 0) std::printf("  PSS %6.1f MiB", pssMiB);
    if (!verdict.isEmpty()) std::printf("  %s", qPrintable(verdict));
    if (!note.isEmpty()) std::printf("  (%s)", qPrintable(note));
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : benchBriefOr(30, 1);
    const QString program = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(SORVANE_RUNNER_PATH);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "bench_cpu needs an X server: run it under xvfb-run -a\n");
        return 1;
    }
    enableFrameTiming();
    QTemporaryDir work;
    const QString flacPath = work.filePath(QStringLiteral("Bench Tone.flac"));
    // Long enough that no case reaches the end of the track.
    const test::ToneSpec tone{44100, 2, 240.0, 440.0};
    if (!test::writeFlacWithCover(flacPath, tone, {QStringLiteral("Bench Tone"), QStringLiteral("Sorvane Bench"), QStringLiteral("Bench"), {}, 2024, 1},
                                  coverImage(), QStringLiteral("image/jpeg"))) {
        std::fprintf(stderr, "could not write the track\n");
        return 1;
    }
    const std::optional<Track> track = importedTrack(flacPath, work.filePath(QStringLiteral("covers")));
    if (!track) {
        std::fprintf(stderr, "the track's embedded cover could not be read back\n");
        return 1;
    }

    DesktopSession session;
    if (QString error; !session.start(&error)) {
        std::fprintf(stderr, "bench_cpu: %s\n", qPrintable(error));
        return 1;
    }

    auto nowPlaying = [](const char* style, const char* backdrop = "solid") {
        return QJsonObject{{QString::fromLatin1(BackgroundService::kVisualizerStyleKey), style},
                           {QString::fromLatin1(BackgroundService::kModeKey), backdrop}};
    };
    const QList<Case> cases = {
        {"idle, first-run setup", false, {}, false, View::start, {}, false},
        {"idle, main screen", true, {}, false, View::start, {}, false},
        {"playing, main screen, bar \"thin\"", true, QStringLiteral("thin"), true, View::start, {}, false},
        {"playing, main screen, bar \"normal\"", true, QStringLiteral("normal"), true, View::start, {}, true},
        {"playing, main screen, bar \"capsule\"", true, QStringLiteral("capsule"), true, View::start, {}, false},
        {"playing, main screen, bar \"wave\"", true, QStringLiteral("wave"), true, View::start, {}, false},
        {"playing, now-playing, visualiser \"bars\"", true, {}, true, View::nowPlaying, nowPlaying("bars"), true},
        {"playing, now-playing, visualiser \"wave\"", true, {}, true, View::nowPlaying, nowPlaying("wave"), true},
        {"playing, now-playing, visualiser \"mirror\"", true, {}, true, View::nowPlaying, nowPlaying("mirror"), true},
        {"playing, now-playing, visualiser \"radial\"", true, {}, true, View::nowPlaying, nowPlaying("radial"), true},
        {"playing, now-playing, blurred-artwork backdrop", true, {}, true, View::nowPlaying, nowPlaying("bars", "blurredArtwork"), true},
        {"playing, now-playing + lyrics panel (word-timed TTML)", true, {}, true, View::lyrics, nowPlaying("bars"), true},
    };
    std::printf("cpu (whole process, %d s per case, display %s, scene graph %s; %% of one core; frames presented a second "
                "and the interval between them p50/p99; PSS at the end)\n",
                seconds, qgetenv("DISPLAY").constData(), qPrintable(benchSceneGraphBackend()));

    // The peer, first, so that each playing figure prints beside it. Not in a brief run.
    double peer = -1;
    const QString strawberry = QStringLiteral("/usr/bin/strawberry");
    if (benchBrief()) {
        std::printf("  (brief run: no peer)\n");
    } else if (!QFile::exists(strawberry)) {
        std::printf("  peer: not measured (%s is not installed)\n", qPrintable(strawberry));
    } else {
        QString note;
        const Phase p = measurePeer(strawberry, flacPath, session, seconds, &note);
        if (p.cpuPercent < 0) {
            std::printf("  peer: strawberry --load FILE, --play: not measured (%s)\n", qPrintable(note));
        } else {
            peer = p.cpuPercent;
            std::printf("  peer: strawberry --load FILE, --play, playing: %.2f %% of one core%s%s; goals: each playing case "
                        "<= 3x this (%.2f %%), paused <= 0.5 %%\n",
                        peer, note.isEmpty() ? "" : ", ", qPrintable(note), 3 * peer);
        }
    }

    // For profiling: only the cases whose label holds one of these comma-separated words.
    // A brief run: one idle case and the lyrics panel (which reaches the now-playing view on its way).
    const QStringList only = benchBrief() ? QStringList{QStringLiteral("idle, main"), QStringLiteral("lyrics panel")}
                                          : qEnvironmentVariable("SORVANE_BENCH_CASES").split(u',', Qt::SkipEmptyParts);
    for (const Case& c : cases) {
        if (!only.isEmpty() && std::none_of(only.begin(), only.end(), [&](const QString& w) {
                return QString::fromLatin1(c.label).contains(w);
            }))
            continue;
        const Figure f = measureCase(c, program, session, *track, seconds);
        if (f.playing.cpuPercent < 0) {
            std::printf("  %-58s not measured (%s)\n", c.label, qPrintable(f.note));
            continue;
        }
        printPhase(c.label, f.playing, f.pssMiB, c.play ? peer : -1, false, f.paused ? QString() : f.note);
        if (c.thenPaused) {
            const QString label = QStringLiteral("paused,") + QString::fromLatin1(c.label).section(u',', 1);
            if (f.paused) printPhase(qPrintable(label), *f.paused, -1, -1, true, f.note);
            else std::printf("  %-58s not measured (%s)\n", qPrintable(label), qPrintable(f.note));
        }
    }
    return 0;
}
