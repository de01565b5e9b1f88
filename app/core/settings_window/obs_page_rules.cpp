#include "obs_page_rules.h"

#include <algorithm>
#include <cmath>

namespace sorvane::settings {

namespace {
QString pick(bool english, const char* en, const char* ru) { return QString::fromUtf8(english ? en : ru); }
QString icon(const char* name) { return QStringLiteral("qrc:/sorvane/icons/settings/") + QLatin1String(name) + QStringLiteral(".svg"); }
}  // namespace

QList<ObsOption> obsStyleOptions(bool english) {
    return {
        {QStringLiteral("glass"), QStringLiteral("Glassmorphism"), icon("sparkles")},
        {QStringLiteral("compact"), pick(english, "Compact", "Компактный"), icon("rectangle")},
        {QStringLiteral("neon"), pick(english, "Cyber Neon", "Киберпанк Неон"), icon("bolt")},
        {QStringLiteral("vinyl"), pick(english, "Retro Vinyl", "Ретро Винил"), icon("circle_fill")},
    };
}

QList<ObsOption> obsAutoHideOptions(bool english) {
    QList<ObsOption> out{{QStringLiteral("0"), pick(english, "Off", "Выкл"), {}}};
    for (int s : {5, 10, 15, 30, 60})
        out.append({QString::number(s), QString::number(s) + pick(english, " sec", " сек"), {}});
    return out;
}

QList<ObsOption> obsBackgroundOptions(bool english) {
    return {
        {QStringLiteral("rgba(14, 14, 18, 0.85)"), pick(english, "Dark Onyx", "Темный оникс"), QStringLiteral("#0E0E12")},
        {QStringLiteral("rgba(13, 17, 23, 0.88)"), pick(english, "Deep Indigo", "Глубокий индиго"), QStringLiteral("#0D1117")},
        {QStringLiteral("rgba(5, 5, 6, 0.95)"), pick(english, "Pitch Black", "Черный"), QStringLiteral("#050506")},
        {QStringLiteral("accent"), pick(english, "Theme Accent", "Цвет темы"), QStringLiteral("accent")},
        {QStringLiteral("rgba(0, 0, 0, 0)"), pick(english, "Transparent", "Прозрачный"), QStringLiteral("transparent")},
    };
}

QString obsPercent(double value) { return QString::number(std::lround(value * 100)) + QLatin1Char('%'); }

ObsPreviewLook obsPreviewLook(const ObsPreviewInput& in, const QColor& primary) {
    ObsPreviewLook look;
    const bool compact = in.style == QLatin1String("compact");
    const bool vinyl = in.style == QLatin1String("vinyl");
    const double opacity = std::clamp(in.opacity, 0.0, 1.0);
    // The CSS text is not parsed: only the accent and the transparent choice keep their own colour.
    if (in.bgColor == QLatin1String("accent")) {
        look.background = primary;
        look.background.setAlphaF(float(opacity));
    } else if (in.bgColor.startsWith(QLatin1String("rgba(0, 0, 0, 0)"))) {
        look.background = QColor(0, 0, 0, 0);
    } else {
        look.background = QColor(0x0E, 0x0E, 0x12);
        look.background.setAlphaF(float(opacity));
    }
    const double card = !in.playing && in.pausedOpacityEnabled ? in.pausedOpacity * in.opacity : in.opacity;
    look.cardOpacity = std::clamp(card, 0.0, 1.0);
    look.scale = std::clamp(in.scale, 0.7, 1.3);
    look.cornerRadius = vinyl ? 24.0 : in.borderRadius;
    look.blur = in.blurAmount * 0.4;
    look.maxWidth = compact ? 360 : 440;
    look.padX = compact ? 10 : 14;
    look.padY = compact ? 8 : 12;
    look.coverSize = compact ? 44 : vinyl ? 56 : 54;
    look.coverRound = vinyl;
    look.coverRadius = compact ? 8 : 12;
    look.neon = in.style == QLatin1String("neon");
    look.topRow = in.showBadge || in.showEqualizer;
    look.titleSize = compact ? 12.5 : 13.5;
    look.artistSize = compact ? 10.5 : 11.5;
    return look;
}

QString obsSampleTitle() { return QStringLiteral("Blinding Lights"); }
QString obsSampleArtist() { return QStringLiteral("The Weeknd"); }

}  // namespace sorvane::settings
