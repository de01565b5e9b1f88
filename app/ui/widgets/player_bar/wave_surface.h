#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QRectF>

#include <memory>

class QQuickItem;
class QQuickWindow;

namespace sorvane {

class SquigglyWave;
class WaveSurfaceWindow;  // a QRasterWindow

// Draws a moving wave in a small native child window of its main window, so that a step of the wave
// redraws its few hundred pixels instead of the whole window (the OpenGL scene graph always redraws
// the window whole). The child shows what the main window would: the main window's own pixels under
// the wave, read back after each main frame in which the wave is left out of the scene, and the wave
// painted over them by the item's own paint().
//
// Only on X11 with the OpenGL scene graph at a whole device-pixel ratio; and at each main frame it
// gives the wave back to the scene, in that same frame, while the wave's place moves, anything the
// window draws above the wave (popups, menus, tooltips, sheets) reaches over it, an ancestor fades,
// scales or renders through a layer, or the pixels under it are not opaque.
//
// QQuickWindow::grabWindow() renders the scene only: grabWithSurfaces() adds the child's picture.
class WaveSurface : public QObject {
    Q_OBJECT

public:
    WaveSurface(SquigglyWave* wave, QQuickWindow* window);
    ~WaveSurface() override;

    // Whether the platform and the window's renderer allow a child surface at all.
    static bool supported(QQuickWindow* window);
    // Tests turn the surface off to compare with the wave drawn in the scene.
    static void setEnabled(bool enabled);
    static bool enabled();

    // The wave is drawn by the child window now (and left out of the scene).
    bool showing() const;
    // The wave's inputs changed: repaint the child if it shows the wave.
    void repaint();
    // What the child shows, at the main window's device pixels, and where (in the window); null when
    // it shows nothing.
    QImage picture() const;
    QRect windowRect() const;

    // grabWindow() with the pictures of the window's wave surfaces drawn in.
    static QImage grabWithSurfaces(QQuickWindow& window);

Q_SIGNALS:
    void showingChanged();

private:
    struct Capture;

    void onFrame();
    void onBackground(const QImage& image, const QRect& deviceRect);
    void setInScene(bool inScene);
    bool eligible(QRectF* sceneRect) const;

    SquigglyWave* m_wave;
    QPointer<QQuickWindow> m_window;
    std::shared_ptr<Capture> m_capture;
    QPointer<WaveSurfaceWindow> m_child;
    QImage m_background;
    QRectF m_sceneRect;       // the wave's place at the last main frame
    QRect m_childRect;        // the child's place, whole logical pixels
    QRect m_translucentRect;  // a place found not opaque: not tried again while the wave stays there
    bool m_inScene = true;
    bool m_haveLast = false;
};

}  // namespace sorvane
