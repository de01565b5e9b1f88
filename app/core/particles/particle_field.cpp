/*
 * Keeps a set of particles for one overlay and moves them frame by frame. layout() takes the size,
 * effect and count, tick() turns frame times into a bounded step, and advance() applies that step
 * to particles and splashes. A particle that leaves its effect's bounds is put back at an edge or
 * a random spot, so the number of particles changes only in layout(). Until a layout sets an
 * effect and a size, tick() moves nothing.
 */
#include "particle_field.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

namespace sorvane::particles {

namespace {
constexpr double kTwoPi = 2 * M_PI;
}

// An id outside the list gives unknown, not none: layout() still fills the field for it, but
// advance() leaves those particles in place.
Effect effectFromId(const QString& id) {
    if (id == QLatin1String("none")) return Effect::none;
    if (id == QLatin1String("rain")) return Effect::rain;
    if (id == QLatin1String("snow")) return Effect::snow;
    if (id == QLatin1String("stars")) return Effect::stars;
    if (id == QLatin1String("matrix")) return Effect::matrix;
    if (id == QLatin1String("custom")) return Effect::custom;
    return Effect::unknown;
}

Motion motionFromId(const QString& id) {
    if (id == QLatin1String("fall")) return Motion::fall;
    if (id == QLatin1String("float")) return Motion::floating;
    if (id == QLatin1String("rise")) return Motion::rise;
    if (id == QLatin1String("orbit")) return Motion::orbit;
    if (id == QLatin1String("burst")) return Motion::burst;
    return Motion::spinOnly;
}

RandomSource defaultRandom() {
    // The engine is shared, so copies of the returned function continue one sequence instead of
    // each repeating it.
    auto engine = std::make_shared<std::mt19937_64>(std::random_device{}());
    return [engine] { return std::uniform_real_distribution<double>(0.0, 1.0)(*engine); };
}

// The area factor stays within 0.35 to 3 and the result within 1 to 1200. A density of 100 at 1920
// x 1080 gives 2073600 / 921600 = 2.25, so 225 particles; a density of 0 still gives 1.
int particleCount(int density, double width, double height) {
    const double factor = std::clamp(width * height / 921600.0, 0.35, 3.0);
    return int(std::clamp(std::lround(density * factor), 1L, 1200L));
}

ParticleField::ParticleField(RandomSource random) : m_random(random ? std::move(random) : defaultRandom()) {}

void ParticleField::setBurstVelocity(Particle& p, double speedBase, double speedRange) {
    const double direction = kTwoPi * rand();
    const double burstSpeed = speedBase + speedRange * rand();
    p.vx = std::cos(direction) * burstSpeed;
    p.vy = std::sin(direction) * burstSpeed;
}

// Takes ten draws in a fixed order, the last two in setBurstVelocity(), so reordering these lines
// changes what a replayed sequence produces. The position needs m_width and m_height, which
// layout() sets before it calls this.
Particle ParticleField::create() {
    Particle p;
    p.x = rand() * m_width;
    p.y = rand() * m_height;
    p.speed = 0.6 + 0.8 * rand();
    p.size = 1.2 + 2.8 * rand();
    p.phase = kTwoPi * rand();
    p.opacity = 0.3 + 0.6 * rand();
    p.rotation = kTwoPi * rand();
    p.spin = (rand() - 0.5) * 2.5;
    setBurstVelocity(p, 50, 120);
    return p;
}

void ParticleField::layout(double width, double height, Effect effect, int count) {
    // Written as negated comparisons so that NaN is turned away too.
    if (!(width > 0) || !(height > 0)) return;
    // Particles keep their relative place on a resize: going from 800 to 1600 wide moves x = 200
    // to 400. The first layout skips this, since the old size is still zero and would be a
    // divisor.
    if (m_width > 0 && m_height > 0 && (width != m_width || height != m_height)) {
        const double sx = width / m_width, sy = height / m_height;
        for (Particle& p : m_particles) {
            p.x *= sx;
            p.y *= sy;
        }
        for (Splash& s : m_splashes) {
            s.x *= sx;
            s.y *= sy;
        }
    }
    m_width = width;
    m_height = height;
    m_effect = effect;
    if (effect == Effect::none) {
        m_particles.clear();
        m_splashes.clear();
        m_started = false;
        return;
    }
    if (!m_started) {
        m_started = true;
        // Forgets the last frame time, so the time spent without an effect doesn't count as a
        // step.
        m_lastTick = -1;
    }
    while (int(m_particles.size()) < count) m_particles.push_back(create());
    // Drops the newest particles and leaves the rest untouched. A negative count is raised to 0
    // before it becomes an unsigned size.
    if (int(m_particles.size()) > count) m_particles.resize(std::max(count, 0));
}

bool ParticleField::tick(double elapsed, double speedSetting, bool frozen) {
    if (m_lastTick < 0) {
        m_lastTick = elapsed;
        return false;
    }
    // A clock that went backwards gives a step of 0, and a jump from 10.0 to 10.3 seconds gives
    // 0.05.
    const double dt = std::clamp(elapsed - m_lastTick, 0.0, kMaxStep);
    m_lastTick = elapsed;
    if (frozen || m_effect == Effect::none || m_particles.empty() || m_width <= 10) return false;
    advance(dt * speedSetting);
    return true;
}

void ParticleField::advance(double s) {
    const double W = m_width, H = m_height;
    for (Particle& p : m_particles) {
        p.phase += 2 * s;
        switch (m_effect) {
        case Effect::rain:
            p.x += 120 * s * p.speed;
            p.y += 820 * s * p.speed;
            if (p.y >= H - 10) {
                // About one landing drop in four leaves a splash. With the list full, no number is
                // drawn.
                if (int(m_splashes.size()) < kMaxSplashes && rand() < 0.25) m_splashes.push_back({p.x, H - 4, 0});
                p.y = -30;
                // Drops drift right as they fall, so they may start up to 50 pixels left of the
                // window to reach its left side too.
                p.x = rand() * (W + 100) - 50;
            }
            break;
        case Effect::snow:
            p.x += std::sin(0.7 * p.phase) * 12 * s;
            p.y += (55 * p.speed + 15) * s;
            if (p.y >= H + 15) {
                p.y = -15;
                p.x = rand() * W;
            }
            break;
        case Effect::stars:
            p.x += std::cos(0.5 * p.phase) * 14 * s;
            p.y -= 20 * s * p.speed;
            if (p.y <= -10) {
                p.y = H + 10;
                p.x = rand() * W;
            }
            break;
        case Effect::matrix:
            p.y += 380 * s * p.speed;
            if (p.y >= H + 30) {
                p.y = -40;
                // Columns are 20 pixels apart: a width of 1280 gives k from 0 to 64, so x runs
                // from 0 to 1280.
                const int columns = int(std::ceil(W / 20));
                // A draw of 1.0 exactly would land one past the last column.
                const int k = std::min(int(rand() * (columns + 1)), columns);
                p.x = 20.0 * k;
            }
            break;
        case Effect::custom:
            p.rotation += p.spin * s;
            switch (m_motion) {
            case Motion::fall:
                p.y += 90 * s * p.speed;
                p.x += std::sin(p.phase) * 28 * s;
                if (p.y >= H + 40) {
                    p.y = -40;
                    p.x = rand() * W;
                }
                break;
            case Motion::floating:
                p.x += std::cos(p.phase) * 35 * s * p.speed;
                p.y += std::sin(0.7 * p.phase) * 30 * s * p.speed;
                // A particle moved to one side lands exactly on the limit, which the opposite
                // strict check doesn't match, so it isn't sent straight back.
                if (p.x < -40) p.x = W + 40;
                if (p.x > W + 40) p.x = -40;
                if (p.y < -40) p.y = H + 40;
                if (p.y > H + 40) p.y = -40;
                break;
            case Motion::rise:
                p.y -= 95 * s * p.speed;
                p.x += std::sin(p.phase) * 25 * s;
                if (p.y <= -40) {
                    p.y = H + 40;
                    p.x = rand() * W;
                }
                break;
            case Motion::orbit: {
                const double cx = W / 2, cy = H / 2, m = std::max(W / 2, H / 2);
                double angle = std::atan2(p.y - cy, p.x - cx);
                double radius = std::hypot(p.x - cx, p.y - cy) + std::sin(p.phase) * 15 * s;
                // At 1280 x 720 m is 640: a radius under 30 or over 960 is redrawn between 60 and
                // 640, and the angle is kept.
                if (radius < 30 || radius > 1.5 * m) radius = 60 + rand() * (m - 60);
                angle += 0.8 * s * p.speed;
                p.x = cx + radius * std::cos(angle);
                p.y = cy + radius * std::sin(angle);
                break;
            }
            case Motion::burst:
                p.x += p.vx * s;
                p.y += p.vy * s;
                p.opacity -= 0.25 * s;
                // Fading also ends a burst: from an opacity of 0.9 it takes (0.9 - 0.05) / 0.25 =
                // 3.4 scaled seconds.
                if (p.opacity <= 0.05 || p.x < -50 || p.x > W + 50 || p.y < -50 || p.y > H + 50) {
                    p.x = rand() * W;
                    p.y = rand() * H;
                    p.opacity = 0.4 + 0.6 * rand();
                    setBurstVelocity(p, 40, 120);
                }
                break;
            case Motion::spinOnly:
                break;
            }
            break;
        case Effect::none:
        case Effect::unknown:
            break;
        }
    }
    // Runs backwards so that an erase doesn't shift entries still to be visited. Splashes age
    // under every effect, so those left by rain still vanish after a switch, within about 0.29
    // scaled seconds.
    for (int i = int(m_splashes.size()) - 1; i >= 0; --i) {
        m_splashes[size_t(i)].age += 3.5 * s;
        if (m_splashes[size_t(i)].age >= 1) m_splashes.erase(m_splashes.begin() + i);
    }
}

}  // namespace sorvane::particles
