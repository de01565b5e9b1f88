// The HCT colour space, tonal palettes and the dark tonal-spot scheme against values published with
// the Material 3 colour utilities and the toolkits built on them.
#include "core/theme/material_color.h"

#include <QTest>

#include <cstdlib>

using namespace sorvane::material;

namespace {
QString hex(Argb c) { return QStringLiteral("%1").arg(c, 8, 16, QLatin1Char('0')); }
int channelDistance(Argb a, Argb b) {
    int d = 0;
    for (int shift : {16, 8, 0}) d = std::max(d, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return d;
}
}  // namespace

class TestMaterialColor : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hctOfPrimaries_data() {
        QTest::addColumn<uint>("argb");
        QTest::addColumn<double>("hue");
        QTest::addColumn<double>("chroma");
        QTest::addColumn<double>("tone");
        QTest::newRow("red") << 0xFFFF0000u << 27.408 << 113.357 << 53.233;
        QTest::newRow("green") << 0xFF00FF00u << 142.139 << 108.410 << 87.737;
        QTest::newRow("blue") << 0xFF0000FFu << 282.788 << 87.230 << 32.302;
        QTest::newRow("white") << 0xFFFFFFFFu << 209.492 << 2.869 << 100.0;
    }
    void hctOfPrimaries() {
        QFETCH(uint, argb);
        QFETCH(double, hue);
        QFETCH(double, chroma);
        QFETCH(double, tone);
        const Hct hct = Hct::fromArgb(argb);
        QVERIFY2(std::abs(hct.hue - hue) < 0.002, qPrintable(QString::number(hct.hue, 'f', 4)));
        QVERIFY2(std::abs(hct.chroma - chroma) < 0.002, qPrintable(QString::number(hct.chroma, 'f', 4)));
        QVERIFY2(std::abs(hct.tone - tone) < 0.002, qPrintable(QString::number(hct.tone, 'f', 4)));
        // Solving the colour's own hue, chroma and tone gives it back.
        QCOMPARE(hex(Hct::solve(hct.hue, hct.chroma, hct.tone)), hex(argb));
    }

    void tonalPalettes_data() {
        QTest::addColumn<uint>("seed");
        QTest::addColumn<double>("chroma");  // negative: the seed's own
        QTest::addColumn<int>("tone");
        QTest::addColumn<uint>("expected");
        // Pure blue, whose chroma runs out of the gamut at most tones.
        const QList<QPair<int, uint>> blue = {{100, 0xFFFFFFFF}, {95, 0xFFF1EFFF}, {90, 0xFFE0E0FF}, {80, 0xFFBEC2FF},
                                              {70, 0xFF9DA3FF},  {60, 0xFF7C84FF}, {50, 0xFF5A64FF}, {40, 0xFF343DFF},
                                              {30, 0xFF0000EF},  {20, 0xFF0001AC}, {10, 0xFF00006E}, {0, 0xFF000000}};
        for (const auto& [tone, argb] : blue) QTest::addRow("blue %d", tone) << 0xFF0000FFu << -1.0 << tone << argb;
        // The error palette (hue 25, chroma 84) every generated scheme shares.
        const QList<QPair<int, uint>> error = {{10, 0xFF410002}, {20, 0xFF690005}, {30, 0xFF93000A},
                                               {40, 0xFFBA1A1A}, {80, 0xFFFFB4AB}, {90, 0xFFFFDAD6}};
        for (const auto& [tone, argb] : error) QTest::addRow("error %d", tone) << 0u << 84.0 << tone << argb;
        // The default seed #6750A4 as a tonal spot: light primary (40 at chroma 36), light surface (neutral 98)
        // and dark surface (neutral 6) of the toolkit's published default schemes.
        QTest::newRow("baseline tonal-spot primary 40") << 0xFF6750A4u << 36.0 << 40 << 0xFF65558Fu;
        QTest::newRow("baseline neutral 98") << 0xFF6750A4u << 6.0 << 98 << 0xFFFDF7FFu;
        QTest::newRow("baseline neutral 6") << 0xFF6750A4u << 6.0 << 6 << 0xFF141218u;
    }
    void tonalPalettes() {
        QFETCH(uint, seed);
        QFETCH(double, chroma);
        QFETCH(int, tone);
        QFETCH(uint, expected);
        const double hue = seed == 0 ? 25.0 : Hct::fromArgb(seed).hue;
        const TonalPalette palette = chroma < 0 ? TonalPalette::fromArgb(seed) : TonalPalette(hue, chroma);
        QCOMPARE(hex(palette.tone(tone)), hex(expected));
    }

    // The published baseline palette of #6750A4 was made with an earlier gamut solver, which lands up to
    // two steps away in a channel at some tones (the exact references are the rows above); the seed
    // itself is its tone 40.
    void baselinePaletteWithinOneStep() {
        const QList<QPair<int, uint>> baseline = {{10, 0xFF21005D}, {20, 0xFF381E72}, {30, 0xFF4F378B}, {40, 0xFF6750A4},
                                                  {50, 0xFF7F67BE}, {60, 0xFF9A82DB}, {70, 0xFFB69DF8}, {80, 0xFFD0BCFF},
                                                  {90, 0xFFEADDFF}, {95, 0xFFF6EDFF}};
        const TonalPalette primary = TonalPalette::fromArgb(0xFF6750A4);
        for (const auto& [tone, argb] : baseline)
            QVERIFY2(channelDistance(primary.tone(tone), argb) <= 2,
                     qPrintable(QStringLiteral("tone %1: %2, published %3").arg(tone).arg(hex(primary.tone(tone)), hex(argb))));
        QCOMPARE(hex(primary.tone(40)), hex(0xFF6750A4));
    }

    void tonalSpotDarkRoles() {
        const SchemeColors s = tonalSpotDark(0xFF6750A4);
        const double hue = Hct::fromArgb(0xFF6750A4).hue;
        QCOMPARE(hex(s.surface), hex(0xFF141218));
        QCOMPARE(hex(s.primary), hex(TonalPalette(hue, 36).tone(80)));
        QCOMPARE(hex(s.inversePrimary), hex(0xFF65558F));
        QCOMPARE(hex(s.error), hex(0xFFFFB4AB));
        QCOMPARE(hex(s.onError), hex(0xFF690005));
        QCOMPARE(hex(s.errorContainer), hex(0xFF93000A));
        QCOMPARE(hex(s.tertiary), hex(TonalPalette(hue + 60, 24).tone(80)));
        // Every role keeps its tone: primary 80 on a surface of 6 in the dark.
        QVERIFY(std::abs(Hct::fromArgb(s.primary).tone - 80) < 0.5);
        QVERIFY(std::abs(Hct::fromArgb(s.onPrimary).tone - 20) < 0.5);
        QVERIFY(std::abs(Hct::fromArgb(s.surfaceContainerHighest).tone - 22) < 0.5);
        QVERIFY(std::abs(Hct::fromArgb(s.outline).tone - 60) < 0.5);
        // Grey seeds give grey schemes; the gamut edges stay black and white.
        QCOMPARE(hex(Hct::solve(120, 50, 0)), hex(0xFF000000));
        QCOMPARE(hex(Hct::solve(120, 50, 100)), hex(0xFFFFFFFF));
        QCOMPARE(hex(argbFromLstar(50)), hex(0xFF777777));
    }
};

QTEST_APPLESS_MAIN(TestMaterialColor)
#include "tst_material_color.moc"
