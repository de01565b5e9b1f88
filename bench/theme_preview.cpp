// Theme preview render times: a still page (PNG) and a 3-second GIF of the player page, each
// rendered several times in one process (the first includes compiling the main screen's views), and
// the GIF encoding of 24 frames alone. Prints medians in milliseconds.
#include "bench_brief.h"
#include "temp_home.h"

#include "core/workshop/preview_encoding.h"
#include "ui/workshop/theme_preview_renderer.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QTextStream>

#include <algorithm>

using namespace sorvane;

// Qt's generated registration function for the QML module, declared by hand at global scope
// because that is where it is defined. It is called before the first capture, which needs the
// types.
void qml_register_types_Sorvane();

namespace {

// With an even count this is the upper of the two middle values, so of two GIF runs the slower one
// is reported.
double median(QList<double> v) {
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    qml_register_types_Sorvane();
    sorvane::test::TempHome home;
    QTextStream out(stdout);
    const int runs = benchBriefOr(5, 1);

    // Both the still and the animated captures start from this request, so they show the same
    // theme, track and position and their times can be compared.
    ThemePreviewRenderer::Request base;
    base.theme.id = QStringLiteral("bench");
    base.theme.name = QStringLiteral("Bench");
    base.theme.primaryColor = 0xFFFF1744;
    base.theme.secondaryColor = 0xFF00E5FF;
    base.theme.backgroundColor = 0xFF101014;
    base.track = Track(QStringLiteral("preview:sorvane"), QStringLiteral("preview"), TrackSource::sorvane,
                       QStringLiteral("Пойдем со мною"), QStringLiteral("Sorvane"), 198000);
    base.pages = {WorkshopPreviewPage::player};
    base.positionSeconds = 42;
    base.showLyrics = true;

    QElapsedTimer clock;
    QList<double> still, gif;
    double first = 0;
    qint64 gifBytes = 0;
    for (int i = 0; i < runs; ++i) {
        clock.start();
        // waitFor runs the event loop until the capture has finished, so the clock covers all of
        // it, waiting included.
        const PreviewCapture shot = QCoro::waitFor(ThemePreviewRenderer::capture(base));
        const double ms = clock.nsecsElapsed() / 1e6;
        if (!shot.ok()) {
            out << "still preview failed: " << shot.error << "\n";
            return 1;
        }
        // The first run is reported by itself and also stays in the list. Over five runs a single
        // slow one doesn't become the median; with one run both figures are the same.
        if (i == 0) first = ms;
        still << ms;
    }
    ThemePreviewRenderer::Request animated = base;
    animated.animated = true;
    animated.gifSeconds = benchBriefOr(3, 1);
    // Half as many runs as for the still page, but at least one: 5 gives 2, and 1 gives 0, which
    // is raised to 1.
    for (int i = 0; i < std::max(1, runs / 2); ++i) {
        clock.start();
        const PreviewCapture shot = QCoro::waitFor(ThemePreviewRenderer::capture(animated));
        if (!shot.ok()) {
            out << "GIF preview failed: " << shot.error << "\n";
            return 1;
        }
        gif << clock.nsecsElapsed() / 1e6;
        gifBytes = shot.bytes.size();
    }
    // The encoding alone: 24 frames of a page-like picture.
    QImage frame(preview::kCellSize, QImage::Format_RGBA8888);
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) frame.setPixelColor(x, y, QColor(x % 256, y % 256, (x * y) % 256));
    QList<QByteArray> frames;
    // QByteArray copies the pixels, so each frame has its own buffer, though all show the same
    // picture. Four bytes a pixel leave no padding between the lines.
    for (int i = 0; i < benchBriefOr(24, 8); ++i)
        frames << QByteArray(reinterpret_cast<const char*>(frame.constBits()), frame.sizeInBytes());
    // Restarted after the frames are built, so that only the encoding is timed.
    clock.start();
    const QByteArray encoded = preview::encodeFrames(frames, preview::kCellSize);
    const double encodeMs = clock.nsecsElapsed() / 1e6;

    out << "theme preview still (PNG 960x540, incl. 700 ms settle): first " << qRound(first) << " ms, median "
        << qRound(median(still)) << " ms over " << still.size() << "\n";
    out << "theme preview GIF (" << animated.gifSeconds << " s, " << animated.gifSeconds * 8
        << " frames 480x270): median " << qRound(median(gif)) << " ms over " << gif.size() << ", " << gifBytes / 1024
        << " KiB\n";
    out << "GIF encoding alone (" << frames.size() << " frames, 128 colours, dithered): " << qRound(encodeMs) << " ms, "
        << encoded.size() / 1024 << " KiB\n";
    return 0;
}
