/*
 * Computes the motion of animated lyrics: a fixed spline gives a target for each moment, a damped
 * spring chases it frame by frame, and the trace is kept. SpicyMotion::sample ties these together;
 * it simulates a whole trace the first time a combination of curve, duration, frequency and
 * damping is asked for, and afterwards only interpolates in it. The result therefore does not
 * depend on the order or rate of calls.
 */
#include "core/lyrics_view/lyrics_motion.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <numbers>
#include <tuple>

namespace sorvane {

// Knots must rise strictly, because their distances are divisors, and each needs a value. m_second
// is sized from m_x since knots has been moved from by then, which relies on m_x being declared
// first. With fewer than three knots the second derivatives stay 0 and at() draws a straight line
// or a constant.
SpicySpline::SpicySpline(std::vector<double> knots, std::vector<double> values)
    : m_x(std::move(knots)), m_y(std::move(values)), m_second(m_x.size(), 0.0) {
    const size_t n = m_x.size();
    if (n < 3) return;
    std::vector<double> u(n, 0.0);
    // Until the backward pass, m_second holds elimination factors and u the reduced right-hand
    // side. Knots 0, 0.6, 1 with values 0.35, 1, 1 give sig 0.6, p 2, factor -0.2 and u -3.25, so
    // the middle second derivative ends as -3.25.
    for (size_t i = 1; i + 1 < n; ++i) {
        const double sig = (m_x[i] - m_x[i - 1]) / (m_x[i + 1] - m_x[i - 1]);
        const double p = sig * m_second[i - 1] + 2;
        m_second[i] = (sig - 1) / p;
        u[i] = (6 * ((m_y[i + 1] - m_y[i]) / (m_x[i + 1] - m_x[i]) - (m_y[i] - m_y[i - 1]) / (m_x[i] - m_x[i - 1]))
                    / (m_x[i + 1] - m_x[i - 1])
                - sig * u[i - 1])
               / p;
    }
    m_second[n - 1] = 0;
    for (size_t k = n - 1; k-- > 0;) m_second[k] = m_second[k] * m_second[k + 1] + u[k];
}

double SpicySpline::at(double x) const {
    const size_t n = m_x.size();
    if (n == 0) return 0;
    if (n == 1) return m_y[0];
    // Outside the knots the end values hold; sample() relies on this once its steps run past the
    // duration.
    x = std::clamp(x, m_x.front(), m_x.back());
    size_t k = 0;
    while (k < n - 2 && x > m_x[k + 1]) ++k;
    const double h = m_x[k + 1] - m_x[k];
    const double a = (m_x[k + 1] - x) / h;
    const double b = (x - m_x[k]) / h;
    return a * m_y[k] + b * m_y[k + 1] + ((a * a * a - a) * m_second[k] + (b * b * b - b) * m_second[k + 1]) * h * h / 6;
}

double SpicySpring::step(double dt) {
    const double w = 2 * std::numbers::pi * frequency;
    const double z = damping;
    // The old offset and velocity are copied first, because the velocity formulas below need them
    // after position has been overwritten.
    const double x = position - target;
    const double v = velocity;
    if (z == 1) {
        const double e = std::exp(-w * dt);
        position = (e + dt * e * w) * x + dt * e * v + target;
        velocity = v * (e - dt * e * w) - x * dt * e * w * w;
    } else if (z > 1) {
        const double s = std::sqrt(z * z - 1);
        const double r1 = -w * (z + s);
        const double r2 = -w * (z - s);
        const double c2 = (v - x * r1) / (2 * w * s);
        const double c1 = x - c2;
        position = c1 * std::exp(r1 * dt) + c2 * std::exp(r2 * dt) + target;
        velocity = c1 * r1 * std::exp(r1 * dt) + c2 * r2 * std::exp(r2 * dt);
    } else {
        const double e = std::exp(-z * w * dt);
        const double s = std::sqrt(1 - z * z);
        const double c = std::cos(w * s * dt);
        const double sn = std::sin(w * s * dt);
        // When damping nears 1 or frequency nears 0, a sine and its divisor vanish together; below
        // the threshold their limits are used, which avoids 0 / 0.
        const double a = s > 0.00001 ? sn / s : w * dt;
        const double b = s * w > 0.00001 ? sn / (s * w) : dt;
        position = ((c + z * a) * x + b * v) * e + target;
        velocity = (v * (c - z * a) - x * a * w) * e;
    }
    return position;
}

namespace {

using TraceKey = std::tuple<int, double, double, double>;

// Both members hold the same keys, so traces must be added, dropped and cleared in both together.
struct Memo {
    std::map<TraceKey, std::vector<double>> traces;
    std::deque<TraceKey> order;  // insertion order, oldest first
};

Memo& memo() {
    static Memo m;
    return m;
}

}  // namespace

const SpicySpline& SpicyMotion::spline(Curve curve) {
    static const SpicySpline y({0, 0.9, 1}, {0.01, -1.0 / 60, 0});
    static const SpicySpline letterY({0, 0.9, 1}, {0.01, -1.0 / 56, 0});
    static const SpicySpline dotY({0, 0.9, 1}, {0, -0.12, 0});
    static const SpicySpline scale({0, 0.7, 1}, {0.95, 1.0505, 1});
    static const SpicySpline letterScale({0, 0.7, 1}, {0.95, 1.175, 1});
    static const SpicySpline dotScale({0, 0.7, 1}, {0.75, 1.05, 1});
    static const SpicySpline dotOpacity({0, 0.6, 1}, {0.35, 1, 1});
    switch (curve) {
    case Y: return y;
    case LetterY: return letterY;
    case DotY: return dotY;
    case Scale: return scale;
    case LetterScale: return letterScale;
    case DotScale: return dotScale;
    case DotOpacity: return dotOpacity;
    }
    return y;
}

double SpicyMotion::sample(Curve curve, double progress, double durationS, double frequency, double damping) {
    const SpicySpline& s = spline(curve);
    // The negated comparisons also catch NaN, before it can reach the key or an index.
    if (!(progress > 0) || !(durationS > 0)) return s.at(0);
    // Clamped before the key is built, so 30 s and 45 s share one trace and no trace exceeds 1980
    // steps.
    const double d = std::clamp(durationS, 1.0 / 60, 30.0);
    const TraceKey key{curve, d, frequency, damping};
    Memo& m = memo();
    auto it = m.traces.find(key);
    if (it == m.traces.end()) {
        // Makes room before inserting, so at most kMaxTraces are held. The oldest insertion goes
        // first; being read again does not renew a trace.
        if (m.order.size() > kMaxTraces - 1) {
            m.traces.erase(m.order.front());
            m.order.pop_front();
        }
        const double x0 = s.at(0);
        SpicySpring spring{x0, 0, x0, frequency, damping};
        // The extra 180 steps are 3 seconds in which the spring settles after the curve has ended;
        // 0.5 s gives 210 steps.
        const int steps = static_cast<int>(std::ceil(d * 60 + 180));
        std::vector<double> samples;
        samples.reserve(steps + 1);
        samples.push_back(x0);
        for (int i = 1; i <= steps; ++i) {
            spring.target = s.at(i / 60.0 / d);
            samples.push_back(spring.step(1.0 / 60));
        }
        it = m.traces.emplace(key, std::move(samples)).first;
        m.order.push_back(key);
    }
    const std::vector<double>& samples = it->second;
    // Progress 0.25 of 0.5 s gives f = 7.5, halfway between samples 7 and 8. Progress above 1
    // reads the settling tail, and beyond that the last sample holds.
    const double f = std::clamp(progress * d * 60, 0.0, double(samples.size() - 1));
    const size_t lo = static_cast<size_t>(std::floor(f));
    const size_t hi = static_cast<size_t>(std::ceil(f));
    return samples[lo] + (samples[hi] - samples[lo]) * (f - double(lo));
}

int SpicyMotion::traceCount() { return int(memo().traces.size()); }

bool SpicyMotion::hasTrace(Curve curve, double durationS, double frequency, double damping) {
    // Must clamp the duration as sample() does, or the key would not match.
    return memo().traces.count(TraceKey{curve, std::clamp(durationS, 1.0 / 60, 30.0), frequency, damping}) > 0;
}

void SpicyMotion::clearTraces() {
    memo().traces.clear();
    memo().order.clear();
}

}  // namespace sorvane
