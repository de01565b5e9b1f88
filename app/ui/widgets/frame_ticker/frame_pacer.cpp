/*
 * Limits a window to one drawn update request per animation tick while tickers run. hold()
 * attaches a WindowPacer to the window, tickerRunning() and ticked() change the shared state, and
 * the event filter weighs both for each UpdateRequest. The state has no lock, so the calls belong
 * on the window's thread.
 */
#include "frame_pacer.h"

#include <QEvent>
#include <QList>
#include <QPointer>
#include <QQuickWindow>

#include <algorithm>

namespace sorvane::frame_pacing {
namespace {

class WindowPacer;

struct Pacing {
    int runningTickers = 0;
    QList<WindowPacer*> windows;
};

Pacing& pacing() {
    static Pacing state;
    return state;
}

class WindowPacer final : public QObject {
public:
    explicit WindowPacer(QQuickWindow& window) : QObject(&window), m_window(&window) {
        pacing().windows.append(this);
        window.installEventFilter(this);
    }
    // The window owns its pacer as a child, so this removal keeps the shared list free of dangling
    // pointers when the window goes.
    ~WindowPacer() override { pacing().windows.removeOne(this); }

    void tick() {
        m_ticked = true;
        if (!m_held) return;
        m_held = false;
        // The filter swallowed the held event, so a new request has to be made.
        if (m_window) m_window->requestUpdate();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_window || event->type() != QEvent::UpdateRequest) return false;
        if (pacing().runningTickers > 0 && !m_ticked) {
            m_held = true;
            return true;
        }
        // The tick is spent here: a second request before the next one is held.
        m_ticked = false;
        return false;
    }

private:
    QPointer<QQuickWindow> m_window;
    bool m_ticked = false;
    bool m_held = false;
};

}  // namespace

void hold(QQuickWindow& window) {
    const auto& windows = pacing().windows;
    if (std::any_of(windows.begin(), windows.end(), [&](const WindowPacer* p) { return p->parent() == &window; })) return;
    new WindowPacer(window);
}

void tickerRunning(bool running) {
    Pacing& state = pacing();
    state.runningTickers = std::max(0, state.runningTickers + (running ? 1 : -1));
    // The last ticker stopped: what waited for its tick is drawn now.
    if (state.runningTickers == 0)
        for (WindowPacer* window : state.windows) window->tick();
}

void ticked() {
    for (WindowPacer* window : pacing().windows) window->tick();
}

}  // namespace sorvane::frame_pacing
