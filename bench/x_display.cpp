/*
 * Operates a running program from outside through the X server and measures what changes on the
 * screen. The constructor opens one connection, and the methods share it together with the root
 * window and the XTEST flag; without a connection they do nothing or return an empty result.
 * windowOf gives a rectangle in root coordinates, the same ones that moveTo, click and grab take.
 * Two grabs, one before and one after an input, then go to changedShare. xcb queues requests, so
 * input is followed by a flush or a round trip.
 */
#include "x_display.h"

#include <xcb/xcb.h>
#include <xcb/xproto.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace sorvane::bench {

namespace {
// Owns a reply that xcb allocated with malloc and frees it at the end of the scope. A failed
// request gives null, so test it before using the arrow.
template <typename T>
struct Reply {
    T* value;
    explicit Reply(T* v) : value(v) {}
    ~Reply() { std::free(value); }
    T* operator->() const { return value; }
    explicit operator bool() const { return value != nullptr; }
};

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    // The 1 asks only for an existing atom: a name that no client has used yet gives XCB_ATOM_NONE
    // and isn't created.
    Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(std::strlen(name)), name), nullptr));
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}
}  // namespace

XDisplay::XDisplay() {
    m_connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(m_connection)) {
        // xcb_connect returns an object even when it fails, and that must be released too. The
        // null pointer then marks the missing connection for the other methods.
        xcb_disconnect(m_connection);
        m_connection = nullptr;
        return;
    }
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    Reply<xcb_test_get_version_reply_t> version(
        xcb_test_get_version_reply(m_connection, xcb_test_get_version(m_connection, 2, 2), nullptr));
    m_xtest = bool(version);
}

XDisplay::~XDisplay() {
    if (m_connection) xcb_disconnect(m_connection);
}

void XDisplay::moveTo(int x, int y) {
    if (!m_connection) return;
    xcb_warp_pointer(m_connection, XCB_NONE, m_root, 0, 0, 0, 0, int16_t(x), int16_t(y));
    xcb_flush(m_connection);
}

// Blocks the caller for about 180 ms. False means that nothing was sent.
bool XDisplay::click(int x, int y) {
    if (!m_connection || !m_xtest) return false;
    xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, int16_t(x), int16_t(y), 0);
    xcb_flush(m_connection);
    // A hand rests a moment before it presses: the program sees the hover first, as it would.
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    xcb_test_fake_input(m_connection, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, m_root, 0, 0, 0);
    xcb_flush(m_connection);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    xcb_test_fake_input(m_connection, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, m_root, 0, 0, 0);
    // Round trip: the events have reached the server when this returns.
    Reply<xcb_get_input_focus_reply_t> sync(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    return true;
}

void XDisplay::unfocus() {
    if (!m_connection) return;
    moveTo(2, 2);
    xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_CURRENT_TIME);
    xcb_flush(m_connection);
}

// Looks only at direct children of the root, so a window that a window manager has put inside a
// frame isn't found. An empty rectangle means no match.
QRect XDisplay::windowOf(qint64 pid) {
    if (!m_connection) return {};
    const xcb_atom_t pidAtom = atom(m_connection, "_NET_WM_PID");
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr));
    if (!tree || pidAtom == XCB_ATOM_NONE) return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.value);
    QRect best;
    for (int i = 0; i < xcb_query_tree_children_length(tree.value); ++i) {
        const xcb_window_t w = children[i];
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, w), nullptr));
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
        Reply<xcb_get_property_reply_t> property(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, w, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
        // The length is checked first: a window without the property has no value to read.
        if (!property || xcb_get_property_value_length(property.value) != 4 ||
            *static_cast<uint32_t*>(xcb_get_property_value(property.value)) != uint32_t(pid))
            continue;
        Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, w), nullptr));
        // Geometry positions are relative to the parent, so the window's own origin is translated
        // to the root instead.
        Reply<xcb_translate_coordinates_reply_t> at(
            xcb_translate_coordinates_reply(m_connection, xcb_translate_coordinates(m_connection, w, m_root, 0, 0), nullptr));
        if (!geometry || !at) continue;
        const QRect r(at->dst_x, at->dst_y, geometry->width, geometry->height);
        // The main window is the largest one the process maps (a tool tip or a menu is smaller).
        if (r.width() * r.height() > best.width() * best.height()) best = r;
    }
    return best;
}

QImage XDisplay::grab(const QRect& area) {
    if (!m_connection || area.isEmpty()) return {};
    // Reads from the root, so whatever covers the area is in the picture. An area reaching past
    // the screen makes the request fail and gives a null image.
    Reply<xcb_get_image_reply_t> image(xcb_get_image_reply(
        m_connection,
        xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, int16_t(area.x()), int16_t(area.y()),
                      uint16_t(area.width()), uint16_t(area.height()), ~0u),
        nullptr));
    // A 24-bit screen, as xvfb-run's: 32 bits a pixel, blue green red padding.
    if (!image || image->depth < 24 || xcb_get_image_data_length(image.value) < area.width() * area.height() * 4) return {};
    const QImage view(xcb_get_image_data(image.value), area.width(), area.height(), area.width() * 4, QImage::Format_RGB32);
    // The view only borrows the reply's memory, which is freed on return, so the pixels must be
    // copied.
    return view.copy();
}

// The area is relative to the images, not to the screen. Null images or different sizes give 0,
// the same as no change.
double changedShare(const QImage& before, const QImage& after, const QRect& area, int threshold) {
    if (before.isNull() || before.size() != after.size()) return 0;
    const QRect r = area.intersected(before.rect());
    if (r.isEmpty()) return 0;
    qint64 changed = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const QRgb* a = reinterpret_cast<const QRgb*>(before.constScanLine(y));
        const QRgb* b = reinterpret_cast<const QRgb*>(after.constScanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) {
            // The channel that differs most decides: (10, 20, 30) against (10, 45, 28) gives 25,
            // which counts at a threshold of 24 but not at 25.
            const int d = std::max({std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                                    std::abs(qBlue(a[x]) - qBlue(b[x]))});
            if (d > threshold) ++changed;
        }
    }
    return double(changed) / double(qint64(r.width()) * r.height());
}

}  // namespace sorvane::bench
