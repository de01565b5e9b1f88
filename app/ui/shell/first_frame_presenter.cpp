#include "first_frame_presenter.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQuickWindow>
#include <QScreen>

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <unistd.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

namespace sorvane {
namespace {

// A shared memory segment the server can read a pixmap from. Marked for removal as soon as this process
// holds it: the segment then goes with its last user, even if the program ends before the server
// attaches it (Linux lets a segment marked so still be attached).
struct SharedSegment {
    int id = -1;
    uchar* bytes = nullptr;
    size_t size = 0;

    // `touched`: the leading bytes that will be written, faulted in now at once rather than a page at a
    // time under the copy.
    static SharedSegment make(size_t size, size_t touched) {
        SharedSegment segment;
        const int id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
        if (id < 0) return segment;
        void* memory = shmat(id, nullptr, 0);
        shmctl(id, IPC_RMID, nullptr);
        if (memory == reinterpret_cast<void*>(-1)) return segment;
        segment.id = id;
        segment.bytes = static_cast<uchar*>(memory);
        segment.size = size;
        touched = std::min(touched, size);
        if (madvise(memory, touched, MADV_POPULATE_WRITE) != 0) {
            const auto page = size_t(sysconf(_SC_PAGESIZE));
            for (size_t at = 0; at < touched; at += page) segment.bytes[at] = 0;
        }
        return segment;
    }
    void release() {
        if (bytes) shmdt(bytes);
        *this = SharedSegment();
    }
};

// The frame as the pixmap takes it: 32-bit ARGB words, premultiplied (the layout of a 24- or 32-bit
// TrueColor window on a little-endian server), or RGBA bytes, which copyArgb32 swaps on the way. A
// frame read back from the renderer is the latter, and is not converted on its own first.
QImage asCopyable(const QImage& frame) {
    if (frame.format() == QImage::Format_RGBA8888_Premultiplied || frame.format() == QImage::Format_ARGB32_Premultiplied)
        return frame;
    return frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Rows [top, top + rows) of a frame from asCopyable, as ARGB words into `out`, lines `stride` bytes apart.
void copyArgb32(const QImage& frame, int top, int rows, uchar* out, size_t stride) {
    const int width = frame.width();
    const bool swap = frame.format() == QImage::Format_RGBA8888_Premultiplied;
    for (int y = 0; y < rows; ++y) {
        const auto* from = reinterpret_cast<const uint32_t*>(frame.constScanLine(top + y));
        auto* to = reinterpret_cast<uint32_t*>(out + size_t(y) * stride);
        if (!swap) {
            std::memcpy(to, from, size_t(width) * 4);
            continue;
        }
        for (int x = 0; x < width; ++x) {
            const uint32_t p = from[x];
            to[x] = (p & 0xff00ff00u) | ((p >> 16) & 0xffu) | ((p & 0xffu) << 16);
        }
    }
}

class X11Backdrop final : public WindowBackdrop {
public:
    explicit X11Backdrop(xcb_connection_t* connection) : m_connection(connection) {}

    ~X11Backdrop() override {
        if (m_segmentMaker.joinable()) m_segmentMaker.join();
        m_prepared.release();
        discardReplies();
    }

    // The geometry and the server's shared memory are asked for now and read after the frame is drawn;
    // the segment for the pixmap is made and faulted in on a thread meanwhile.
    void prepare(QWindow& window) override {
        const auto id = static_cast<xcb_window_t>(window.winId());
        discardReplies();
        m_geometryCookie = xcb_get_geometry(m_connection, id);
        m_geometryPending = true;
        if (!qEnvironmentVariableIsSet("QT_X11_NO_MITSHM")) {
            m_shmCookie = xcb_shm_query_version(m_connection);
            m_shmPending = true;
        }
        xcb_flush(m_connection);
        if (!m_shmPending || m_segmentMaker.joinable()) return;
        const QSize frame = (QSizeF(window.size()) * window.devicePixelRatio()).toSize();
        const QSize cover = coverSize(window, frame);
        m_preparedCover = cover;
        const size_t size = size_t(cover.width()) * 4 * size_t(cover.height());
        const size_t touched = size_t(cover.width()) * 4 * size_t(frame.height());
        m_segmentMaker = std::thread([this, size, touched] { m_prepared = SharedSegment::make(size, touched); });
    }

    bool set(QWindow& window, const QImage& frame) override {
        const auto id = static_cast<xcb_window_t>(window.winId());
        if (!m_geometryPending) m_geometryCookie = xcb_get_geometry(m_connection, id);
        m_geometryPending = false;
        xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(m_connection, m_geometryCookie, nullptr);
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
        m_depth = depth;

        // A window manager may map the window at another size, and a background repeats to fill a larger
        // window: past the frame, as far as the screen reaches, the pixmap holds what the renderer
        // clears to (nothing drawn).
        const QSize cover = coverSize(window, frame.size());
        const QImage pixels = asCopyable(frame);
        const xcb_pixmap_t pixmap = xcb_generate_id(m_connection);
        if (!sharedPixmap(pixmap, id, depth, cover, pixels)) uploadedPixmap(pixmap, id, depth, cover, pixels);
        xcb_change_window_attributes(m_connection, id, XCB_CW_BACK_PIXMAP, &pixmap);
        // The window holds its own reference to its background.
        xcb_free_pixmap(m_connection, pixmap);
        xcb_flush(m_connection);
        return true;
    }

    void clear(QWindow& window) override {
        const auto id = static_cast<xcb_window_t>(window.winId());
        // The server paints a background through a scratch graphics context it keeps, and that holds on
        // to the last pixmap it painted until it paints with another: the frame's would stay in the
        // server's memory. So the window's corner pixel is painted once more, as the frame has it, from a
        // one-pixel pixmap, which takes the frame's place there.
        const xcb_pixmap_t pixel = xcb_generate_id(m_connection);
        xcb_create_pixmap(m_connection, m_depth, pixel, id, 1, 1);
        const xcb_gcontext_t gc = xcb_generate_id(m_connection);
        xcb_create_gc(m_connection, gc, pixel, 0, nullptr);
        xcb_put_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixel, gc, 1, 1, 0, 0, 0, m_depth, 4,
                      reinterpret_cast<const uint8_t*>(&m_corner));
        xcb_free_gc(m_connection, gc);
        xcb_change_window_attributes(m_connection, id, XCB_CW_BACK_PIXMAP, &pixel);
        xcb_free_pixmap(m_connection, pixel);
        xcb_clear_area(m_connection, 0, id, 0, 0, 1, 1);
        const uint32_t none = XCB_BACK_PIXMAP_NONE;
        xcb_change_window_attributes(m_connection, id, XCB_CW_BACK_PIXMAP, &none);
        xcb_flush(m_connection);
    }

private:
    static QSize coverSize(const QWindow& window, QSize frame) {
        QSize cover = frame;
        if (const QScreen* screen = window.screen())
            cover = cover.expandedTo((QSizeF(screen->virtualSize()) * window.devicePixelRatio()).toSize());
        return cover.boundedTo(QSize(8192, 8192)).expandedTo(frame);
    }

    void discardReplies() {
        if (m_geometryPending) xcb_discard_reply(m_connection, m_geometryCookie.sequence);
        if (m_shmPending) xcb_discard_reply(m_connection, m_shmCookie.sequence);
        m_geometryPending = m_shmPending = false;
    }

    bool serverSharesMemory() {
        if (qEnvironmentVariableIsSet("QT_X11_NO_MITSHM")) return false;
        if (!m_shmPending) m_shmCookie = xcb_shm_query_version(m_connection);
        m_shmPending = false;
        xcb_shm_query_version_reply_t* version = xcb_shm_query_version_reply(m_connection, m_shmCookie, nullptr);
        const bool usable = version && version->shared_pixmaps && version->pixmap_format == XCB_IMAGE_FORMAT_Z_PIXMAP;
        std::free(version);
        return usable;
    }

    // The segment made ahead for this cover, or a new one.
    SharedSegment segmentFor(QSize cover, int frameHeight) {
        if (m_segmentMaker.joinable()) m_segmentMaker.join();
        SharedSegment segment = std::exchange(m_prepared, SharedSegment());
        if (segment.bytes && m_preparedCover == cover) return segment;
        segment.release();
        return SharedSegment::make(size_t(cover.width()) * 4 * size_t(cover.height()),
                                   size_t(cover.width()) * 4 * size_t(frameHeight));
    }

    // The pixmap over shared memory the server reads in place: nothing is copied through the socket, and
    // the server allocates nothing for it (the memory goes with the pixmap). False where the server
    // cannot share memory with this process (a remote display), or when Qt is told not to use it.
    bool sharedPixmap(xcb_pixmap_t pixmap, xcb_window_t window, uint8_t depth, QSize cover, const QImage& frame) {
        if (!serverSharesMemory()) return false;
        SharedSegment segment = segmentFor(cover, frame.height());
        if (!segment.bytes) return false;
        // A new segment is all zeros: what the renderer clears to, past the frame.
        const size_t stride = size_t(cover.width()) * 4;
        copyArgb32(frame, 0, frame.height(), segment.bytes, stride);
        m_corner = *reinterpret_cast<const uint32_t*>(segment.bytes);
        const xcb_shm_seg_t seg = xcb_generate_id(m_connection);
        xcb_generic_error_t* error =
            xcb_request_check(m_connection, xcb_shm_attach_checked(m_connection, seg, uint32_t(segment.id), 0));
        segment.release();
        if (error) {
            std::free(error);
            return false;
        }
        xcb_shm_create_pixmap(m_connection, pixmap, window, uint16_t(cover.width()), uint16_t(cover.height()), depth, seg, 0);
        // The pixmap keeps the attachment until it goes.
        xcb_shm_detach(m_connection, seg);
        return true;
    }

    // The same through the socket, into a pixmap the server allocates.
    void uploadedPixmap(xcb_pixmap_t pixmap, xcb_window_t window, uint8_t depth, QSize cover, const QImage& frame) {
        const int width = frame.width();
        const int height = frame.height();
        xcb_create_pixmap(m_connection, depth, pixmap, window, uint16_t(cover.width()), uint16_t(cover.height()));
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
            copyArgb32(frame, top, rows, reinterpret_cast<uchar*>(band.data()), size_t(bytesPerLine));
            if (top == 0) m_corner = *reinterpret_cast<const uint32_t*>(band.constData());
            xcb_put_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, uint16_t(width), uint16_t(rows), 0,
                          int16_t(top), 0, depth, uint32_t(band.size()), reinterpret_cast<const uint8_t*>(band.constData()));
        }
        xcb_free_gc(m_connection, gc);
    }

