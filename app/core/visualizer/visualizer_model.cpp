/*
 * Moves a row of bar levels towards goal values with a damped spring, lets a peak cap trail each
 * bar, and decides when the animation has to run. Each tick turns position, rate and volume into a
 * beat phase and a progress, asks target() for every bar's goal, then updates level and cap. The
 * goal comes from spectrum bands when the tick finds them present, otherwise from a formula over
 * the phase and the waveform. The five lists share one index per bar, so setBarCount() resizes
 * them together.
 */
#include "visualizer_model.h"

#include <algorithm>
#include <cmath>

namespace sorvane::visualizer {

namespace {
constexpr double kTwoPi = 2.0 * M_PI;
double clampTo(double v, double lo, double hi) { return std::clamp(v, lo, hi); }
}  // namespace

Mode modeForStyle(const QString& style) {
    if (style == QLatin1String("wave")) return Mode::wave;
    if (style == QLatin1String("mirror")) return Mode::mirror;
    if (style == QLatin1String("radial")) return Mode::radial;
    if (style == QLatin1String("none")) return Mode::none;
    return Mode::bars;
}

VisualizerModel::VisualizerModel(int barCount) { setBarCount(barCount); }

void VisualizerModel::setBarCount(int count) {
    count = std::max(0, count);
    // An unchanged count returns early, so a repeated call does not throw the running animation
    // back to idle.
    if (int(m_levels.size()) == count && !m_levels.empty()) return;
    m_levels.assign(count, kIdle);
    m_peaks.assign(count, kIdle);
    m_velocities.assign(count, 0.0);
    m_peakVelocities.assign(count, 0.0);
    m_peakHold.assign(count, 0.0);
}

bool VisualizerModel::settled() const {
    for (size_t i = 0; i < m_levels.size(); ++i) {
        // The velocity counts as well, because a bar may pass through the idle level at speed; the
        // cap counts because it can still be falling after its bar has come to rest.
        if (std::abs(m_levels[i] - kIdle) >= 0.0005 || std::abs(m_velocities[i]) >= 0.001 ||
            std::abs(m_peaks[i] - kIdle) >= 0.0005)
            return false;
    }
    return true;
}

double VisualizerModel::lyricBoost(const QList<LyricWord>& words, qint64 t0) {
    for (const LyricWord& w : words) {
        // The first match wins, so where the grace overlaps the next word the earlier one still
        // sets the boost.
        if (w.startMs <= t0 && t0 <= w.endMs + 100) return w.emphasis ? 0.4 : 0.22;
    }
    return 0;
}

double VisualizerModel::pulseScale(const std::vector<double>& levels, bool pulse, bool playing) {
    if (!pulse || !playing) return 1.0;
    double m = 0;
    if (levels.size() >= 2) m = (levels[0] + levels[1]) / 2;
    else if (levels.size() == 1) m = levels[0];
    // Levels can reach 1.15, so the mean is cut at 1: levels 0.5 and 0.7 give 1.096, and the scale
    // never passes 1.16.
    return 1.0 + 0.16 * clampTo(m, 0, 1);
}

double VisualizerModel::target(int i, int n, const TickInputs& in, double phase, double progress, bool spectrum) {
    const double u = clampTo(in.volume / 100.0, 0, 1);
    if (!in.playing || u <= 0.001) return kIdle;
    if (spectrum) return clampTo(in.spectrumBand(i, n) * 0.98 + 0.04, 0.04, 1.08);

    // Cutting at 0 before pow() matters: a negative base with a fractional exponent gives NaN. The
    // phase grows by 2π per beat, so g peaks once a beat, l twice and o four times.
    const double g = std::pow(std::max(0.0, std::sin(phase)), 4);
    const double l = std::pow(std::max(0.0, std::cos(2 * phase)), 3.5);
    const double o = std::pow(std::max(0.0, std::sin(4 * phase)), 2.5);
    const double w = double(i) / n;
    // The lyric bump is centred at 42 % of the row and falls to 1/e of its height at w = 0.24 and
    // w = 0.60.
    const double bell = (w - 0.42) / 0.18;
    const double bump = in.lyricBoost * std::exp(-bell * bell);
    double e;
    if (!in.waveform.isEmpty()) {
        const int count = int(in.waveform.size());
        // Progress 1 would index one past the end: with 200 samples, 0.5 reads sample 100 and 1.0
        // is held at 199.
        const int at = std::clamp(int(std::trunc(count * progress)), 0, count - 1);
        const double k = in.waveform[at];
        const double h = clampTo(1 - 1.8 * w, 0, 1);
        const double lo = std::pow(w, 1.4);
        // The left bars follow g, the middle ones l and the right ones o; h has faded to 0 from
        // about w = 0.56 on.
        e = 1.25 * h * (0.85 * g + 0.15) * k + 0.95 * std::sin(M_PI * w) * (0.7 * l + 0.2) * (0.85 * k + 0.15) +
            0.75 * lo * (0.6 * o + 0.15) * (0.7 * k + 0.2) + 0.06 * k * std::sin(1.5 * phase + 0.6 * i) + bump;
        e = clampTo(e, 0.04, 1.15);
    } else {
        const double f = clampTo(1 - 2 * w, 0, 1);
        const double hi = std::pow(w, 1.3);
        e = clampTo(0.85 * f * g + 0.6 * std::sin(M_PI * w) * l + 0.45 * hi * o + bump + 0.06, 0.04, 1.0);
    }
    // Only the part above idle scales with the volume: e = 0.54 at half volume gives 0.5 × 0.65 +
    // 0.04 = 0.365.
    return clampTo((e - 0.04) * (0.7 * u + 0.3) + 0.04, 0.04, 1.15);
}

bool VisualizerModel::tick(double elapsed, const TickInputs& in) {
    if (m_lastTick == 0) {
        m_lastTick = elapsed;
        return false;
    }
    const double dt = std::min(elapsed - m_lastTick, kMaxStep);
    m_lastTick = elapsed;

    const double bpm = in.rate * 120 > 0 ? in.rate * 120 : 120;
    // While playing, the phase is computed from the position, so a seek lands on the matching
    // beat: 250 ms at rate 1 gives π.
    if (in.playing) m_phase = (double(in.positionMs) / 1000.0) * (bpm / 60.0) * kTwoPi;
    else m_phase += 0.5 * dt;
    const double progress =
        in.durationMs < 1 ? 0.0 : clampTo(double(in.positionMs) / double(in.durationMs), 0, 1);

    const double u = clampTo(in.volume / 100.0, 0, 1);
    bool spectrum = false;
    if (in.playing && u > 0.001 && !in.spectrumUnavailable && in.spectrumPresent) {
        if (in.pollSpectrum) in.pollSpectrum();
        spectrum = in.spectrumPresent() && bool(in.spectrumBand);
    }
    m_usedSpectrum = spectrum;

    const int n = barCount();
    for (int i = 0; i < n; ++i) {
        const double v = target(i, n, in, m_phase, progress, spectrum);
        double& level = m_levels[i];
        double& vel = m_velocities[i];
        // The velocity is updated first and the level then moves by the new value. From 0.04
        // towards 0.54 with dt = 0.016 the velocity becomes 4.32 and the level about 0.109.
        vel += ((v - level) * 540 - vel * 13.5) * dt;
        level = clampTo(level + vel * dt, kFloor, kCeiling);

        double& peak = m_peaks[i];
        double& peakVel = m_peakVelocities[i];
        double& hold = m_peakHold[i];
        // The cap rides up with the bar, rests for 0.08 s once the bar drops below it, then falls
        // ever faster until it meets the bar again.
        if (level >= peak) {
            peak = level;
            peakVel = 0;
            hold = 0.08;
        } else if (hold > 0) {
            hold -= dt;
        } else {
            peakVel += 6.5 * dt;
            peak -= peakVel * dt;
            if (peak < level) {
                peak = level;
                peakVel = 0;
            }
        }
        peak = clampTo(peak, kFloor, kCeiling);
    }
    return true;
}

bool shouldRun(bool animationsPaused, bool playing, bool settled) {
    return !animationsPaused && (playing || !settled);
}

bool stopsAtTick(bool animationsPaused, bool drawsNothing, bool playing, bool settled) {
    // After playback ends the ticker keeps going until the bars have sunk to idle, unless it is
    // paused or draws nothing.
    return animationsPaused || drawsNothing || (!playing && settled);
}

}  // namespace sorvane::visualizer
