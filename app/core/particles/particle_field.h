#pragma once

#include <QString>

#include <functional>
#include <vector>

namespace sorvane::particles {

struct Particle {
    double x = 0, y = 0;
    double speed = 1;     // 0.6 .. 1.4
    double size = 1.2;    // radius of snow and stars, 1.2 .. 4.0
    double phase = 0;     // radians: wobble and twinkle
    double opacity = 0.3;
    double rotation = 0;  // picture particles
    double spin = 0;      // radians per second
    double vx = 0, vy = 0;  // burst motion, pixels per second
};

struct Splash {
    double x = 0, y = 0;
    double age = 0;  // removed at 1
};

enum class Effect { none, rain, snow, stars, matrix, custom, unknown };
Effect effectFromId(const QString& id);
enum class Motion { fall, floating, rise, orbit, burst, spinOnly };
Motion motionFromId(const QString& id);

// A uniform draw in [0, 1). Injected so that tests replay a sequence.
using RandomSource = std::function<double()>;
RandomSource defaultRandom();

// The particle count for a layer: the density is the count of a 1280 x 720 window, scaled by area.
int particleCount(int density, double width, double height);

// The particles of one overlay and their motion. Times are seconds of the frame clock.
class ParticleField {
public:
    // A frame after a stall advances by this much at most: a window dragged, suspended or frozen
    // for seconds must not have rain wrap and bursts respawn all at once.
    static constexpr double kMaxStep = 0.05;
    static constexpr int kMaxSplashes = 40;

    explicit ParticleField(RandomSource random = defaultRandom());

    // The layout: size, effect and count. A size without area changes nothing.
    void layout(double width, double height, Effect effect, int count);
    void setMotion(Motion motion) { m_motion = motion; }

    // The ticker (re)started: the next tick only records its time.
    void restartClock() { m_lastTick = -1; }
    // One frame at `elapsed` seconds. A frozen frame records the time and moves nothing, so nothing
    // is made up on resume. True when the particles moved (a repaint is due).
    bool tick(double elapsed, double speedSetting, bool frozen);
    // Advances every particle and splash by s speed-scaled seconds.
    void advance(double s);

    // The ticker should run: a layout with an effect other than none was made.
    bool started() const { return m_started; }
    Effect effect() const { return m_effect; }
    Motion motion() const { return m_motion; }
    double width() const { return m_width; }
    double height() const { return m_height; }
    const std::vector<Particle>& particles() const { return m_particles; }
    std::vector<Particle>& particles() { return m_particles; }
    const std::vector<Splash>& splashes() const { return m_splashes; }

private:
    Particle create();
    void setBurstVelocity(Particle& p, double speedBase, double speedRange);
    double rand() { return m_random(); }

    RandomSource m_random;
    std::vector<Particle> m_particles;
    std::vector<Splash> m_splashes;
    double m_width = 0, m_height = 0;
    Effect m_effect = Effect::none;
    Motion m_motion = Motion::fall;
    double m_lastTick = -1;
    bool m_started = false;
};

}  // namespace sorvane::particles
