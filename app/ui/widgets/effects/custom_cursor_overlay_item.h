#pragma once

#include "core/cursor/cursor_parser.h"

#include <QFutureWatcher>
#include <QImage>
#include <QPointF>
#include <QQmlEngine>
#include <QQuickItem>

#include <optional>

namespace sorvane {

// The user's cursor picture drawn at the pointer over the whole window, dialogs included, with the
// system cursor hidden while the pointer is inside. The overlay lies above every other item and asks
// for no cursor: the window shows the cursor of the topmost item under the pointer, so controls below
// that ask for a hand or a text beam do not bring the system cursor back. It watches the window's
// pointer events without taking any, and only its own node moves with the pointer.
class CustomCursorOverlayItem : public QQuickItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(CustomCursorOverlay)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    Q_PROPERTY(bool pointerInside READ pointerInside NOTIFY pointerChanged)
    Q_PROPERTY(bool pressed READ pressed NOTIFY pointerChanged)
    Q_PROPERTY(QPointF pointerPosition READ pointerPosition NOTIFY pointerChanged)
    // Where the picture is drawn, in window coordinates (empty while nothing is drawn).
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

Q_SIGNALS:
    void loadedChanged();
    void pointerChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void settingsChanged();
    void load(const QString& path);
    void applyCursorShape();
    void setInside(bool inside);

    QPointer<QQuickWindow> m_window;
    std::optional<CurData> m_cursor;
    QImage m_image;
    bool m_imageDirty = false;
    std::optional<QString> m_requestedPath;
    QString m_problem;
    QPointF m_position{-100, -100};
    bool m_inside = false;
    bool m_pressed = false;
};

}  // namespace sorvane
