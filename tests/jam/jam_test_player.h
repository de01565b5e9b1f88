#pragma once

#include "core/jam/jam_player.h"
#include "core/jam/jam_service.h"

#include <QCoroTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <chrono>

namespace sorvane::test {

// A player whose state the test sets and whose commands it reads back ("load:<id>@<ms>", "seek:<ms>",
// "pause", "resume", "rate:<r>"). Loading takes `loadMs`.
class ScriptedJamPlayer : public JamPlayer {
    Q_OBJECT
public:
    bool playing = false;
    qint64 position = 0;
    double rate = 1.0;
    std::optional<Track> track;
    bool media = false;
    int loadMs = 0;
    QStringList calls;

    bool isPlaying() const override { return playing; }
    qint64 positionMs() const override { return position; }
    double playbackRate() const override { return rate; }
    std::optional<Track> currentTrack() const override { return track; }
    bool hasMedia() const override { return media; }

    QCoro::Task<> loadPaused(Track next, qint64 positionMs) override {
        calls << QStringLiteral("load:%1@%2").arg(next.id).arg(positionMs);
        if (loadMs > 0) co_await QCoro::sleepFor(std::chrono::milliseconds(loadMs));
        track = next;
        media = true;
        position = positionMs;
        playing = false;
    }
    QCoro::Task<> seek(qint64 positionMs) override {
        calls << QStringLiteral("seek:%1").arg(positionMs);
        position = positionMs;
        co_return;
    }
    QCoro::Task<> pause() override {
        calls << QStringLiteral("pause");
        playing = false;
        co_return;
    }
    QCoro::Task<> resume() override {
        calls << QStringLiteral("resume");
        playing = true;
        co_return;
    }
    QCoro::Task<> setPlaybackRate(double next) override {
        calls << QStringLiteral("rate:%1").arg(next);
        rate = next;
        co_return;
    }
    void buffer(bool on) { Q_EMIT bufferingStreamChanged(on); }
};

// One frame of the room protocol as the server sends it.
inline QString frame(const QString& type, const QJsonObject& payload = {}) {
    return QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("type"), type}, {QStringLiteral("payload"), payload}})
                                 .toJson(QJsonDocument::Compact));
}

// A clock the test moves by hand.
struct DrivenClock {
    qint64 now = 1'800'000'000'000;
    std::function<qint64()> function() {
        return [this] { return now; };
    }
};

// Delayed actions the test runs when it wants; the delays asked for are kept.
struct HeldActions {
    QList<qint64> delays;
    QList<std::function<void()>> actions;
    std::function<void(qint64, QObject*, std::function<void()>)> function() {
        return [this](qint64 delay, QObject*, std::function<void()> action) {
            delays.append(delay);
            actions.append(std::move(action));
        };
    }
    void runAll() {
        const auto pending = std::exchange(actions, {});
        for (const auto& action : pending) action();
    }
};

}  // namespace sorvane::test
