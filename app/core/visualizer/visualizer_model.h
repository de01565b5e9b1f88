#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <vector>

namespace sorvane::visualizer {

enum class Mode { bars, wave, mirror, radial, none };

// "wave", "mirror", "radial" and "none" name their modes; any other text draws bars.
Mode modeForStyle(const QString& style);

// One timed word of the current lyric line, as far as the beat model reads it.
struct LyricWord {
    qint64 startMs = 0;
    qint64 endMs = 0;
    bool emphasis = false;
};

// What one tick reads of the player, the lyrics and the spectrum.
struct TickInputs {
    bool playing = false;
    qint64 positionMs = 0;
    qint64 durationMs = 0;
    double volume = 100;  // 0..100
    double rate = 1;
    QList<double> waveform;  // the track's envelope, empty when it has none
    double lyricBoost = 0;   // lyricBoost() of the current line
    // Asks the spectrum source for fresh values (it throttles itself); called once in a tick that may
    // use the spectrum.
    std::function<void()> pollSpectrum;
    // Whether values are present, and band i of n of them. Absent: no spectrum source.
    std::function<bool()> spectrumPresent;
    std::function<double(int, int)> spectrumBand;
    bool spectrumUnavailable = false;
};

// The levels of the bars and their peak caps, moved by a damped spring towards targets taken from
// the measured spectrum when there is one and from a beat model of the playback position otherwise.
// Time is the caller's: tick() takes the clock's elapsed time since the ticker started, so a test
// steps it by hand and the view passes its frame clock.
class VisualizerModel {
public:
    static constexpr double kIdle = 0.04;
    static constexpr double kFloor = 0.03;
    static constexpr double kCeiling = 1.15;
    static constexpr double kMaxStep = 0.05;

    explicit VisualizerModel(int barCount = 32);

    int barCount() const { return int(m_levels.size()); }
    // A different count starts every list afresh at the idle level.
    void setBarCount(int count);

    // Forget the previous tick (the ticker was stopped or restarted): the next tick only records.
    void resetClock() { m_lastTick = 0; }
    // One frame. Answers false when it only recorded the time.
    bool tick(double elapsedSeconds, const TickInputs& inputs);

    bool settled() const;
    const std::vector<double>& levels() const { return m_levels; }
    const std::vector<double>& velocities() const { return m_velocities; }
    const std::vector<double>& peaks() const { return m_peaks; }
    double phase() const { return m_phase; }
    // Whether the last advanced tick read the spectrum (false: the beat model).
    bool usedSpectrum() const { return m_usedSpectrum; }

    // The target of bar i of n for the given beat phase and playback progress.
    static double target(int i, int n, const TickInputs& inputs, double phase, double progress, bool spectrum);
    // 0.4 for an emphasised word being sung at t0 (end + 100 ms of grace), 0.22 for another, else 0.
    static double lyricBoost(const QList<LyricWord>& words, qint64 t0);
    // The picture's pulse: 1 + 0.16 × the mean of the first two levels, clamped.
    static double pulseScale(const std::vector<double>& levels, bool pulse, bool playing);

private:
    std::vector<double> m_levels, m_velocities, m_peaks, m_peakVelocities, m_peakHold;
    double m_lastTick = 0;
    double m_phase = 0;
    bool m_usedSpectrum = false;
};

// Whether the ticker should run at a build: not while paused or unfocused under pause-on-blur; else
// while playing or not yet settled.
bool shouldRun(bool animationsPaused, bool playing, bool settled);
// Whether a running ticker stops at a tick: paused, nothing to draw, or idle and settled.
bool stopsAtTick(bool animationsPaused, bool drawsNothing, bool playing, bool settled);

}  // namespace sorvane::visualizer