    static bool hasZPixmap32(const xcb_setup_t* setup, uint8_t depth) {
        for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
            if (it.data->depth == depth) return it.data->bits_per_pixel == 32;
        return false;
    }

    xcb_connection_t* m_connection;
    uint8_t m_depth = 24;
    uint32_t m_corner = 0;  // the frame's top-left pixel
    xcb_get_geometry_cookie_t m_geometryCookie{};
    xcb_shm_query_version_cookie_t m_shmCookie{};
    bool m_geometryPending = false;
    bool m_shmPending = false;
    std::thread m_segmentMaker;
    SharedSegment m_prepared;  // written by m_segmentMaker until it is joined
    QSize m_preparedCover;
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
    backdrop->prepare(window);
    // Not exposed yet, the window draws this one frame offscreen, on this thread.
    const QImage frame = window.grabWindow();
    if (frame.isNull() || !backdrop->set(window, frame)) {
        show();
        return;
    }
    // frameSwapped comes from the render thread; the backdrop goes on the window's own thread, once
    // (several swaps may be queued before the first of them arrives).
    std::shared_ptr<WindowBackdrop> held = std::move(backdrop);
    QPointer<QQuickWindow> guard(&window);
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window,
        [guard, held, connection]() mutable {
            if (!held) return;
            QObject::disconnect(*connection);
            if (guard && guard->handle()) held->clear(*guard);
            held.reset();
        },
        Qt::QueuedConnection);
    show();
}

}  // namespace sorvane
