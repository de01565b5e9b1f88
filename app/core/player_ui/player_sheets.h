#pragma once

#include "core/models/soundcloud_comment.h"

#include <QList>
#include <QPointF>
#include <QString>

namespace sorvane::player_sheets {

// ---- where the sheets sit (logical pixels of the window)

// The equalizer popover: its distances to the window's right and bottom edges and its size limits.
struct EqualizerPlacement {
    double right = 0;
    double bottom = 0;
    double maxWidth = 0;
    double maxHeight = 0;
};
EqualizerPlacement equalizerPlacement(double windowWidth, double windowHeight);

// The speed and sleep-timer popover: fixed distances, only its width is limited.
inline constexpr double kSpeedRight = 84;
inline constexpr double kSpeedBottom = 176;
inline constexpr double kSpeedMaxWidth = 360;

// The comments open beside the page from this width on, from the bottom below it.
inline constexpr double kCommentsSideSheetMinWidth = 700;
inline constexpr double kCommentsSideSheetWidth = 420;
bool commentsAsSideSheet(double windowWidth);
// The bottom sheets' share of the window height.
inline constexpr double kQueueHeightShare = 0.76;
inline constexpr double kCommentsHeightShare = 0.82;

// The download queue popover: top right under the title bar on wide windows, bottom centre otherwise.
struct DownloadQueuePlacement {
    bool topRight = true;
    double top = 44;     // when topRight
    double right = 16;   // when topRight
    double bottom = 16;  // when at the bottom centre
    double maxWidth = 0;
    double maxHeight = 0;
};
DownloadQueuePlacement downloadQueuePlacement(double windowWidth, double windowHeight);

// ---- queue sheet

// "1 track", "3 tracks"; Russian "N треков" for every number.
QString queueCountText(int count, bool english);
// Where a dragged row lands: the drop index kept inside the queue; -1 when the drop changes nothing.
int queueDropTarget(int from, int to, int size);

// ---- speed and sleep-timer sheet

inline constexpr int kMinBpm = 60;
inline constexpr int kMaxBpm = 240;
inline constexpr int kMinSleepMinutes = 5;
inline constexpr int kMaxSleepMinutes = 180;
inline constexpr int kSleepMinutesStep = 5;

// 120 × rate, to the nearest whole number, halves away from zero.
int bpmFor(double rate);
// "1.00x"
QString rateText(double rate);
struct SpeedPreset {
    QString name;
    QString caption;
    double rate;
};
const QList<SpeedPreset>& speedPresets();
// A preset is lit while the rate lies less than 0.03 from it.
bool presetHighlighted(double rate, double presetRate);
// The step one tempo button makes from `bpm`, or none when it would leave 60..240.
bool bpmStepAllowed(int bpm, int direction);
bool minutesStepAllowed(int minutes, int direction);
// "mm:ss", each at least two digits; 0 for no known time.
QString sleepRemainingText(qint64 remainingMs);

// ---- equalizer sheet

// The gain to whole decibels, halves away from zero, "+" above zero: 4.5 → "+5", -1.5 → "-2".
QString gainLabel(double gain);
// The gain reads in the accent colour when it lies more than 0.1 dB from zero.
bool gainStandsOut(double gain);
// Level 0..1 as a whole percentage, the fraction dropped: 0.35 → "35%".
QString percentLabel(double level);
// The name a preset chip shows.
QString localizePresetName(const QString& name, bool english);

// ---- comments sheet

// By track position (no timestamp last) or newest first (no date last); stable for ties.
QList<SoundCloudComment> sortComments(QList<SoundCloudComment> comments, bool byTimestamp);
// The avatar letter: the name's first character in upper case, "?" for an empty name.
QString avatarLetter(const QString& name);

// ---- download queue sheet

// "Downloading 2 tracks" / "Загружается 2 треков"; the saved-for-offline line when none run.
QString downloadSubtitle(int activeCount, bool english);
// "Total downloaded: 3 tracks (1.5 MB)" / "Всего скачано: 3 треков (1.5 МБ)".
QString downloadFooter(int storedCount, qint64 totalBytes, bool english);
// 0.947 → "94%".
QString downloadPercent(double progress);

// ---- download flight

inline constexpr int kFlightDurationMs = 1300;
// Where the flight ends when no download-queue button is on screen.
QPointF flightFallbackEnd(double windowWidth);
// The point of the curved path at eased progress t (clamped to 0..1).
QPointF flightPoint(QPointF start, QPointF end, double t);
double flightScale(double t);
double flightOpacity(double t);
// The take-off burst and the trail at eased progress t.
struct FlightBurst {
    bool visible = false;
    double progress = 0;  // p: 0..1 over the first 45 %
    double outerRadius = 0;
    double outerOpacity = 0;
    double outerBorderWidth = 0;
    double innerRadius = 0;
    double innerOpacity = 0;
};
FlightBurst flightBurst(double t);
bool flightTrailVisible(double t);
// The ease-in-out cubic curve the flight follows.
double easeInOutCubic(double t);

}  // namespace sorvane::player_sheets
