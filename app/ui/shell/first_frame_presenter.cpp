#include "first_frame_presenter.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQuickWindow>
#include <QScreen>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace sorvane {
namespace {

class X11Backdrop final : public WindowBackdrop {
public:
    explicit X11Backdrop(xcb_connection_t* connection) : m_connection(connection) {}

    bool set(QWindow& window, const QImage& frame) override {
        const auto id = static_cast<xcb_window_t>(window.winId());
        xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, id), nullptr);
        if (!geometry) return false;
        const int width = geometry->width;
        const int height = geometry->height;
        const uint8_t depth = geometry->depth;
        std::free(geometry);
        const xcb_setup_t* setup = xcb_get_setup(m_connection);
        // The image goes over as 32-bit little-endian ARGB words, the layout of a 24- or 32-bit
        // TrueColor window on this server only when it says so.
        if (frame.size() != QSize(width, height) || (depth != 24 && depth != 32) ||
            setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST || !hasZPixmap32(setup, depth))
            return false;
        const QImage pixels = frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);

        // A window manager may map the window at another size, and a background repeats to fill a larger
        // window: past the frame, as far as the screen reaches, the pixmap holds what the renderer
        // clears to (nothing drawn).
        QSize cover(width, height);
        if (const QScreen* screen = window.screen())
            cover = cover.expandedTo((QSizeF(screen->virtualSize()) * window.devicePixelRatio()).toSize());
        cover = cover.boundedTo(QSize(8192, 8192)).expandedTo(QSize(width, height));
        const xcb_pixmap_t pixmap = xcb_generate_id(m_connection);
        xcb_create_pixmap(m_connection, depth, pixmap, id, uint16_t(cover.width()), uint16_t(cover.height()));
        const xcb_gcontext_t gc = xcb_generate_id(m_connection);
        const uint32_t clearPixel = 0;
        xcb_create_gc(m_connection, gc, pixmap, XCB_GC_FOREGROUND, &clearPixel);
        const xcb_rectangle_t margins[] = {
            {int16_t(width), 0, uint16_t(cover.width() - width), uint16_t(cover.height())},
            {0, int16_t(height), uint16_t(width), uint16_t(cover.height() - height)},
        };
        xcb_poly_fill_rectangle(m_connection, pixmap, gc, 2, margins);
        // In bands that fit one request (the request length counts 4-byte units, less the header).
        const uint64_t maxBytes = uint64_t(xcb_get_maximum_request_length(m_connection)) * 4u - 64u;
        const int bytesPerLine = width * 4;
        const int rowsPerBand = int(std::clamp<uint64_t>(maxBytes / uint64_t(bytesPerLine), 1, uint64_t(height)));
        for (int top = 0; top < height; top += rowsPerBand) {
            const int rows = std::min(rowsPerBand, height - top);
            QByteArray band(rows * bytesPerLine, Qt::Uninitialized);
            for (int y = 0; y < rows; ++y)
                std::memcpy(band.data() + y * bytesPerLine, pixels.constScanLine(top + y), size_t(bytesPerLine));
            xcb_put_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, uint16_t(width), uint16_t(rows), 0,
                          int16_t(top), 0, depth, uint32_t(band.size()), reinterpret_cast<const uint8_t*>(band.constData()));
        }
        xcb_free_gc(m_connection, gc);
        xcb_change_window_attributes(m_connection, id, XCB_CW_BACK_PIXMAP, &pixmap);
        // The window holds its own reference to its background.
        xcb_free_pixmap(m_connection, pixmap);
        xcb_flush(m_connection);
        return true;
    }

    void clear(QWindow& window) override {
        const uint32_t none = XCB_BACK_PIXMAP_NONE;
        xcb_change_window_attributes(m_connection, static_cast<xcb_window_t>(window.winId()), XCB_CW_BACK_PIXMAP, &none);
        xcb_flush(m_connection);
    }

private:
    static bool hasZPixmap32(const xcb_setup_t* setup, uint8_t depth) {
        for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
            if (it.data->depth == depth) return it.data->bits_per_pixel == 32;
        return false;
    }

    xcb_connection_t* m_connection;
};

}  // namespace

std::unique_ptr<WindowBackdrop> WindowBackdrop::forPlatform() {
    if (auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        if (xcb_connection_t* connection = x11->connection()) return std::make_unique<X11Backdrop>(connection);
    return nullptr;
}

void showWithFirstFrame(QQuickWindow& window, const std::function<void()>& show,
                        std::unique_ptr<WindowBackdrop> backdrop) {
    // This Qt's offscreen frame draws at a scale of 1 whatever the window's: on a scaled screen it is
    // not the frame the window then draws.
    if (window.isVisible() || !backdrop || window.effectiveDevicePixelRatio() != 1.0) {
        show();
        return;
    }
    // Not exposed yet, the window draws this one frame offscreen, on this thread.
    const QImage frame = window.grabWindow();
    if (frame.isNull() || !backdrop->set(window, frame)) {
        show();
        return;
    }
    std::shared_ptr<WindowBackdrop> held = std::move(backdrop);
    QPointer<QQuickWindow> guard(&window);
    auto connection = std::make_shared<QMetaObject::Connection>();
    // frameSwapped comes from the render thread; the backdrop goes on the window's own thread.
    *connection = QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window,
        [guard, held, connection] {
            QObject::disconnect(*connection);
            if (guard && guard->handle()) held->clear(*guard);
        },
        Qt::QueuedConnection);
    show();
}

}  // namespace sorvane
