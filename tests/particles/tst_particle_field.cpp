// The particle overlay's motion with a replayed random sequence: the count rule, the draws of a new
// particle, a few steps of each effect, wrapping, splashes, resizing and the step cap.
#include "core/particles/particle_field.h"

#include <QTest>

#include <cmath>
#include <deque>
#include <memory>

using namespace sorvane::particles;

namespace {

// Replays `values` in order, then 0.5 for ever; counts how many were drawn.
struct Sequence {
    std::shared_ptr<std::deque<double>> values = std::make_shared<std::deque<double>>();
    std::shared_ptr<int> drawn = std::make_shared<int>(0);
    RandomSource source() const {
        return [v = values, d = drawn] {
            ++*d;
            if (v->empty()) return 0.5;
            const double x = v->front();
            v->pop_front();
            return x;
        };
    }
    void push(std::initializer_list<double> xs) { values->insert(values->end(), xs); }
};

// One particle at a known place and speed, in a `w` x `h` layer.
ParticleField single(Effect effect, double w, double h, const Particle& p, Sequence seq = {}) {
    ParticleField field(seq.source());
    field.layout(w, h, effect, 1);
    field.particles()[0] = p;
    return field;
}
Particle at(double x, double y, double speed = 1.0) {
    Particle p;
    p.x = x;
    p.y = y;
    p.speed = speed;
    p.opacity = 0.8;
    return p;
}

}  // namespace

