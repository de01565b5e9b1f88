#pragma once

#include <QColor>
#include <QList>
#include <QString>

namespace sorvane::settings {

// One option of the overlay page: what is stored, its label and its icon or swatch.
struct ObsOption {
    QString value;
    QString label;
    QString icon;
};

QList<ObsOption> obsStyleOptions(bool english);
// The auto-hide delays in seconds, each with its chip label.
QList<ObsOption> obsAutoHideOptions(bool english);
// The five backgrounds; the swatch is a colour name ("accent" stands for the theme's primary).
QList<ObsOption> obsBackgroundOptions(bool english);
// Value × 100 to the nearest whole number, then "%".
QString obsPercent(double value);

// The overlay card as the page's preview draws it from the overlay settings and the player.
struct ObsPreviewLook {
    QColor background;
    double cardOpacity = 1.0;
    double scale = 1.0;
    double cornerRadius = 18.0;
    double blur = 0.0;
    double maxWidth = 440;
    double padX = 14;
    double padY = 12;
    double coverSize = 54;
    bool coverRound = false;
    double coverRadius = 12;
    bool neon = false;
    bool topRow = false;
    double titleSize = 13.5;
    double artistSize = 11.5;
};

struct ObsPreviewInput {
    QString style;
    double scale = 1.0;
    double opacity = 0.9;
    QString bgColor;
    bool pausedOpacityEnabled = true;
    double pausedOpacity = 0.7;
    bool showEqualizer = true;
    bool showBadge = true;
    double borderRadius = 18;
    double blurAmount = 18;
    bool playing = false;
};

ObsPreviewLook obsPreviewLook(const ObsPreviewInput& in, const QColor& primary);
// The title and artist the preview shows without a track.
QString obsSampleTitle();
QString obsSampleArtist();

}  // namespace sorvane::settings
