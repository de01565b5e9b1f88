#pragma once

// The X server as a user's hands and eyes for the whole-program benchmarks: the pointer moved and
// clicked with real input events (XTest, so the program sees an ordinary press and release), the
// program's window found by its process id, and its pixels read back.
#include <QImage>
#include <QRect>

#include <cstdint>

struct xcb_connection_t;

namespace sorvane::bench {

class XDisplay {
public:
    XDisplay();
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    bool ok() const { return m_connection != nullptr; }
    // Whether the server has the XTest extension (clicks need it; moves do not).
    bool canClick() const { return m_xtest; }

    // The core protocol's warp, which the server delivers as ordinary motion.
    void moveTo(int x, int y);
    // A left click at a point of the screen: motion there, press, release.
    bool click(int x, int y);
    // Focus to the root window: the program's window loses it, as when the user clicks elsewhere.
    void unfocus();

    // The screen rectangle of the mapped top-level window whose _NET_WM_PID is `pid`; empty when none.
    QRect windowOf(qint64 pid);
    // The screen's pixels in `area` (null on failure).
    QImage grab(const QRect& area);

private:
    xcb_connection_t* m_connection = nullptr;
    uint32_t m_root = 0;
    bool m_xtest = false;
};

// The share (0..1) of pixels in `area` of two grabs of the same size whose colour moved by more than `threshold`
// in any channel.
double changedShare(const QImage& before, const QImage& after, const QRect& area, int threshold = 24);

}  // namespace sorvane::bench
