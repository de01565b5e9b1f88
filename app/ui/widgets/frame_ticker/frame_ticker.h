#pragma once

#include "frame_pacer.h"

#include <QAbstractAnimation>

#include <functional>

namespace sorvane {

// A step per frame, paced by the animation driver: the window's render loop advances it once per presented
// frame (the display's refresh), so a view that moves continuously never asks for frames of its own, and a
// display that does not block on swap (a virtual X server) does not make it draw faster than its refresh.
class FrameTicker : public QAbstractAnimation {
public:
    explicit FrameTicker(std::function<void()> step, QObject* parent = nullptr)
        : QAbstractAnimation(parent), m_step(std::move(step)) {}
    // Stopped here, while this is still a ticker: the base class would stop it through a step of its own.
    ~FrameTicker() override {
        m_step = nullptr;
        stop();
    }

    int duration() const override { return -1; }
    void setRunning(bool running) {
        if (running && state() != Running) start();
        else if (!running && state() != Stopped) stop();
    }

protected:
    void updateCurrentTime(int) override {
        frame_pacing::ticked();
        if (m_step) m_step();
    }
    void updateState(State newState, State oldState) override {
        if ((newState == Running) != (oldState == Running)) frame_pacing::tickerRunning(newState == Running);
    }

private:
    std::function<void()> m_step;
};

}  // namespace sorvane
