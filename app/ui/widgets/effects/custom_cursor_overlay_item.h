#pragma once

#include "core/cursor/cursor_parser.h"

#include <QCursor>
#include <QFutureWatcher>
#include <QImage>
#include <QPointF>
#include <QQmlEngine>
#include <QQuickItem>

#include <optional>

namespace sorvane {

// The user's cursor picture at the pointer over the whole window, dialogs included, in place of the
// system cursor while the pointer is inside. The overlay lies above every other item and asks for the
// picture as its cursor: the window shows the cursor of the topmost item under the pointer, so controls
// below that ask for a hand or a text beam do not bring the system cursor back. The window system draws
// the picture where the pointer is, at the display's rate: a moving pointer makes the window draw no
// frame (with a software rasteriser each frame would redraw the whole window). It watches the window's
// pointer events without taking any; a held button swaps in the picture shrunk about its hotspot.
class CustomCursorOverlayItem : public QQuickItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(CustomCursorOverlay)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    Q_PROPERTY(bool pointerInside READ pointerInside NOTIFY pointerChanged)
    Q_PROPERTY(bool pressed READ pressed NOTIFY pointerChanged)
    Q_PROPERTY(QPointF pointerPosition READ pointerPosition NOTIFY pointerChanged)
    // Where the picture is shown, in window coordinates (empty while nothing is shown).
    Q_PROPERTY(QRectF drawnRect READ drawnRect NOTIFY pointerChanged)
    // Why the last file gave no cursor, or empty.
    Q_PROPERTY(QString problem READ problem NOTIFY loadedChanged)

public:
    explicit CustomCursorOverlayItem(QQuickItem* parent = nullptr);
    ~CustomCursorOverlayItem() override;

    bool loaded() const { return m_cursor.has_value(); }
    bool pointerInside() const { return m_inside; }
    bool pressed() const { return m_pressed; }
    QPointF pointerPosition() const { return m_position; }
    QRectF drawnRect() const;
    QString problem() const { return m_problem; }
    const std::optional<CurData>& cursor() const { return m_cursor; }
    // The picture of a cursor's bytes, with an icon bitmap's transparency (its alpha bytes, else its
    // mask), which the image decoder leaves out.
    static QImage decode(const QByteArray& bytes);
    // The drawing size (16 .. 64) and the hotspot scaled to it.
    double drawSize() const;
    QPointF scaledHotspot() const;
    // The picture at the drawing size as the window's cursor, shrunk to 90 % about the hotspot when
    // pressed (the box and the hotspot stay where they are).
    QCursor cursorPicture(bool pressed) const;

Q_SIGNALS:
    void loadedChanged();
    void pointerChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void settingsChanged();
    void watchWindow(QQuickWindow* window);
    void load(const QString& path);
    void applyCursorShape();
    void rebuildPictures();
    void setInside(bool inside);

    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_screenWatch;
    std::optional<CurData> m_cursor;
    QImage m_image;
    // The window cursors made from the picture, once per picture, size or pixel ratio.
    QCursor m_normal;
    QCursor m_pressedCursor;
    double m_builtSize = 0;
    qreal m_builtRatio = 0;
    std::optional<QString> m_requestedPath;
    QString m_problem;
    QPointF m_position{-100, -100};
    bool m_inside = false;
    bool m_pressed = false;
};

}  // namespace sorvane
