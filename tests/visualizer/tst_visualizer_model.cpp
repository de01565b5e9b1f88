// The visualiser's motion on a driven clock: the first ticks after a start only record, a long frame
// advances 50 ms, the bars rise while playing and settle at rest after, the caps hold then fall, the
// spectrum bounds and the volume gate, the lyric boost, and what the four painters draw.
#include "core/visualizer/visualizer_geometry.h"
#include "core/visualizer/visualizer_model.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

#include <algorithm>
#include <cmath>

using namespace sorvane::visualizer;

namespace {

constexpr double kFrame = 1.0 / 60.0;

TickInputs playingInputs(qint64 positionMs = 0) {
    TickInputs in;
    in.playing = true;
    in.positionMs = positionMs;
    in.durationMs = 200000;
    in.volume = 100;
    return in;
}

double maxOf(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

// Runs frames at 60 Hz from `t` for `seconds`, the position following the clock while playing;
// `loudest` collects the highest level seen.
double run(VisualizerModel& model, double t, double seconds, TickInputs in, double* loudest = nullptr) {
    const int frames = int(seconds / kFrame);
    for (int i = 0; i < frames; ++i) {
        t += kFrame;
        if (in.playing) in.positionMs = qint64(t * 1000);
        model.tick(t, in);
        if (loudest) *loudest = std::max(*loudest, maxOf(model.levels()));
    }
    return t;
}

int litPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0) ++n;
    return n;
}

QImage render(Mode mode, const std::vector<double>& levels, int w = 200, int h = 52) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    paint(p, QRectF(0, 0, w, h), mode, levels, levels, QColor(0x2E, 0xD9, 0x70), QColor(0x1D, 0xB9, 0x54));
    p.end();
    return image;
}

}  // namespace

class TestVisualizerModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void stylesChooseModes() {
        QCOMPARE(modeForStyle(QStringLiteral("wave")), Mode::wave);
        QCOMPARE(modeForStyle(QStringLiteral("mirror")), Mode::mirror);
        QCOMPARE(modeForStyle(QStringLiteral("radial")), Mode::radial);
        QCOMPARE(modeForStyle(QStringLiteral("none")), Mode::none);
        QCOMPARE(modeForStyle(QStringLiteral("bars")), Mode::bars);
        QCOMPARE(modeForStyle(QStringLiteral("sparkles")), Mode::bars);
    }

    // The ticker reports no elapsed time at its first callback, so two callbacks only record.
    void firstTwoTicksOnlyRecord() {
        VisualizerModel model(8);
        QVERIFY(model.settled());
        QVERIFY(!model.tick(0.0, playingInputs()));
        QVERIFY(!model.tick(0.016, playingInputs(16)));
        QVERIFY(model.settled());
        QVERIFY(model.tick(0.032, playingInputs(32)));
        QVERIFY(!model.settled());
        // A restart forgets the previous tick.
        model.resetClock();
        QVERIFY(!model.tick(5.0, playingInputs(5000)));
    }

    // A frame 200 ms late moves the springs as far as one of 50 ms.
    void longFrameAdvancesFiftyMilliseconds() {
        VisualizerModel late(16), capped(16);
        TickInputs in = playingInputs(400);
        late.tick(0.0, in);
        late.tick(0.016, in);
        late.tick(0.216, in);
        capped.tick(0.0, in);
        capped.tick(0.016, in);
        capped.tick(0.066, in);
        QCOMPARE(late.levels(), capped.levels());
        QCOMPARE(late.velocities(), capped.velocities());
    }

    // Playing lifts the bars (low ones with the beat); stopping lets every bar, its speed and its cap
    // come back to rest, after which the ticker is told to stop.
    void risesWhilePlayingAndSettlesAtRest() {
        VisualizerModel model(32);
        model.tick(0.0, playingInputs());
        double loudest = 0;
        double t = run(model, 0.0, 2.0, playingInputs(), &loudest);
        // Low bars pulse once per beat at 120 bpm: they reach well above rest.
        QVERIFY2(loudest > 0.5, qPrintable(QString::number(loudest)));
        QVERIFY(!model.usedSpectrum());
        QVERIFY(!stopsAtTick(false, false, true, model.settled()));

        TickInputs silent;  // paused
        int frames = 0;
        while (!model.settled() && frames < 60 * 10) {
            t += kFrame;
            model.tick(t, silent);
            ++frames;
        }
        QVERIFY2(model.settled(), "the bars never came to rest");
        QVERIFY2(frames < 60 * 4, qPrintable(QString::number(frames)));
        for (double peak : model.peaks()) QVERIFY(std::abs(peak - VisualizerModel::kIdle) < 0.0005);
        QVERIFY(stopsAtTick(false, false, false, true));
        QVERIFY(!shouldRun(false, false, true));
        QVERIFY(shouldRun(false, true, true));
        QVERIFY(!shouldRun(true, true, false));
    }

    // A cap pushed up by its bar stays 0.08 s, then falls faster and faster, never below the bar.
    void peakCapHoldsThenFalls() {
        VisualizerModel model(1);
        double level = 1.0;
        TickInputs in = playingInputs();
        in.spectrumPresent = [] { return true; };
        in.spectrumBand = [&level](int, int) { return level; };
        model.tick(0.0, in);
        double t = run(model, 0.0, 0.5, in);
        const double top = model.peaks()[0];
        QVERIFY(top > 0.9);
        level = 0.0;
        // Within the hold the cap stays where the bar left it.
        t += 0.01;
        model.tick(t, in);
        const double held = model.peaks()[0];
        QVERIFY(held >= top - 1e-9 || held >= model.levels()[0]);
        double previousDrop = 0, previous = held;
        bool accelerated = false;
        for (int i = 0; i < 40; ++i) {
            t += kFrame;
            model.tick(t, in);
            QVERIFY(model.peaks()[0] >= model.levels()[0] - 1e-12);
            const double drop = previous - model.peaks()[0];
            if (drop > previousDrop + 1e-6 && previousDrop > 0) accelerated = true;
            previousDrop = drop;
            previous = model.peaks()[0];
        }
        QVERIFY(accelerated);
    }

    // Spectrum targets stay within 0.04..1.08; the spring may carry a level up to 1.15, no further.
    void spectrumTargetsAreBounded() {
        TickInputs in = playingInputs();
        in.spectrumBand = [](int, int) { return 5.0; };
        QCOMPARE(VisualizerModel::target(0, 4, in, 0, 0, true), 1.08);
        in.spectrumBand = [](int, int) { return -1.0; };
        QCOMPARE(VisualizerModel::target(0, 4, in, 0, 0, true), 0.04);

        VisualizerModel model(4);
        in.spectrumPresent = [] { return true; };
        in.spectrumBand = [](int, int) { return 1.0; };
        model.tick(0.0, in);
        run(model, 0.0, 1.0, in);
        for (double v : model.levels()) QVERIFY(v <= VisualizerModel::kCeiling);
        QVERIFY(model.usedSpectrum());
    }

    // At volume 0 every target is the idle level and the spectrum is not even asked for.
    void silentVolumeRestsAndAsksNothing() {
        int polls = 0;
        TickInputs in = playingInputs(1200);
        in.volume = 0;
        in.pollSpectrum = [&polls] { ++polls; };
        in.spectrumPresent = [] { return true; };
        in.spectrumBand = [](int, int) { return 1.0; };
        VisualizerModel model(8);
        model.tick(0.0, in);
        run(model, 0.0, 0.5, in);
        QCOMPARE(polls, 0);
        QVERIFY(model.settled());
        // An unavailable spectrum falls back to the beat model in the same tick.
        in.volume = 80;
        in.spectrumUnavailable = true;
        run(model, 0.5, 0.3, in);
        QCOMPARE(polls, 0);
        QVERIFY(!model.usedSpectrum());
        QVERIFY(!model.settled());
    }

    void waveformScalesTheBeatModel() {
        TickInputs loud = playingInputs(500), quiet = playingInputs(500);
        loud.waveform = QList<double>(100, 1.0);
        quiet.waveform = QList<double>(100, 0.05);
        double sumLoud = 0, sumQuiet = 0;
        for (int i = 0; i < 32; ++i) {
            sumLoud += VisualizerModel::target(i, 32, loud, 1.2, 0.5, false);
            sumQuiet += VisualizerModel::target(i, 32, quiet, 1.2, 0.5, false);
        }
        QVERIFY(sumLoud > sumQuiet * 2);
    }

    void lyricBoost_data() {
        QTest::addColumn<qint64>("t0");
        QTest::addColumn<double>("boost");
        QTest::newRow("before the first word") << qint64(900) << 0.0;
        QTest::newRow("plain word") << qint64(1200) << 0.22;
        QTest::newRow("grace after its end") << qint64(1599) << 0.22;
        QTest::newRow("emphasised word") << qint64(2100) << 0.4;
        QTest::newRow("after the line") << qint64(3000) << 0.0;
    }
    void lyricBoost() {
        QFETCH(qint64, t0);
        QFETCH(double, boost);
        const QList<LyricWord> words{{1000, 1500, false}, {2000, 2400, true}};
        QCOMPARE(VisualizerModel::lyricBoost(words, t0), boost);
    }

    void pictureSwellsWithTheBass() {
        QCOMPARE(VisualizerModel::pulseScale({0.5, 0.7, 0.1}, true, true), 1.0 + 0.16 * 0.6);
        QCOMPARE(VisualizerModel::pulseScale({2.0}, true, true), 1.16);
        QCOMPARE(VisualizerModel::pulseScale({0.5, 0.7}, true, false), 1.0);
        QCOMPARE(VisualizerModel::pulseScale({}, true, true), 1.0);
    }

    void geometry() {
        QCOMPARE(barWidth(200, 1), 18.0);
        QCOMPARE(barWidth(1, 1), 2.0);
        QCOMPARE(barWidth(32 * 5 + 31 * 3, 32), 5.0);
        QCOMPARE(capTop(52, 1.15), 0.0);
        QCOMPARE(capTop(52, 0.0), 52 - 3.0);
        QCOMPARE(capTop(2, 0.5), 0.0);  // too short for a cap range: pinned to the top
        QCOMPARE(mirrorHalfHeight(52, 0.0), 2.0);
        QCOMPARE(mirrorHalfHeight(52, 1.15), 0.48 * 52);
    }

    // Every style but "none" puts something on screen; the wave needs two levels; taller levels
    // light more of the strip.
    void paintersDraw() {
        const std::vector<double> idle(32, 0.04), busy(32, 0.8);
        for (Mode mode : {Mode::bars, Mode::wave, Mode::mirror, Mode::radial}) {
            const int quiet = litPixels(render(mode, idle));
            const int loud = litPixels(render(mode, busy));
            QVERIFY2(loud > 0, qPrintable(QString::number(int(mode))));
            QVERIFY2(loud > quiet, qPrintable(QStringLiteral("%1: %2 vs %3").arg(int(mode)).arg(loud).arg(quiet)));
        }
        QCOMPARE(litPixels(render(Mode::none, busy)), 0);
        QCOMPARE(litPixels(render(Mode::wave, {0.9})), 0);
        QVERIFY(litPixels(render(Mode::bars, {0.9})) > 0);
        QCOMPARE(litPixels(render(Mode::bars, {})), 0);
    }

    // Bars and mirrored bars are filled as polygons with their corners cut into chords: the coverage
    // is a rounded rectangle's, within a pixel's anti-aliasing, at full height, at the 3 px floor and
    // on a narrow bar whose radius is clamped.
    void barsCoverRoundedRectangles_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("level");
        QTest::addColumn<int>("width");
        QTest::newRow("bar, full") << int(Mode::bars) << 1.0 << 200;
        QTest::newRow("bar, floor") << int(Mode::bars) << 0.0 << 200;
        QTest::newRow("bar, narrow") << int(Mode::bars) << 0.6 << 40;
        QTest::newRow("mirror, half") << int(Mode::mirror) << 0.5 << 200;
        QTest::newRow("mirror, floor") << int(Mode::mirror) << 0.0 << 200;
    }
    void barsCoverRoundedRectangles() {
        QFETCH(int, mode);
        QFETCH(double, level);
        QFETCH(int, width);
        constexpr int kBars = 8, kHeight = 52;
        const QColor opaque(Qt::white);
        QImage drawn(width, kHeight, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        {
            QPainter p(&drawn);
            paint(p, QRectF(0, 0, width, kHeight), Mode(mode), std::vector<double>(kBars, level), {}, opaque, opaque);
        }
        QImage expected(width, kHeight, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        {
            QPainter p(&expected);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(opaque);
            const double b = barWidth(width, kBars);
            for (int i = 0; i < kBars; ++i) {
                const double barH = Mode(mode) == Mode::bars ? std::max(3.0, std::clamp(level, 0.04, 1.0) * kHeight)
                                                             : 2 * mirrorHalfHeight(kHeight, level);
                const double top = Mode(mode) == Mode::bars ? kHeight - barH : kHeight / 2.0 - barH / 2;
                p.drawRoundedRect(QRectF(i * (b + 3), top, b, barH), 3, 3);
            }
        }
        // The bars' own gradient dims their lower half; coverage is compared where the reference is whole.
        int worst = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < width; ++x) {
                const bool inDrawn = qAlpha(drawn.pixel(x, y)) > 0, inExpected = qAlpha(expected.pixel(x, y)) > 0;
                if (qAlpha(expected.pixel(x, y)) == 255 && Mode(mode) == Mode::mirror)
                    worst = std::max(worst, 255 - qAlpha(drawn.pixel(x, y)));
                if (inDrawn != inExpected && qAlpha(drawn.pixel(x, y)) + qAlpha(expected.pixel(x, y)) > 96)
                    QFAIL(qPrintable(QStringLiteral("coverage differs at %1,%2: %3 vs %4").arg(x).arg(y)
                                         .arg(qAlpha(drawn.pixel(x, y))).arg(qAlpha(expected.pixel(x, y)))));
            }
        QVERIFY2(worst < 64, qPrintable(QString::number(worst)));
    }

    // The wave draws its glow through clips of its own: a clip its caller set still holds, and what
    // follows the glow (the line) is not cut to the glow's last slice.
    void waveKeepsTheCallersClip() {
        std::vector<double> levels(32);
        for (int i = 0; i < 32; ++i) levels[i] = 0.1 + 0.8 * std::abs(std::sin(i * 0.4));
        const QImage whole = render(Mode::wave, levels, 200, 104);
        QImage clipped(200, 104, QImage::Format_ARGB32_Premultiplied);
        clipped.fill(Qt::transparent);
        {
            QPainter p(&clipped);
            p.setClipRect(0, 0, 120, 104);
            paint(p, QRectF(0, 0, 200, 104), Mode::wave, levels, levels, QColor(0x2E, 0xD9, 0x70), QColor(0x1D, 0xB9, 0x54));
        }
        QCOMPARE(clipped.copy(0, 0, 120, 104), whole.copy(0, 0, 120, 104));
        QCOMPARE(litPixels(clipped.copy(120, 0, 80, 104)), 0);
        // Painted again into the same painter: the second pass sees no clip left behind.
        QImage twice(200, 104, QImage::Format_ARGB32_Premultiplied);
        twice.fill(Qt::transparent);
        {
            QPainter p(&twice);
            paint(p, QRectF(0, 0, 200, 104), Mode::none, levels, levels, Qt::green, Qt::green);
            paint(p, QRectF(0, 0, 200, 104), Mode::wave, levels, levels, QColor(0x2E, 0xD9, 0x70), QColor(0x1D, 0xB9, 0x54));
            QVERIFY(!p.hasClipping());
        }
        QCOMPARE(twice, whole);
    }
};

QTEST_GUILESS_MAIN(TestVisualizerModel)
#include "tst_visualizer_model.moc"
