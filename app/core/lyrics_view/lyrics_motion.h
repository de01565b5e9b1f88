#pragma once

#include <QList>
#include <QString>

#include <vector>

namespace sorvane {

// Natural cubic spline through fixed knots; the second derivatives are solved once.
class SpicySpline {
public:
    SpicySpline(std::vector<double> knots, std::vector<double> values);
    double at(double x) const;
    const std::vector<double>& second() const { return m_second; }

private:
    std::vector<double> m_x;
    std::vector<double> m_y;
    std::vector<double> m_second;
};

// A damped spring advanced by the exact solution of its equation, so any step size is stable.
struct SpicySpring {
    double position = 0;
    double velocity = 0;
    double target = 0;
    double frequency = 1;  // Hz
    double damping = 1;    // ratio
    double step(double dt);
};

// The curves the word-timed line follows, traced through a spring at 60 Hz and remembered.
class SpicyMotion {
public:
    enum Curve { Y, LetterY, DotY, Scale, LetterScale, DotScale, DotOpacity };
    static constexpr int kMaxTraces = 64;

    static const SpicySpline& spline(Curve curve);
    static double sample(Curve curve, double progress, double durationS, double frequency, double damping);
    // The memo: number of traces, whether one is held, and emptying (tests).
    static int traceCount();
    static bool hasTrace(Curve curve, double durationS, double frequency, double damping);
    static void clearTraces();
};

// The drawn token scale from a curve sample: a softened, bounded version of it.
inline double drawnTokenScale(double sample) {
    const double s = (sample - 1) * 0.45 + 1;
    return s < 0.95 ? 0.95 : (s > 1.1 ? 1.1 : s);
}

}  // namespace sorvane
