// Screenshots of the stream overlay for review (a program, not a test): the page in each of its four
// styles, playing a track with a cover from the local library's covers, as headless Chromium draws
// it from the overlay server, and one paused card with a
// scrolling title under the default theme. The page itself is transparent; a stand-in for the
// stream behind it is laid under the card so that its glass, blur and glow show. The first argument
// is the output folder; the folder is printed.
#include "core/appearance/theme_service.h"
#include "core/overlay/obs_widget_service.h"
#include "core/storage/local_library_manager.h"

#include "headless_chromium.h"
#include "temp_home.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonObject>
#include <QPainter>
#include <QRadialGradient>
#include <QTextStream>

#include <functional>

using namespace sorvane;
using namespace sorvane::test;

namespace {

// A cover: a warm gradient with a pale disc, so the vinyl's grooves and sheen show over it.
QString writeCover(const QString& folder) {
    QImage image(320, 320, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient background(0, 0, 320, 320);
    background.setColorAt(0, QColor("#ff7a59"));
    background.setColorAt(0.55, QColor("#c2185b"));
    background.setColorAt(1, QColor("#311b92"));
    painter.fillRect(image.rect(), background);
    QRadialGradient sun(210, 120, 90);
    sun.setColorAt(0, QColor(255, 236, 179, 240));
    sun.setColorAt(1, QColor(255, 236, 179, 0));
    painter.setBrush(sun);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(210, 120), 90, 90);
    painter.end();
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("night.png"));
    image.save(path);
    return path;
}

const char kScene[] =
    "(() => { const s = document.createElement('div');"
    " s.style.cssText = 'position:fixed;inset:0;z-index:-1;background:"
    "radial-gradient(circle at 20% 30%, #2a6f97 0, transparent 45%),"
    "radial-gradient(circle at 80% 70%, #9c27b0 0, transparent 40%),"
    "repeating-linear-gradient(45deg, #1b1f2a 0 18px, #252a38 18px 36px)';"
    " document.body.prepend(s); return true; })()";

// Loads the page, waits for `expectation`; then runs `change` (when given) and waits for `after`.
QCoro::Task<bool> shoot(HeadlessChromium& browser, const QString& url, const QString& expectation, const QString& file,
                        QTextStream& out, std::function<void()> change = {}, QString after = {}) {
    if (!co_await browser.navigate(QUrl(url))) {
        out << "failed to load " << url << ": " << browser.error() << "\n";
        co_return false;
    }
    co_await browser.evaluate(QString::fromLatin1(kScene));
    const QString ready = expectation +
                          QStringLiteral(" && document.getElementById('cover').complete"
                                         " && document.getElementById('cover').naturalWidth > 100"
                                         " && getComputedStyle(document.getElementById('widget')).transform === 'none'");
    if (!co_await browser.waitUntil(ready, 20000)) {
        out << "not ready: " << url << "\n";
        co_return false;
    }
    if (change) {
        change();
        if (!co_await browser.waitUntil(after, 20000)) {
            out << "not reached after the change: " << after << "\n";
            co_return false;
        }
    }
    // The card's transitions (opacity, scale) have ended once its opacity holds still.
    co_await browser.waitUntil(QStringLiteral("(() => { const o = getComputedStyle(document.getElementById('widget')).opacity;"
                                              " const same = window.__o === o; window.__o = o; return same; })()"),
                               5000);
    const QJsonValue box = co_await browser.evaluate(QStringLiteral(
        "(() => { const r = document.getElementById('widget').getBoundingClientRect();"
        " return {w: Math.ceil(r.right + 16), h: Math.ceil(r.bottom + 16)}; })()"));
    const QRectF clip(0, 0, box[QLatin1String("w")].toDouble(), box[QLatin1String("h")].toDouble());
    const QByteArray png = co_await browser.screenshot(clip);
    QFile shot(file);
    if (png.isEmpty() || !shot.open(QIODevice::WriteOnly) || shot.write(png) != png.size()) {
        out << "failed: " << file << " " << browser.error() << "\n";
        co_return false;
    }
    out << file << "\n";
    co_return true;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(SORVANE_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    if (HeadlessChromium::executable().isEmpty()) {
        out << "chromium is not installed (scripts/install-deps.sh)\n";
        return 1;
    }
    TempHome home;
    Track track(QStringLiteral("ym:1"), QStringLiteral("1"), TrackSource::yandex, QStringLiteral("Звезда по имени Солнце"),
                QStringLiteral("Кино"), 225000);
    track.artworkUrl = writeCover(LocalLibraryManager::instance().coversPath());
    ObsPlayback state;
    state.track = track;
    state.isPlaying = true;
    state.positionUs = 95'000'000;
    state.durationUs = 225'000'000;
    ObsWidgetService& service = ObsWidgetService::instance();
    QCoro::waitFor(service.init([&state] { return state; }));
    if (!service.isRunning()) {
        out << "the overlay server did not start\n";
        return 1;
    }
    HeadlessChromium browser;
    if (!QCoro::waitFor(browser.start(QSize(700, 240)))) {
        out << "chromium did not start: " << browser.error() << "\n";
        return 1;
    }
    bool ok = true;
    const QString page = service.overlayAddress();
    // The styles under a coloured accent; the paused card under the default theme's almost white one.
    QCoro::waitFor(ThemeService::instance().setTheme(QStringLiteral("dopamine_ellekit")));
    for (const char* style : {"glass", "compact", "neon", "vinyl"}) {
        QCoro::waitFor(service.setStyle(QString::fromLatin1(style)));
        ok &= QCoro::waitFor(shoot(browser, page,
                                   QStringLiteral("document.getElementById('widget').classList.contains('style-%1')"
                                                  " && document.getElementById('widget').classList.contains('playing')")
                                       .arg(QLatin1String(style)),
                                   QDir(folder).filePath(QStringLiteral("%1.png").arg(QLatin1String(style))), out));
    }
    // Paused, dimmed to its paused opacity, with a title long enough to scroll.
    QCoro::waitFor(service.setStyle(QStringLiteral("glass")));
    QCoro::waitFor(ThemeService::instance().setTheme(QStringLiteral("oled")));
    state.track->title = QStringLiteral("Группа крови (ремастер 2019, расширенная версия для радио)");
    ok &= QCoro::waitFor(shoot(browser, page,
                               QStringLiteral("document.getElementById('widget').classList.contains('playing')"
                                              " && document.getElementById('title').classList.contains('marquee')"),
                               QDir(folder).filePath(QStringLiteral("glass_paused.png")), out,
                               [&state] { state.isPlaying = false; },
                               QStringLiteral("getComputedStyle(document.getElementById('widget')).opacity === '0.7'")));
    out << "screenshots in " << folder << "\n";
    out.flush();
    browser.stop();
    ObsWidgetService::resetInstance();
    return ok ? 0 : 1;
}