class TestParticleField : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void countRule_data() {
        QTest::addColumn<int>("density");
        QTest::addColumn<double>("w");
        QTest::addColumn<double>("h");
        QTest::addColumn<int>("count");
        QTest::newRow("the reference window") << 80 << 1280.0 << 720.0 << 80;
        QTest::newRow("small: raised to 0.35") << 80 << 640.0 << 360.0 << 28;
        QTest::newRow("4K: limited to 3") << 80 << 3840.0 << 2160.0 << 240;
        QTest::newRow("limited to 1200") << 500 << 3840.0 << 2160.0 << 1200;
        QTest::newRow("at least one") << 1 << 2.0 << 2.0 << 1;
    }
    void countRule() {
        QFETCH(int, density);
        QFETCH(double, w);
        QFETCH(double, h);
        QFETCH(int, count);
        QCOMPARE(particleCount(density, w, h), count);
    }

    void creationDrawsInOrder() {
        Sequence seq;
        seq.push({0.5, 0.25, 1.0, 0.0, 0.5, 1.0, 0.25, 0.0, 0.25, 1.0});
        ParticleField field(seq.source());
        field.layout(200, 100, Effect::snow, 1);
        QCOMPARE(*seq.drawn, 10);
        const Particle& p = field.particles()[0];
        QCOMPARE(p.x, 100.0);
        QCOMPARE(p.y, 25.0);
        QCOMPARE(p.speed, 1.4);
        QCOMPARE(p.size, 1.2);
        QCOMPARE(p.phase, M_PI);
        QCOMPARE(p.opacity, 0.9);
        QCOMPARE(p.rotation, M_PI / 2);
        QCOMPARE(p.spin, -1.25);
        // Direction a quarter turn, burst speed 170.
        QVERIFY(std::abs(p.vx) < 1e-9);
        QCOMPARE(p.vy, 170.0);
    }

    void layoutKeepsAndTrims() {
        ParticleField field;
        field.layout(0, 500, Effect::rain, 10);
        QVERIFY(field.particles().empty());
        QVERIFY(!field.started());
        field.layout(1000, 500, Effect::rain, 10);
        QCOMPARE(int(field.particles().size()), 10);
        const Particle third = field.particles()[2];
        field.layout(1000, 500, Effect::snow, 4);  // a new effect keeps the particles
        QCOMPARE(int(field.particles().size()), 4);
        QCOMPARE(field.particles()[2].x, third.x);
        field.layout(2000, 1000, Effect::snow, 4);  // a resize scales every position
        QCOMPARE(field.particles()[2].x, third.x * 2);
        QCOMPARE(field.particles()[2].y, third.y * 2);
        field.layout(2000, 1000, Effect::none, 4);
        QVERIFY(field.particles().empty());
        QVERIFY(!field.started());
    }

    void stepsOfEachEffect_data() {
        QTest::addColumn<int>("effect");
        QTest::addColumn<int>("motion");
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("dy");
        // Phase 0 at the start, s = 0.01: the phase becomes 0.02 before the move.
        const double s = 0.01, ph = 0.02;
        QTest::newRow("rain") << int(Effect::rain) << 0 << 120 * s << 820 * s;
        QTest::newRow("snow") << int(Effect::snow) << 0 << std::sin(0.7 * ph) * 12 * s << (55 + 15) * s;
        QTest::newRow("stars") << int(Effect::stars) << 0 << std::cos(0.5 * ph) * 14 * s << -20 * s;
        QTest::newRow("matrix") << int(Effect::matrix) << 0 << 0.0 << 380 * s;
        QTest::newRow("fall") << int(Effect::custom) << int(Motion::fall) << std::sin(ph) * 28 * s << 90 * s;
        QTest::newRow("float") << int(Effect::custom) << int(Motion::floating) << std::cos(ph) * 35 * s
                               << std::sin(0.7 * ph) * 30 * s;
        QTest::newRow("rise") << int(Effect::custom) << int(Motion::rise) << std::sin(ph) * 25 * s << -95 * s;
        QTest::newRow("unknown motion turns only") << int(Effect::custom) << int(Motion::spinOnly) << 0.0 << 0.0;
    }
    void stepsOfEachEffect() {
        QFETCH(int, effect);
        QFETCH(int, motion);
        QFETCH(double, dx);
        QFETCH(double, dy);
        Particle p = at(300, 200);
        p.spin = 1.0;
        ParticleField field = single(Effect(effect), 800, 600, p);
        field.setMotion(Motion(motion));
        for (int i = 0; i < 3; ++i) {
            const Particle before = field.particles()[0];
            field.advance(0.01);
            const Particle& after = field.particles()[0];
            if (i == 0) {
                QVERIFY2(std::abs(after.x - before.x - dx) < 1e-9, qPrintable(QString::number(after.x - before.x)));
                QVERIFY2(std::abs(after.y - before.y - dy) < 1e-9, qPrintable(QString::number(after.y - before.y)));
            }
            QCOMPARE(after.phase, before.phase + 0.02);
            if (Effect(effect) == Effect::custom) QCOMPARE(after.rotation, before.rotation + 0.01);
        }
    }

    void orbitKeepsItsRadiusAndTurns() {
        ParticleField field = single(Effect::custom, 800, 600, at(400 + 100, 300));
        field.setMotion(Motion::orbit);
        field.advance(0.1);
        const Particle& p = field.particles()[0];
        const double radius = 100 + std::sin(0.2) * 15 * 0.1;
        QVERIFY(std::abs(std::hypot(p.x - 400, p.y - 300) - radius) < 1e-9);
        QVERIFY(std::abs(std::atan2(p.y - 300, p.x - 400) - 0.08) < 1e-9);
        // Too close to the centre: a new radius 60 + rand x (m - 60), m = 400.
        Sequence seq;
        seq.push({0.5});
        ParticleField near = single(Effect::custom, 800, 600, at(410, 300), seq);
        near.setMotion(Motion::orbit);
        seq.values->assign({0.5});
        near.advance(0.1);
        QVERIFY(std::abs(std::hypot(near.particles()[0].x - 400, near.particles()[0].y - 300) - 230) < 1e-9);
    }

    void wrapsAndRespawns() {
        // Rain at the bottom: a splash (0.1 < 0.25), then the drop goes back above at rand x (W + 100) - 50.
        Sequence seq;
        ParticleField rain = single(Effect::rain, 800, 600, at(100, 595), seq);
        seq.values->assign({0.1, 0.5});
        rain.advance(0.001);
        QCOMPARE(rain.particles()[0].y, -30.0);
        QCOMPARE(rain.particles()[0].x, 0.5 * 900 - 50);
        QCOMPARE(int(rain.splashes().size()), 1);
        QCOMPARE(rain.splashes()[0].y, 596.0);
        // Splashes age 3.5 per second and go at 1.
        rain.advance(0.2);
        QCOMPARE(int(rain.splashes().size()), 1);
        rain.advance(0.1);
        QVERIFY(rain.splashes().empty());

        // Matrix columns on a 20-pixel grid, 0 to ceil(W / 20) inclusive.
        for (double r : {0.0, 0.3, 0.999, 1.0}) {
            Sequence m;
            ParticleField matrix = single(Effect::matrix, 100, 600, at(7, 629), m);
            m.values->assign({r});
            matrix.advance(0.01);
            QCOMPARE(matrix.particles()[0].y, -40.0);
            const double x = matrix.particles()[0].x;
            QVERIFY2(std::fmod(x, 20) == 0 && x >= 0 && x <= 100, qPrintable(QString::number(x)));
        }

        // A fading burst particle is reborn brighter: opacity 0.4 + 0.6 rand, speed 40 + 120 rand.
        Sequence b;
        Particle faded = at(300, 300);
        faded.opacity = 0.051;
        ParticleField burst = single(Effect::custom, 800, 600, faded, b);
        burst.setMotion(Motion::burst);
        b.values->assign({0.25, 0.5, 0.5, 0.0, 0.0});
        burst.advance(0.01);
        const Particle& p = burst.particles()[0];
        QCOMPARE(p.x, 200.0);
        QCOMPARE(p.y, 300.0);
        QCOMPARE(p.opacity, 0.7);
        QCOMPARE(p.vx, 40.0);
    }

    void rainHoldsAtMostFortySplashes() {
        Sequence seq;
        ParticleField field(seq.source());
        field.layout(800, 600, Effect::rain, 200);
        for (int frame = 0; frame < 50; ++frame) {
            for (Particle& p : field.particles()) p.y = 599;  // every drop lands, every draw splashes
            seq.values->assign(400, 0.0);
            field.advance(0.001);
            QVERIFY(field.splashes().size() <= 40);
        }
        QCOMPARE(int(field.splashes().size()), 40);
    }

    void ticksCapTheStepAndFreeze() {
        ParticleField field = single(Effect::custom, 800, 600, at(300, 100));
        field.setMotion(Motion::fall);
        field.restartClock();
        QVERIFY(!field.tick(10.0, 1.0, false));  // the first frame after a start records its time only
        QCOMPARE(field.particles()[0].y, 100.0);
        // A 30 s stall moves it by one capped step, not 30 s of falling.
        QVERIFY(field.tick(40.0, 1.0, false));
        QCOMPARE(field.particles()[0].y, 100 + 90 * ParticleField::kMaxStep);
        // Frozen frames move nothing but keep the clock, so the first frame after adds one frame only.
        const Particle frozen = field.particles()[0];
        double t = 40;
        for (int i = 0; i < 300; ++i) QVERIFY(!field.tick(t += 0.016, 1.0, true));
        QCOMPARE(field.particles()[0].y, frozen.y);
        QCOMPARE(field.particles()[0].phase, frozen.phase);
        field.tick(t + 0.02, 2.0, false);  // speed setting 2: s = 0.04
        QVERIFY(std::abs(field.particles()[0].y - (frozen.y + 90 * 0.04)) < 1e-6);
        // A layer 10 pixels wide or less does not move.
        ParticleField narrow = single(Effect::snow, 10, 600, at(5, 100));
        narrow.tick(0, 1, false);
        QVERIFY(!narrow.tick(0.016, 1, false));
    }
};

QTEST_APPLESS_MAIN(TestParticleField)
#include "tst_particle_field.moc"
