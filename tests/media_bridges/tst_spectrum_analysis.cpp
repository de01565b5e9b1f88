/*
 * Checks the spectrum arithmetic on synthetic input with known answers: transform, bin ranges,
 * level scale, smoothing, decay and the mix to mono. A function ending in _data fills the rows
 * that the test of the same name fetches, one run per row. What SpectrumAnalyzer::process()
 * returns depends on the samples the same object was given before, so each analyzer test builds
 * its own. Smoothing and decay change a Bands array in place, apart from process(), which lets the
 * tests expect unsmoothed levels from it.
 */
#include "spectrum_analysis.h"

#include <QTest>

#include <cmath>
#include <random>
#include <vector>

using namespace sorvane::runner::spectrum;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Amplitude 1.0 is full scale, the 0 dB reference of the level checks. At 1000 Hz and a rate of
// 48000 one period takes 48 samples.
std::vector<float> sine(double frequency, double rate, int count, double amplitude = 1.0) {
    std::vector<float> samples(count);
    for (int i = 0; i < count; ++i) samples[i] = float(amplitude * std::sin(2 * kPi * frequency * i / rate));
    return samples;
}

// max_element returns the first of equal maxima, so when several bands are limited to 1 the lowest
// of them is named.
int loudestBand(const Bands& levels) { return int(std::max_element(levels.begin(), levels.end()) - levels.begin()); }

}  // namespace

class SpectrumAnalysisTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void transformMatchesDirectDft_data() {
        QTest::addColumn<int>("length");
        QTest::newRow("8") << 8;
        QTest::newRow("1024") << 1024;
    }
    void transformMatchesDirectDft() {
        QFETCH(int, length);
        std::mt19937 random(7);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        std::vector<std::complex<float>> data(length);
        for (auto& v : data) v = {value(random), value(random)};
        // The transform overwrites its argument, so the direct sum needs a copy of the input.
        const auto input = data;
        transformInPlace(data);
        double worst = 0;
        for (int k = 0; k < length; ++k) {
            // The reference is summed in double, so its own rounding stays far below that of the
            // float transform. Negative exponent and no scale factor: a forward transform that is
            // not divided by the length.
            std::complex<double> expected;
            for (int j = 0; j < length; ++j)
                expected += std::complex<double>(input[j]) * std::polar(1.0, -2 * kPi * double(j) * k / length);
            worst = std::max(worst, std::abs(expected - std::complex<double>(data[k])));
        }
        // The allowed error grows with the square root of the length: about 0.0028 for 8 points
        // and 0.032 for 1024.
        QVERIFY2(worst < 1e-3 * std::sqrt(double(length)), qPrintable(QString::number(worst)));
    }

    // A bin is rate / 1024 wide, 46.875 Hz at 48 kHz, so band 31 ends at 320 x 46.875 = 15000 Hz.
    // At 44.1 kHz the bins are narrower and the same band gets higher bin numbers.
    void bandEdges_data() {
        QTest::addColumn<float>("rate");
        QTest::addColumn<int>("band");
        QTest::addColumn<int>("lo");
        QTest::addColumn<int>("hi");
        for (int band = 0; band < 4; ++band)
            QTest::addRow("48 kHz band %d shares bins 1-2", band) << 48000.0f << band << 1 << 2;
        QTest::newRow("48 kHz band 31") << 48000.0f << 31 << 265 << 320;
        QTest::newRow("44.1 kHz band 31") << 44100.0f << 31 << 289 << 349;
    }
    void bandEdges() {
        QFETCH(float, rate);
        QFETCH(int, band);
        QFETCH(int, lo);
        QFETCH(int, hi);
        QCOMPARE(bandBinRange(band, rate), std::make_pair(lo, hi));
    }

    void upperEdge() {
        QCOMPARE(upperEdgeHz(48000.0f), 15000.0f);
        // 9922.5 is 0.45 x 22050. The same share of 48000 would be 21600, but there the lower
        // 15000 is expected.
        QCOMPARE(upperEdgeHz(22050.0f), 9922.5f);
        // Bins never reach half the sample rate, whatever the rate.
        for (float rate : {8000.0f, 22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f})
            for (int band = 0; band < kBandCount; ++band) {
                const auto [lo, hi] = bandBinRange(band, rate);
                // Bin 0, the constant part of the signal, and bin 512, half the sample rate, stay
                // outside; lo <= hi means that no band is empty.
                QVERIFY(lo >= 1 && hi <= 511 && lo <= hi);
            }
    }

    // The level is linear in decibels relative to a peak of 256: 25.6 is -20 dB and gives (56 -
    // 20) / 50 = 0.72, 2.56 gives 16 / 50 = 0.32. At 0 dB the line would reach 1.12, hence the
    // limit.
    void levels_data() {
        QTest::addColumn<float>("peak");
        QTest::addColumn<int>("band");
        QTest::addColumn<double>("level");
        QTest::newRow("0 dB is limited to 1") << 256.0f << 0 << 1.0;
        QTest::newRow("-20 dB") << 25.6f << 0 << 0.72;
        QTest::newRow("-40 dB") << 2.56f << 0 << 0.32;
        QTest::newRow("-20 dB with the full tilt") << 25.6f << 31 << 0.72 * 1.35;
        QTest::newRow("below -56 dB") << 0.4f << 0 << 0.0;
        // A peak of 0 has no finite decibel value and still has to give 0.
        QTest::newRow("nothing") << 0.0f << 15 << 0.0;
    }
    void levels() {
        QFETCH(float, peak);
        QFETCH(int, band);
        QFETCH(double, level);
        QVERIFY2(std::abs(bandLevel(peak, band) - level) < 1e-4, qPrintable(QString::number(bandLevel(peak, band))));
    }

    void sinePeaksInItsBand_data() {
        QTest::addColumn<double>("frequency");
        QTest::addColumn<float>("rate");
        QTest::newRow("1 kHz at 48 kHz") << 1000.0 << 48000.0f;
        QTest::newRow("1 kHz at 44.1 kHz") << 1000.0 << 44100.0f;
        QTest::newRow("250 Hz at 48 kHz") << 250.0 << 48000.0f;
        QTest::newRow("6 kHz at 44.1 kHz") << 6000.0 << 44100.0f;
    }
    void sinePeaksInItsBand() {
        QFETCH(double, frequency);
        QFETCH(float, rate);
        SpectrumAnalyzer analyzer;
        // Fed in packets, as the capture delivers it; the ring holds the last 1024 samples.
        const auto samples = sine(frequency, rate, 4800);
        Bands levels{};
        for (std::size_t at = 0; at < samples.size(); at += 480)
            levels = analyzer.process(std::span<const float>(samples).subspan(at, 480), rate);

        const double bin = frequency / (rate / 1024.0);
        // Every band that holds the tone's bin is at 0 dB (a full-scale sine) and so limited to 1.
        int holding = 0;
        for (int k = 0; k < kBandCount; ++k) {
            const auto [lo, hi] = bandBinRange(k, rate);
            // For a tone at 21.33 this accepts the bands that contain bin 21: hi may be 21, but lo
            // may not be 22.
            if (lo <= bin && bin <= hi + 1) {
                ++holding;
                // The level scale reaches 1 at -6 dB already, which leaves room for the peak lost
                // when a tone lies between two bins.
                QCOMPARE(levels[k], 1.0);
            }
        }
        QVERIFY(holding >= 1);
        // The loudest band lies within the window's main lobe (two bins either side of the tone) ...
        const auto [lo, hi] = bandBinRange(loudestBand(levels), rate);
        QVERIFY2(lo <= bin + 2 && bin - 2 <= hi, qPrintable(QStringLiteral("bins %1-%2, tone at %3").arg(lo).arg(hi).arg(bin)));
        // ... and bands far from the tone hold no energy.
        for (int k = 0; k < kBandCount; ++k) {
            const auto [klo, khi] = bandBinRange(k, rate);
            // For a tone at 21.33 these are bands that start above bin 64 or end at bin 7 or
            // lower. Exact zero is right because leakage there is below the -56 dB floor.
            if (klo > bin * 3 || khi * 3 < bin) QVERIFY2(levels[k] == 0.0, qPrintable(QStringLiteral("band %1: %2").arg(k).arg(levels[k])));
        }
    }

    void quieterSineGivesLowerLevel() {
        SpectrumAnalyzer loud, quiet;
        const auto a = sine(1000, 48000, 1024, 1.0), b = sine(1000, 48000, 1024, 0.1);
        const Bands la = loud.process(a, 48000), lb = quiet.process(b, 48000);
        // The band holding bin 21.3, at -20 dB: 0.72 before the tilt.
        int band = 0;
        while (bandBinRange(band, 48000).second < 21) ++band;
        QCOMPARE(la[band], 1.0);
        // 0.05 is about 2.5 dB on the untilted scale, room for the tone lying off the centre of
        // its bin.
        QVERIFY2(std::abs(lb[band] - 0.72 * (1 + 0.35 * band / 31.0)) < 0.05, qPrintable(QString::number(lb[band])));
    }

    void silenceAfterToneGivesFloor() {
        SpectrumAnalyzer analyzer;
        const auto tone = sine(1000, 48000, 2048);
        const Bands during = analyzer.process(tone, 48000);
        QVERIFY(during[loudestBand(during)] > 0.9);
        // 1024 zeros push the whole tone out of the window, so the levels fall to 0 in one call.
        const std::vector<float> silence(1024, 0.0f);
        const Bands levels = analyzer.process(silence, 48000);
        for (double level : levels) QCOMPARE(level, 0.0);
    }

    void riseAndFall() {
        Bands stored{}, full{}, none{};
        full.fill(1.0);
        smoothBands(stored, full);
        // A rise covers 75 % of the remaining distance, so the next step gives 0.75 + 0.75 x 0.25
        // = 0.9375. A fall covers 35 %, from 1 to 0.65.
        QCOMPARE(stored[0], 0.75);
        smoothBands(stored, full);
        QCOMPARE(stored[0], 0.9375);
        stored.fill(1.0);
        smoothBands(stored, none);
        QCOMPARE(stored[31], 0.65);
        // Falling on silent packets approaches the floor without overshooting it.
        for (int i = 0; i < 40; ++i) smoothBands(stored, none);
        // 41 falls from 1 leave 0.65^41, about 2e-8: tiny, but not cut to zero as decayBands()
        // does.
        QVERIFY(stored[0] > 0.0 && stored[0] < 1e-7);
    }

    void decayReachesExactZero() {
        Bands stored{};
        stored.fill(1.0);
        for (int wait = 1; wait <= 38; ++wait) decayBands(stored);
        QVERIFY(stored[5] > 0.002);  // 0.85^38 ≈ 0.0021
        // The 39th step would give about 0.0018, but exactly 0 is expected, so the tail is cut off
        // here. QCOMPARE on doubles is relative; against 0.0 nothing but zero passes.
        decayBands(stored);
        for (double level : stored) QCOMPARE(level, 0.0);
    }

    void mono_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("channels");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QList<float>>("mono");
        // QByteArray copies the bytes, which is needed because the list's array is gone once the
        // row is built.
        const auto floats = [](std::initializer_list<float> v) {
            return QByteArray(reinterpret_cast<const char*>(std::data(v)), int(v.size() * sizeof(float)));
        };
        const auto shorts = [](std::initializer_list<qint16> v) {
            return QByteArray(reinterpret_cast<const char*>(std::data(v)), int(v.size() * sizeof(qint16)));
        };
        const int f = int(SampleKind::Float), i = int(SampleKind::Integer), o = int(SampleKind::Other);
        QTest::newRow("float stereo is the mean") << f << 32 << 2 << floats({1.0f, 0.0f, -0.5f, -0.5f}) << false
                                                  << QList<float>{0.5f, -0.5f};
        QTest::newRow("float mono") << f << 32 << 1 << floats({0.25f, -1.0f}) << false << QList<float>{0.25f, -1.0f};
        // The frames work out as (16384 + 16384) / 2 / 32768 = 0.5 and (-32768 + 0) / 2 / 32768 =
        // -0.5.
        QTest::newRow("int16 stereo scaled by 2^-15") << i << 16 << 2 << shorts({16384, 16384, -32768, 0}) << false
                                                      << QList<float>{0.5f, -0.5f};
        QTest::newRow("silent flag") << f << 32 << 2 << floats({1.0f, 1.0f, 1.0f, 1.0f}) << true << QList<float>{0, 0};
        QTest::newRow("no data") << f << 32 << 2 << QByteArray() << false << QList<float>{0, 0};
        // Six non-zero bytes make two whole frames, so reading them as samples would show up in
        // the output.
        QTest::newRow("24-bit integers count as silence") << i << 24 << 1 << QByteArray(6, '\x7f') << false
                                                          << QList<float>{0, 0};
        QTest::newRow("64-bit floats count as silence") << f << 64 << 1 << QByteArray(16, '\x3f') << false
                                                        << QList<float>{0, 0};
        QTest::newRow("other kind") << o << 32 << 1 << floats({1.0f, 1.0f}) << false << QList<float>{0, 0};
    }
    void mono() {
        QFETCH(int, kind);
        QFETCH(int, bits);
        QFETCH(int, channels);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, silent);
        QFETCH(QList<float>, mono);
        // The format takes channels before bits, the reverse of the column order.
        const SampleFormat format{SampleKind(kind), channels, bits, 48000};
        // No row expects 99, so a sample that mixToMono() leaves unwritten fails the comparison;
        // silence has to be written as zeros.
        QList<float> out(mono.size(), 99.0f);
        mixToMono(bytes.isEmpty() ? nullptr : bytes.constData(), int(out.size()), format, silent, out.data());
        QCOMPARE(out, mono);
    }
};

QTEST_GUILESS_MAIN(SpectrumAnalysisTest)
#include "tst_spectrum_analysis.moc"
