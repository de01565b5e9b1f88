/*
 * Computes what the player's sheets and the download flight show: placements from the window size,
 * labels from numbers, step limits, comment order and animation values. The functions keep no
 * changing state, so each result depends on the arguments alone and calls can come in any order.
 * The flight functions take a progress t and describe a single moment, so one frame combines their
 * results for that moment.
 */
#include "core/player_ui/player_sheets.h"

#include <QtMath>

#include <algorithm>
#include <cmath>
#include <limits>

namespace sorvane::player_sheets {

// A 500 by 500 window gives right 16, bottom 88, maxWidth 468 and maxHeight 500 - 88 - 24 = 388.
// At 1000 by 800 both sizes reach their upper limits, 520 and 560.
EqualizerPlacement equalizerPlacement(double windowWidth, double windowHeight) {
    EqualizerPlacement p;
    p.right = windowWidth >= 700 ? 84 : 16;
    p.bottom = windowHeight >= 760 ? 124 : 88;
    p.maxWidth = std::clamp(windowWidth - 32, 320.0, 520.0);
    // Depends on p.bottom, so the bottom distance has to be chosen first.
    p.maxHeight = std::clamp(windowHeight - p.bottom - 24, 320.0, 560.0);
    return p;
}

bool commentsAsSideSheet(double windowWidth) { return windowWidth >= kCommentsSideSheetMinWidth; }

// A 900 by 700 window gives the top right place, width 520 (868 capped) and height 600. At 700 by
// 500 it is the bottom centre, and the height is raised from 400 to 440.
DownloadQueuePlacement downloadQueuePlacement(double windowWidth, double windowHeight) {
    DownloadQueuePlacement p;
    p.topRight = windowWidth >= 800;
    p.maxWidth = std::clamp(windowWidth - 32, 380.0, 520.0);
    p.maxHeight = std::clamp(windowHeight - 100, 440.0, 680.0);
    return p;
}

QString queueCountText(int count, bool english) {
    if (english) return QString::number(count) + (count == 1 ? QStringLiteral(" track") : QStringLiteral(" tracks"));
    return QString::number(count) + QStringLiteral(" треков");
}

int queueDropTarget(int from, int to, int size) {
    // Past this check size is at least 1, which keeps the clamp's bounds in order.
    if (size <= 0 || from < 0 || from >= size) return -1;
    // In a queue of 5, dragging row 2 to index 9 lands on 4; dragging row 4 there gives its own
    // place, so -1.
    const int target = std::clamp(to, 0, size - 1);
    return target == from ? -1 : target;
}

int bpmFor(double rate) { return static_cast<int>(std::round(120.0 * rate)); }

QString rateText(double rate) { return QString::number(rate, 'f', 2) + QLatin1Char('x'); }

// The list is built on the first call and lives on, so the reference stays valid. The captions are
// fixed text that repeats the rate and its bpmFor value (0.85 × 120 = 102); change them together
// with the rate.
const QList<SpeedPreset>& speedPresets() {
    static const QList<SpeedPreset> presets{
        {QStringLiteral("Slowed"), QStringLiteral("0.85x / 102"), 0.85},
        {QStringLiteral("Обычная"), QStringLiteral("1.0x / 120"), 1.0},
        {QStringLiteral("Nightcore"), QStringLiteral("1.15x / 138"), 1.15},
        {QStringLiteral("Ускоренно"), QStringLiteral("1.25x / 150"), 1.25},
    };
    return presets;
}

// The presets lie at least 0.1 apart, so this narrow window never lights two at once.
bool presetHighlighted(double rate, double presetRate) { return std::abs(rate - presetRate) < 0.03; }

// Compares the present value with the limit: at 240 a step up is refused, at 239 allowed. A
// direction of 0 counts as up.
bool bpmStepAllowed(int bpm, int direction) { return direction < 0 ? bpm > kMinBpm : bpm < kMaxBpm; }

bool minutesStepAllowed(int minutes, int direction) {
    return direction < 0 ? minutes > kMinSleepMinutes : minutes < kMaxSleepMinutes;
}

// Part seconds are dropped and negative times count as 0. There is no hours field: 754999 ms gives
// "12:34", and 90 minutes gives "90:00".
QString sleepRemainingText(qint64 remainingMs) {
    const qint64 seconds = std::max<qint64>(0, remainingMs) / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString gainLabel(double gain) {
    // Rounding to an integer first also avoids a "-0": a gain of -0.4 reads "0".
    const long rounded = std::lround(gain);  // halves away from zero
    return rounded > 0 ? QStringLiteral("+") + QString::number(rounded) : QString::number(rounded);
}

bool gainStandsOut(double gain) { return std::abs(gain) > 0.1; }

QString percentLabel(double level) {
    // 0.35 × 100 is 34.999…: a hair of slack keeps each slider step on its own multiple of 5.
    return QString::number(static_cast<int>(std::floor(level * 100 + 1e-9))) + QLatin1Char('%');
}

// The incoming name is the lookup key. The keys are Russian except "Bass Boost", the only one that
// Russian has to translate. A name not in the table comes back unchanged.
QString localizePresetName(const QString& name, bool english) {
    if (!english) return name == QLatin1String("Bass Boost") ? QStringLiteral("Усиление баса") : name;
    static const QList<QPair<QString, QString>> names{
        {QStringLiteral("Плоский"), QStringLiteral("Flat")},
        {QStringLiteral("Bass Boost"), QStringLiteral("Bass Boost")},
        {QStringLiteral("Электроника"), QStringLiteral("Electronic")},
        {QStringLiteral("Рок"), QStringLiteral("Rock")},
        {QStringLiteral("Вокал"), QStringLiteral("Vocal")},
        {QStringLiteral("Поп"), QStringLiteral("Pop")},
        {QStringLiteral("Джаз"), QStringLiteral("Jazz")},
        {QStringLiteral("Высокие частоты"), QStringLiteral("Treble Boost")},
    };
    for (const auto& [ru, en] : names)
        if (ru == name) return en;
    return name;
}

QList<SoundCloudComment> sortComments(QList<SoundCloudComment> comments, bool byTimestamp) {
    if (byTimestamp) {
        std::stable_sort(comments.begin(), comments.end(), [](const SoundCloudComment& a, const SoundCloudComment& b) {
            // Stands in for a missing timestamp, so such comments sink to the end of the ascending
            // order.
            const qint64 ta = a.timestamp.value_or(std::numeric_limits<qint64>::max());
            const qint64 tb = b.timestamp.value_or(std::numeric_limits<qint64>::max());
            return ta < tb;
        });
    } else {
        // Stands in for a missing date; as the order is descending, undated comments follow those
        // dated after 1970.
        const QDateTime epoch = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
        std::stable_sort(comments.begin(), comments.end(), [&epoch](const SoundCloudComment& a, const SoundCloudComment& b) {
            const QDateTime da = a.createdAt.isValid() ? a.createdAt : epoch;
            const QDateTime db = b.createdAt.isValid() ? b.createdAt : epoch;
            return da > db;
        });
    }
    return comments;
}

QString avatarLetter(const QString& name) { return name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper(); }

QString downloadSubtitle(int activeCount, bool english) {
    if (activeCount <= 0)
        return english ? QStringLiteral("All tracks saved for offline") : QStringLiteral("Все треки сохранены для оффлайна");
    if (english)
        return QStringLiteral("Downloading ") + QString::number(activeCount) +
               (activeCount == 1 ? QStringLiteral(" track") : QStringLiteral(" tracks"));
    return QStringLiteral("Загружается ") + QString::number(activeCount) +
           (activeCount == 1 ? QStringLiteral(" трек") : QStringLiteral(" треков"));
}

QString downloadFooter(int storedCount, qint64 totalBytes, bool english) {
    // Counts 1048576 bytes to the megabyte: 1572864 bytes reads "1.5".
    const QString size = QString::number(static_cast<double>(std::max<qint64>(0, totalBytes)) / 1048576.0, 'f', 1);
    if (english)
        return QStringLiteral("Total downloaded: ") + QString::number(storedCount) + QStringLiteral(" tracks (") + size +
               QStringLiteral(" MB)");
    return QStringLiteral("Всего скачано: ") + QString::number(storedCount) + QStringLiteral(" треков (") + size +
           QStringLiteral(" МБ)");
}

QString downloadPercent(double progress) {
    // The small slack offsets binary rounding: 0.29 × 100 comes out just under 29 and would
    // otherwise read 28%.
    return QString::number(static_cast<int>(std::floor(std::clamp(progress, 0.0, 1.0) * 100 + 1e-9))) + QLatin1Char('%');
}

QPointF flightFallbackEnd(double windowWidth) { return {windowWidth - 120, 20}; }

// A cubic Bézier curve that begins exactly at start and finishes exactly at end. From (100, 600)
// to (900, 20) the control points are (220, 480) and (700, 50), and t = 0.5 gives (470, 276.25).
QPointF flightPoint(QPointF start, QPointF end, double t) {
    t = std::clamp(t, 0.0, 1.0);
    const double dx = end.x() - start.x();
    const QPointF p1(start.x() + 0.15 * dx, start.y() - 120);
    // The absolute value keeps this point left of the end, or level with it when dx is 0, so the
    // flight arrives from below and never from the right, even when it travels left.
    const QPointF p2(end.x() - 0.25 * std::abs(dx), end.y() + 30);
    const double u = 1 - t;
    return u * u * u * start + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * end;
}

// Grows from 0.7 to 1.15 over the first fifth, holds, then shrinks to 0.25 over the last fifth.
// The pieces meet without a jump. t is not clamped here, so it should lie in 0..1.
double flightScale(double t) {
    if (t < 0.2) return 0.7 + 0.45 * (t / 0.2);
    if (t < 0.8) return 1.15;
    return 1.15 - 0.9 * (t - 0.8) / 0.2;
}

double flightOpacity(double t) {
    if (t <= 0.92) return 1;
    // Fades over the last 8 %: t = 0.96 gives 0.5.
    return std::clamp((1 - t) / 0.08, 0.0, 1.0);
}

// Two rings widen and fade while t runs to 0.45. At t = 0.225, p is 0.5: the outer ring has radius
// 67.5, opacity 0.5 and border 1, the inner one radius 37.5 and opacity 0.6.
FlightBurst flightBurst(double t) {
    FlightBurst b;
    b.progress = std::clamp(t / 0.45, 0.0, 1.0);
    // The inner ring only fades to 0.2, so this flag is what takes it off the screen.
    b.visible = b.progress < 1;
    const double p = b.progress;
    const double q = 1 - p;
    b.outerRadius = 25 + 85 * p;
    b.outerOpacity = std::clamp(q, 0.0, 1.0);
    b.outerBorderWidth = 2 * q;
    b.innerRadius = 15 + 45 * p;
    b.innerOpacity = std::clamp(1 - 0.8 * p, 0.0, 1.0);
    return b;
}

bool flightTrailVisible(double t) { return t > 0.08 && t < 0.95; }

double easeInOutCubic(double t) {
    t = std::clamp(t, 0.0, 1.0);
    // Both halves give 0.5 at the middle, so the curve has no jump; t = 0.25 gives 0.0625 and t =
    // 0.75 gives 0.9375.
    return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2;
}

}  // namespace sorvane::player_sheets
