// The theme factory, the theme extension and the shell's decoration rules against their numbers.
#include "core/theme/app_theme.h"
#include "core/theme/shell_metrics.h"

#include <QtTest>

using namespace sorvane;
using sorvane::shell::Span;

namespace {
// Takes 0xAARRGGBB. fromRgba() keeps the top byte as alpha, where the QColor(QRgb) constructor
// would ignore it and make 0x80202024 opaque.
QColor argb(quint32 v) { return QColor::fromRgba(v); }

// A grey whose luminance is as close to `target` as 8-bit channels allow, on the given side.
QColor greyWithLuminance(double target, bool above) {
    // Walks up from black to the first grey that passes the target. For the upper side that grey
    // is the answer; for the lower side it is the one before, which lies strictly under the
    // target. Callers ask for 0.5 and 0.2, which black does not reach, so v - 1 never drops below
    // 0.
    for (int v = 0; v <= 255; ++v) {
        const QColor c(v, v, v);
        if (above ? relativeLuminance(c) > target : relativeLuminance(c) >= target)
            return above ? c : QColor(v - 1, v - 1, v - 1);
    }
    return Qt::white;
}
}  // namespace

// QtTest runs the private slots as tests. A slot whose name ends in _data runs first and fills a
// table, and its partner then runs once per row. Column names and types have to match the QFETCH
// lines, or the test aborts.
class TestAppTheme : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this after each test function. The font families are static state that
    // monoStyleFamilies changes, and an "Inter" left behind would break the checks for "Adwaita
    // Sans" in a test that ran later.
    void cleanup() { AppTheme::resetFontFamilies(); }

    // The colours are written out instead of being read from ColorScheme::defaultPalette(), so a
    // change to the palette shows up here, while the tests further down that compare with the
    // palette would follow it.
    void defaultPaletteWithoutScheme() {
        const ThemeData t = AppTheme::createTheme();
        QCOMPARE(t.primaryColor, argb(0xFF2ED970));
        QCOMPARE(t.scaffoldBackground, argb(0xFF080809));
        QCOMPARE(t.card.color, argb(0xFF141418));
        QCOMPARE(t.dialog.color, argb(0xFF1A1A20));
        QCOMPARE(t.canvasColor, argb(0xFF0E0E11));
        QVERIFY(t.dark);
        QVERIFY(!t.splashEffect);
        QCOMPARE(t.fontFamily, QStringLiteral("Adwaita Sans"));
        QCOMPARE(t.bodyTextColor, argb(0xFFEDEDF2));
        // Outline variant is 0x1FFFFFFF; "at 12 %" replaces its alpha.
        QCOMPARE(t.card.border, withAlpha(Qt::white, 0.12));
        QCOMPARE(t.card.cornerRadius, 14.0);
        QCOMPARE(t.dialog.cornerRadius, 16.0);
        QCOMPARE(t.navigationRail.indicator, withAlpha(argb(0xFF2ED970), 0.14));
    }

    void noButtonColourUsesPrimary() {
        const ThemeData t = AppTheme::createTheme();
        QCOMPARE(t.filledButton.background, argb(0xFF2ED970));
        QCOMPARE(t.elevatedButton.background, argb(0xFF2ED970));
        // createTheme() fills in the accent when no button colour is given.
        // SorvaneTheme::fromScheme() leaves the field empty in that case, as fromSchemeAndLerp
        // checks.
        QVERIFY(t.extension.buttonColor.has_value());
        QCOMPARE(*t.extension.buttonColor, t.extension.accent);
        QCOMPARE(t.extension.effectiveButtonColor(), argb(0xFF2ED970));
        QCOMPARE(t.extension.controlRadius, 10.0);
        QCOMPARE(t.extension.cardRadius, 14.0);
    }

    void contrastAtTheLuminanceThreshold_data() {
        QTest::addColumn<double>("luminance");
        QTest::addColumn<QColor>("expected");
        // The limit itself belongs to white; black text starts above 0.5.
        QTest::newRow("0.5 gives white") << 0.5 << QColor(Qt::white);
        QTest::newRow("0.51 gives black") << 0.51 << QColor(Qt::black);
        QTest::newRow("dark gives white") << 0.05 << QColor(Qt::white);
    }
    void contrastAtTheLuminanceThreshold() {
        QFETCH(double, luminance);
        QFETCH(QColor, expected);
        QCOMPARE(AppTheme::contrastColorForLuminance(luminance), expected);
    }

    void contrastOfRealButtonColours() {
        // Sends the same limit through createTheme(), with the nearest grey on each side of it.
        // The two luminance checks below confirm the samples first, so a bad sample is not
        // mistaken for a wrong foreground.
        const QColor justBelow = greyWithLuminance(0.5, false);
        const QColor justAbove = greyWithLuminance(0.5, true);
        QVERIFY(relativeLuminance(justBelow) <= 0.5);
        QVERIFY(relativeLuminance(justAbove) > 0.5);
        QCOMPARE(AppTheme::createTheme(justBelow).filledButton.foreground, QColor(Qt::white));
        QCOMPARE(AppTheme::createTheme(justAbove).filledButton.foreground, QColor(Qt::black));
        QCOMPARE(AppTheme::createTheme(QColor(Qt::white)).floatingActionButton.foreground, QColor(Qt::black));
    }

    // Outlined and text buttons draw the button colour straight on the dark surface, so a colour
    // under a luminance of 0.25 gives way to the scheme's onSurface and outline there. A filled
    // button keeps the dark colour, as it is the background.
    void darkButtonColourFallsBackForOutlinedAndText() {
        const QColor dark = greyWithLuminance(0.2, false);
        QVERIFY(relativeLuminance(dark) < 0.25);
        const ThemeData t = AppTheme::createTheme(dark);
        const ColorScheme s = ColorScheme::defaultPalette();
        QCOMPARE(t.outlinedButton.foreground, s.onSurface);
        QCOMPARE(t.outlinedButton.border, withAlpha(s.outline, 0.35));
        QCOMPARE(t.textButton.foreground, s.onSurface);
        QCOMPARE(t.filledButton.background, dark);
        // A readable button colour is used as it is.
        const QColor bright(0x33, 0x99, 0xff);
        // By the sRGB formula this blue has a luminance of about 0.31: 0.007 from red, 0.228 from
        // green and 0.072 from blue.
        QVERIFY(relativeLuminance(bright) >= 0.25);
        const ThemeData b = AppTheme::createTheme(bright);
        QCOMPARE(b.outlinedButton.foreground, bright);
        QCOMPARE(b.outlinedButton.border, withAlpha(bright, 0.35));
    }

    void schemeWithoutSurfaceContainers() {
        ColorScheme s = ColorScheme::defaultPalette();
        // This grey differs from the default card, dialog and canvas colours, so a role that still
        // read the default palette would fail below.
        s.surface = argb(0xFF101010);
        // These roles are optional. Without them the containers fall back to surface, and
        // onSurfaceVariant falls back to onSurface.
        s.surfaceContainer.reset();
        s.surfaceContainerLow.reset();
        s.surfaceContainerHigh.reset();
        s.onSurfaceVariant.reset();
        const ThemeData t = AppTheme::createTheme(std::nullopt, s);
        for (const QColor& c : {t.card.color, t.chip.background, t.input.fillColor, t.dialog.color,
                                t.popupMenu.color, t.snackBar.color, t.canvasColor, t.navigationBar.background})
            QCOMPARE(c, argb(0xFF101010));
        QCOMPARE(t.extension.surfaceContainer, argb(0xFF101010));
        QCOMPARE(t.extension.onSurfaceVariant, s.onSurface);
        QCOMPARE(t.segmentedButton.foreground, s.onSurface);
    }

    void fromSchemeAndLerp() {
        const ColorScheme a = ColorScheme::defaultPalette();
        ColorScheme b = a;
        b.primary = argb(0xFF0000FF);
        b.surface = argb(0xFF202020);
        const SorvaneTheme x = SorvaneTheme::fromScheme(a);
        // A red button colour beside a blue primary keeps the two apart, so the check at t = 1
        // would catch a lerp that took the primary instead.
        SorvaneTheme y = SorvaneTheme::fromScheme(b, argb(0xFFFF0000));
        y.controlRadius = 14;
        QVERIFY(!x.buttonColor.has_value());
        QCOMPARE(x.effectiveButtonColor(), a.primary);

        const SorvaneTheme at0 = x.lerp(&y, 0);
        QCOMPARE(at0.surface, x.surface);
        QCOMPARE(at0.accent, x.accent);
        // x has no button colour of its own, so the blend starts from its effective one, the
        // accent.
        QCOMPARE(*at0.buttonColor, x.accent);  // always has a button colour
        const SorvaneTheme at1 = x.lerp(&y, 1);
        QCOMPARE(at1.surface, y.surface);
        QCOMPARE(at1.accent, y.accent);
        QCOMPARE(*at1.buttonColor, argb(0xFFFF0000));
        // 10 + (14 - 10) * 0.5 = 12, where 10 is the radius that noButtonColourUsesPrimary
        // expects.
        QCOMPARE(x.lerp(&y, 0.5).controlRadius, 12.0);
        // With no other theme there is nothing to blend towards, and t has no effect.
        QCOMPARE(x.lerp(nullptr, 0.5), x);
    }

    void monoStyleFamilies() {
        const TextStyle plain = AppTheme::monoStyle(Qt::white, 12);
        // By default the mono style is the sans family plus the OpenType feature tnum, which gives
        // all digits one width so that changing numbers stay aligned.
        QCOMPARE(plain.fontFamily, QStringLiteral("Adwaita Sans"));
        QCOMPARE(plain.fontFeatures, QStringList{QStringLiteral("tnum")});
        QCOMPARE(plain.fontSize, 12.0);
        QCOMPARE(AppTheme::monoStyle(Qt::white, 12, 700).fontWeight, 700);
        // A custom font for headings only: neither family is the custom one.
        AppTheme::setFontFamilies({[] { return QStringLiteral("Inter"); }, [] { return QStringLiteral("Inter"); }});
        QCOMPARE(AppTheme::monoStyle(Qt::white, 12).fontFamily, QStringLiteral("Inter"));
        QCOMPARE(AppTheme::createTheme().fontFamily, QStringLiteral("Inter"));
        // A mono-scoped custom font changes the mono style only.
        AppTheme::setFontFamilies({[] { return QStringLiteral("Inter"); }, [] { return QStringLiteral("JetBrains Mono"); }});
        // The first function supplies the sans family and the second the mono one; swapping them
        // would fail this check and the next.
        QCOMPARE(AppTheme::monoStyle(Qt::white, 12).fontFamily, QStringLiteral("JetBrains Mono"));
        QCOMPARE(AppTheme::fontSans(), QStringLiteral("Inter"));
    }

    // ---- sliding tab indicator

    void indicatorAtStatedTimes_data() {
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("right");
        // From (0, 60) to (100, 80): the right edge leads, the left trails from 20 %.
        const double fromL = 0, fromR = 60, toL = 100, toR = 180;
        // The expected edges are rebuilt from the timing rule, but with the shell's own
        // easeOutCubic, so the rows test when each edge moves and not the shape of the curve.
        auto lead = [](double t) { return shell::easeOutCubic(std::clamp(t / 0.75, 0.0, 1.0)); };
        auto trail = [](double t) { return shell::easeOutCubic(std::clamp((t - 0.2) / 0.8, 0.0, 1.0)); };
        // 0.2 and 0.75 are the points where the left edge starts and the right edge arrives. At
        // 0.5 the curve is fed 0.5 / 0.75 = 0.667 for the right edge and 0.3 / 0.8 = 0.375 for the
        // left, so the indicator is stretched on the way.
        for (double t : {0.0, 0.1, 0.2, 0.5, 0.75, 0.9}) {
            QTest::addRow("t=%.2f", t) << t << fromL + (toL - fromL) * trail(t) << fromR + (toR - fromR) * lead(t);
        }
    }
    void indicatorAtStatedTimes() {
        QFETCH(double, t);
        QFETCH(double, left);
        QFETCH(double, right);
        // A Span is a left edge and a width, so {100, 80} ends at 180, the toR of the table.
        const Span s = shell::slidingIndicatorAt({0, 60}, {100, 80}, t);
        QCOMPARE(s.left, left);
        QCOMPARE(s.right(), right);
    }

    void indicatorEdgeCases() {
        // Before 20 % the trailing edge has not moved; at 75 % the leading edge has arrived.
        QCOMPARE(shell::slidingIndicatorAt({0, 60}, {100, 80}, 0.2).left, 0.0);
        QCOMPARE(shell::slidingIndicatorAt({0, 60}, {100, 80}, 0.75).right(), 180.0);
        QCOMPARE(shell::slidingIndicatorAt({0, 60}, {100, 80}, 1.0), (Span{100, 80}));
        // Towards the left the left edge leads.
        const Span left = shell::slidingIndicatorAt({200, 60}, {0, 40}, 0.5);
        // An even move would have the left edge at 100 by now; as the leading edge it has to be
        // nearer to 0.
        QVERIFY(left.left < 200 * 0.5);
        QCOMPARE(shell::slidingIndicatorAt({200, 60}, {0, 40}, 0.75).left, 0.0);
        // The right edge trails here and still stands at its start, 200 + 60 = 260.
        QCOMPARE(shell::slidingIndicatorAt({200, 60}, {0, 40}, 0.2).right(), 260.0);
        // Never narrower than 12 while moving, even between tabs narrower than that.
        for (double t = 0; t < 1.0; t += 0.05) {
            // The loop includes t = 0, so the minimum width already applies to the first frame, in
            // both directions.
            QVERIFY(shell::slidingIndicatorAt({200, 8}, {0, 8}, t).width >= 12.0);
            QVERIFY(shell::slidingIndicatorAt({0, 8}, {200, 8}, t).width >= 12.0);
        }
        // At rest it has the tab's exact width.
        QCOMPARE(shell::slidingIndicatorAt({200, 8}, {0, 8}, 1.0).width, 8.0);
    }

    // ---- page stack

    void pageTransforms() {
        using shell::PageRole;
        // The last argument says whether a page change is running. At a progress of 0.25 the
        // incoming page is a quarter opaque, 0.75 * 14 = 10.5 from its place and scaled to 0.988 +
        // 0.003 = 0.991.
        auto cur = shell::pageTransform(PageRole::Current, 0.25, true);
        QCOMPARE(cur.opacity, 0.25);
        QCOMPARE(cur.offsetY, 0.75 * 14);
        QCOMPARE(cur.scale, 0.988 + 0.012 * 0.25);
        QVERIFY(cur.visible);
        // The outgoing page complements it: the opacities 0.75 and 0.25 add up to 1, the offset
        // has the opposite sign, and the scale drops to 1 - 0.002 = 0.998.
        auto prev = shell::pageTransform(PageRole::Previous, 0.25, true);
        QCOMPARE(prev.opacity, 0.75);
        QCOMPARE(prev.offsetY, -1.5);
        QCOMPARE(prev.scale, 1 - 0.008 * 0.25);
        QVERIFY(prev.visible);
        // With no change running the progress is ignored: the same 0.25 now leaves the current
        // page at rest, and the previous page is hidden.
        auto rest = shell::pageTransform(PageRole::Current, 0.25, false);
        QCOMPARE(rest.opacity, 1.0);
        QCOMPARE(rest.offsetY, 0.0);
        QCOMPARE(rest.scale, 1.0);
        QVERIFY(!shell::pageTransform(PageRole::Previous, 0.5, false).visible);
        // A page that takes no part stays hidden even while a change is running.
        auto other = shell::pageTransform(PageRole::Other, 0.5, true);
        QCOMPARE(other.opacity, 0.0);
        QVERIFY(!other.visible);
    }

    // ---- glass panel

    void glassPanelFill_data() {
        QTest::addColumn<bool>("solid");
        QTest::addColumn<bool>("glassEnabled");
        QTest::addColumn<double>("glassOpacity");
        QTest::addColumn<double>("backgroundOpacity");
        QTest::addColumn<QColor>("glassColor");
        QTest::addColumn<bool>("blur");
        QTest::addColumn<double>("alpha");
        // The tint's own alpha of 0x80 does not scale the expected alpha; its colour channels are
        // what the blurred rows check.
        const QColor tint = argb(0x80202024);
        // In all rows the alpha is the smaller of glassOpacity and 0.93, times backgroundOpacity.
        // The cap comes from 0.62 * 1.5 = 0.93, since 1.0 / 0.62 = 1.61 exceeds 1.5. The last row
        // gives 0.5 * 0.8 = 0.4.
        QTest::newRow("solid backdrop is solid") << true << true << 0.62 << 1.0 << tint << false << 0.62;
        QTest::newRow("glass factor capped at 1.5") << false << true << 1.0 << 1.0 << tint << true << 0.93;
        QTest::newRow("glass opacity 0.31") << false << true << 0.31 << 1.0 << tint << true << 0.31;
        QTest::newRow("background opacity 0.5") << false << true << 0.62 << 0.5 << tint << true << 0.31;
        QTest::newRow("glass disabled with image") << false << false << 0.62 << 1.0 << tint << false << 0.62;
        QTest::newRow("transparent tint: dark fill, no blur") << false << true << 0.5 << 0.8 << QColor(Qt::transparent)
                                                              << false << 0.4;
    }
    void glassPanelFill() {
        QFETCH(bool, solid);
        QFETCH(bool, glassEnabled);
        QFETCH(double, glassOpacity);
        QFETCH(double, backgroundOpacity);
        QFETCH(QColor, glassColor);
        QFETCH(bool, blur);
        QFETCH(double, alpha);
        const auto fill = shell::glassPanelFill({solid, glassEnabled, glassOpacity, backgroundOpacity},
                                                argb(0xFF080809), glassColor);
        QCOMPARE(fill.blur, blur);
        // Leaves room for an alpha rounded to 8 bits, where 0.62 becomes 158 / 255 = 0.6196.
        QVERIFY2(qAbs(fill.fill.alphaF() - alpha) < 0.005, qPrintable(QString::number(fill.fill.alphaF())));
        // rgb() reports full alpha on both sides, so this compares the colour alone: the
        // background's without blur, the tint's with it.
        if (!blur) QCOMPARE(fill.fill.rgb(), argb(0xFF080809).rgb());
        else QCOMPARE(fill.fill.rgb(), glassColor.rgb());
    }

    // ---- developer badge

    void devHandles_data() {
        QTest::addColumn<QVariant>("username");
        QTest::addColumn<QVariant>("displayName");
        QTest::addColumn<bool>("dev");
        // The handles are lower case, so a match needs the name trimmed and its case ignored.
        // Either name is enough, as the next row shows.
        QTest::newRow("blanks and capitals") << QVariant(QStringLiteral("  Lumen ")) << QVariant() << true;
        QTest::newRow("display name matches") << QVariant(QStringLiteral("x")) << QVariant(QStringLiteral("NOVA")) << true;
        QTest::newRow("stranger") << QVariant(QStringLiteral("someone")) << QVariant(QStringLiteral("Someone")) << false;
        QTest::newRow("both missing") << QVariant() << QVariant() << false;
        QTest::newRow("empty strings") << QVariant(QString()) << QVariant(QStringLiteral("  ")) << false;
    }
    void devHandles() {
        QFETCH(QVariant, username);
        QFETCH(QVariant, displayName);
        QFETCH(bool, dev);
        // An invalid QVariant stands for a missing name and becomes nullopt, which keeps it apart
        // from a name that is present but empty.
        auto opt = [](const QVariant& v) { return v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt; };
        const QStringList handles{QStringLiteral("lumen"), QStringLiteral("nova")};
        QCOMPARE(shell::isDevHandle(opt(username), opt(displayName), handles), dev);
        // With an empty handle list nobody matches, including the names that match above.
        QVERIFY(!shell::isDevHandle(opt(username), opt(displayName), {}));
    }

    // ---- wheel over a horizontal row

    void wheelScroll_data() {
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("deltaY");
        QTest::addColumn<double>("deltaX");
        QTest::addColumn<QVariant>("target");
        // A delta moves the row by 0.7 of its size: 100 + 100 * 0.7 = 170, and for the swipe 100 +
        // 40 * 0.7 = 128. The clamped row would reach 480 + 70 = 550 and stops at 500.
        QTest::newRow("wheel down") << 100.0 << 100.0 << 0.0 << QVariant(170.0);
        QTest::newRow("wheel up") << 100.0 << -100.0 << 0.0 << QVariant(30.0);
        QTest::newRow("trackpad swipe uses horizontal delta") << 100.0 << 0.0 << 40.0 << QVariant(128.0);
        QTest::newRow("clamped to the end") << 480.0 << 100.0 << 0.0 << QVariant(500.0);
        // An invalid target means that no scroll is expected: the row is already at its end, or
        // the move is too small, as with 0.1 * 0.7 = 0.07 in the last row.
        QTest::newRow("at the right end: not taken") << 500.0 << 100.0 << 0.0 << QVariant();
        QTest::newRow("at the start: not taken") << 0.0 << -50.0 << 0.0 << QVariant();
        QTest::newRow("no delta") << 100.0 << 0.0 << 0.0 << QVariant();
        QTest::newRow("tiny move is not taken") << 100.0 << 0.1 << 0.0 << QVariant();
    }
    void wheelScroll() {
        QFETCH(double, offset);
        QFETCH(double, deltaY);
        QFETCH(double, deltaX);
        QFETCH(QVariant, target);
        const auto result = shell::wheelScrollTarget(offset, 0, 500, deltaY, deltaX);
        // Checks presence first. QCOMPARE leaves the function on a mismatch, so the value is
        // compared only when both sides have one.
        QCOMPARE(result.has_value(), target.isValid());
        if (result) QCOMPARE(*result, target.toDouble());
    }

    // ---- download-queue impact

    void impactAnimation() {
        QCOMPARE(shell::impactScale(0), 1.0);
        // The scale peaks at 0.35 and is back to 1 at the end.
        QCOMPARE(shell::impactScale(0.35), 1.45);
        QCOMPARE(shell::impactScale(1), 1.0);
        // Even a straight rise to the peak would give 1 + 0.45 * 0.2 / 0.35 = 1.257 here.
        QVERIFY(shell::impactScale(0.2) > 1.2);
        QVERIFY(!shell::impactRipple(0, 100).painted);
        QVERIFY(!shell::impactRipple(1, 100).painted);
        // The disc follows the ring: its radius is 110 * 0.7 = 77 and its opacity 0.45 * 0.25 =
        // 0.1125.
        const auto r = shell::impactRipple(0.5, 100);
        QVERIFY(r.painted);
        QCOMPARE(r.radius, 110.0);
        QCOMPARE(r.strokeWidth, 1.25);
        QCOMPARE(r.ringOpacity, 0.45);
        QCOMPARE(r.discRadius, 77.0);
        QCOMPARE(r.discOpacity, 0.1125);
    }
};

// Creates a QCoreApplication, so these tests need no display; one that opened a window would need
// QTEST_MAIN.
QTEST_GUILESS_MAIN(TestAppTheme)
#include "tst_app_theme.moc"
