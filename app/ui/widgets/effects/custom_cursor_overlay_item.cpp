#include "custom_cursor_overlay_item.h"

#include "core/appearance/background_service.h"

#include <QCursor>
#include <QMouseEvent>
#include <QQuickWindow>
#include <QPainter>
#include <QPixmap>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace sorvane {

namespace {

quint32 le32(const QByteArray& d, qint64 at) {
    const auto* b = reinterpret_cast<const uchar*>(d.constData()) + at;
    return quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24;
}

// The decoder reads an icon bitmap's colours but not its transparency: a 32-bit one keeps it in the
// fourth byte of each pixel, which a BMP decoder takes as unused, and the others in the 1-bit mask
// behind the colours. Without this a cursor is drawn on a black square.
}  // namespace

QImage CustomCursorOverlayItem::decode(const QByteArray& bytes) {
    QImage image = QImage::fromData(bytes);
    if (image.isNull() || !bytes.startsWith("BM") || bytes.size() < 54) return image;
    const qint64 offset = le32(bytes, 10);
    const qint32 width = qint32(le32(bytes, 18)), height = qint32(le32(bytes, 22));
    const int bits = int(le32(bytes, 28) & 0xFFFF);
    if (width <= 0 || height <= 0 || image.size() != QSize(width, height)) return image;
    image = image.convertToFormat(QImage::Format_ARGB32);
    const qint64 colourStride = (qint64(width) * bits + 31) / 32 * 4;
    const qint64 maskStride = (qint64(width) + 31) / 32 * 4;
    const qint64 maskStart = offset + colourStride * height;
    bool anyAlpha = false;
    if (bits == 32 && offset + colourStride * height <= bytes.size()) {
        for (int y = 0; y < height && !anyAlpha; ++y)
            for (int x = 0; x < width; ++x)
                if (bytes[offset + (height - 1 - y) * colourStride + 4 * x + 3] != 0) {
                    anyAlpha = true;
                    break;
                }
        if (anyAlpha)
            for (int y = 0; y < height; ++y) {
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < width; ++x)
                    line[x] = (line[x] & 0x00FFFFFF) |
                              quint32(uchar(bytes[offset + (height - 1 - y) * colourStride + 4 * x + 3])) << 24;
            }
    }
    if (!anyAlpha && maskStart + maskStride * height <= bytes.size()) {
        for (int y = 0; y < height; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            const qint64 row = maskStart + (height - 1 - y) * maskStride;
            for (int x = 0; x < width; ++x)
                if (uchar(bytes[row + x / 8]) & (0x80 >> (x % 8))) line[x] = 0;
        }
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

CustomCursorOverlayItem::CustomCursorOverlayItem(QQuickItem* parent) : QQuickItem(parent) {
    setAcceptedMouseButtons(Qt::NoButton);
    connect(&BackgroundService::instance(), &BackgroundService::changed, this, &CustomCursorOverlayItem::settingsChanged);
    settingsChanged();
    // Made with a parent already in a window, its scene change came before this class existed.
    if (window()) watchWindow(window());
}

void CustomCursorOverlayItem::watchWindow(QQuickWindow* window) {
    if (m_window) m_window->removeEventFilter(this);
    disconnect(m_screenWatch);
    m_window = window;
    if (!m_window) return;
    m_window->installEventFilter(this);
    // Another screen may have another pixel ratio: the picture is made again for it.
    m_screenWatch = connect(m_window, &QWindow::screenChanged, this, [this] {
        if (m_cursor) applyCursorShape();
    });
}

CustomCursorOverlayItem::~CustomCursorOverlayItem() {
    if (m_window) m_window->removeEventFilter(this);
}

void CustomCursorOverlayItem::settingsChanged() {
    const BackgroundService& bg = BackgroundService::instance();
    // A path already asked for is not read again, even when its file has changed since.
    if (!m_requestedPath || *m_requestedPath != bg.cursorPathText()) load(bg.cursorPathText());
    applyCursorShape();  // the drawing size may have changed
}

void CustomCursorOverlayItem::load(const QString& path) {
    m_requestedPath = path;
    if (path.isEmpty()) {
        const bool was = loaded();
        m_cursor.reset();
        m_image = QImage();
        m_builtSize = 0;
        m_problem.clear();
        applyCursorShape();
        if (was) Q_EMIT loadedChanged();
        return;
    }
    auto* watcher = new QFutureWatcher<CursorParseResult>(this);
    connect(watcher, &QFutureWatcher<CursorParseResult>::finished, this, [this, watcher, path] {
        watcher->deleteLater();
        // A newer request drops this result.
        if (!m_requestedPath || *m_requestedPath != path) return;
        CursorParseResult result = watcher->result();
        m_cursor = result.cursor;
        m_problem = result.problem;
        // Decoded once per loaded cursor; bytes no decoder reads leave the system cursor hidden with
        // nothing in its place.
        m_image = m_cursor ? decode(m_cursor->bytes) : QImage();
        m_builtSize = 0;
        applyCursorShape();
        Q_EMIT loadedChanged();
    });
    watcher->setFuture(QtConcurrent::run([path] { return CursorParser::parseFile(path); }));
}

double CustomCursorOverlayItem::drawSize() const {
    return std::clamp(BackgroundService::instance().cursorSize(), 16.0, 64.0);
}

QPointF CustomCursorOverlayItem::scaledHotspot() const {
    if (!m_cursor) return {};
    const double native = m_cursor->size < 1 ? 32.0 : double(m_cursor->size);
    const double k = drawSize() / native;
    return {m_cursor->hotspotX * k, m_cursor->hotspotY * k};
}

QRectF CustomCursorOverlayItem::drawnRect() const {
    if (!m_cursor || !m_inside) return {};
    const double size = drawSize();
    const QPointF hotspot = scaledHotspot();
    const QPointF topLeft = m_position - hotspot;
    // Pressed, the box shrinks to 90 % about the hotspot.
    const double scale = m_pressed ? 0.9 : 1.0;
    return QRectF(topLeft + hotspot * (1 - scale), QSizeF(size * scale, size * scale));
}

QCursor CustomCursorOverlayItem::cursorPicture(bool pressed) const {
    const qreal ratio = m_window ? m_window->effectiveDevicePixelRatio() : qreal(1);
    const double size = drawSize();
    const int side = qCeil(size * ratio);
    QImage box(side, side, QImage::Format_ARGB32_Premultiplied);
    box.fill(Qt::transparent);
    // Scaled with a smooth filter once per picture and size, enlarged or reduced alike.
    const QImage scaled = m_image.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QPointF hotspot = scaledHotspot() * ratio;
    QPainter painter(&box);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (pressed) {
        painter.translate(hotspot);
        painter.scale(0.9, 0.9);
        painter.translate(-hotspot);
    }
    painter.drawImage(QPointF(0, 0), scaled);
    painter.end();
    QPixmap pixmap = QPixmap::fromImage(box);
    pixmap.setDevicePixelRatio(ratio);
    const QPointF spot = scaledHotspot();
    return QCursor(pixmap, qRound(spot.x()), qRound(spot.y()));
}

void CustomCursorOverlayItem::rebuildPictures() {
    const qreal ratio = m_window ? m_window->effectiveDevicePixelRatio() : qreal(1);
    if (m_builtSize == drawSize() && m_builtRatio == ratio) return;
    m_normal = cursorPicture(false);
    m_pressedCursor = cursorPicture(true);
    m_builtSize = drawSize();
    m_builtRatio = ratio;
}

void CustomCursorOverlayItem::applyCursorShape() {
    // Topmost over the whole window, this item's cursor is the one shown anywhere in it. Bytes no
    // decoder reads leave the system cursor hidden with nothing in its place.
    if (!m_cursor || BackgroundService::instance().cursorPathText().isEmpty()) {
        unsetCursor();
        return;
    }
    if (m_image.isNull()) {
        setCursor(Qt::BlankCursor);
        return;
    }
    rebuildPictures();
    setCursor(m_pressed ? m_pressedCursor : m_normal);
}

void CustomCursorOverlayItem::setInside(bool inside) {
    if (inside == m_inside) return;
    m_inside = inside;
    if (!inside) m_pressed = false;
}

bool CustomCursorOverlayItem::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_window) return false;
    const bool wasPressed = m_pressed;
    switch (event->type()) {
    case QEvent::Enter:
        setInside(true);
        if (auto* e = static_cast<QEnterEvent*>(event)) m_position = mapFromScene(e->scenePosition());
        break;
    case QEvent::Leave:
        setInside(false);
        break;
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        const auto* e = static_cast<QMouseEvent*>(event);
        // A pointer that starts inside without an enter event is inside at its first move.
        setInside(true);
        m_position = mapFromScene(e->scenePosition());
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) m_pressed = true;
        if (event->type() == QEvent::MouseButtonRelease) m_pressed = e->buttons() != Qt::NoButton;
        break;
    }
    case QEvent::TouchCancel:
        m_pressed = false;
        break;
    default:
        return false;
    }
    // Only a press or a release changes the picture; a move changes nothing on screen.
    if (m_pressed != wasPressed && m_cursor) applyCursorShape();
    Q_EMIT pointerChanged();
    return false;
}

void CustomCursorOverlayItem::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange) {
        watchWindow(value.window);
        if (m_cursor) applyCursorShape();  // the pixel ratio may differ
    }
}

}  // namespace sorvane
