#pragma once

#include <QImage>
#include <QQuickFramebufferObject>
#include <QQuickItem>

#include <memory>

namespace sorvane {

struct VideoBackdropPlayer;

// The looped, muted video backdrop: a libmpv player of its own (apart from the music player's) drawing
// through the render API into the window's scene. Created when first shown, released when removed.
// Needs the OpenGL scene graph; SoftwareVideoBackdrop plays under the software one.
class VideoBackdropItem : public QQuickFramebufferObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(VideoBackdrop)
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(double speed READ speed WRITE setSpeed NOTIFY speedChanged)
    // Held on its frame (the freeze rule).
    Q_PROPERTY(bool paused READ paused WRITE setPaused NOTIFY pausedChanged)
    // The drawn video's size against the item's: a blurred backdrop loses nothing at a fraction of it.
    Q_PROPERTY(double renderScale READ renderScale WRITE setRenderScale NOTIFY renderScaleChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)
    Q_PROPERTY(int framesDrawn READ framesDrawn NOTIFY framesDrawnChanged)

public:
    explicit VideoBackdropItem(QQuickItem* parent = nullptr);
    ~VideoBackdropItem() override;

    QString source() const { return m_source; }
    void setSource(const QString& source);
    double speed() const { return m_speed; }
    void setSpeed(double speed);
    bool paused() const { return m_paused; }
    void setPaused(bool paused);
    double renderScale() const { return m_renderScale; }
    void setRenderScale(double scale);
    bool failed() const { return m_failed; }
    int framesDrawn() const { return m_framesDrawn; }

    // What the player reports, for tests: the playback position (-1 when unknown) and whether it runs.
    Q_INVOKABLE double position() const;
    Q_INVOKABLE bool playerPaused() const;
    Q_INVOKABLE QString playerProperty(const QString& name) const;

    Renderer* createRenderer() const override;

    // The render thread's report of a drawn frame.
    void noteFrameDrawn();

Q_SIGNALS:
    void sourceChanged();
    void speedChanged();
    void pausedChanged();
    void renderScaleChanged();
    void stateChanged();
    void framesDrawnChanged();
    void renderTargetReady();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;

private:
    void ensurePlayer();
    void createPlayer();
    void fail(const QString& why);
    void drainEvents();
    void applyPause();

    std::shared_ptr<VideoBackdropPlayer> m_player;
    QString m_source;
    double m_speed = 1.0;
    bool m_paused = false;
    double m_renderScale = 1.0;
    bool m_failed = false;
    bool m_requested = false;
    int m_framesDrawn = 0;
};

// The same backdrop under the software scene graph, which draws no OpenGL: libmpv's software renderer
// draws each new video frame into a picture of modest size (the backdrop is dimmed and cropped; its long
// side stays under kMaxSide), the dim folded into its pixels, and the scene shows it scaled with a cheap
// filter. A frame is drawn only when the video has a new one, so a paused video costs nothing.
class SoftwareVideoBackdropItem : public QQuickItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(SoftwareVideoBackdrop)
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(double speed READ speed WRITE setSpeed NOTIFY speedChanged)
    Q_PROPERTY(bool paused READ paused WRITE setPaused NOTIFY pausedChanged)
    // The share of black laid over the video (0 to 1), folded into each frame's pixels: no extra
    // full-window layer to blend.
    Q_PROPERTY(double dim READ dim WRITE setDim NOTIFY dimChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)
    Q_PROPERTY(int framesDrawn READ framesDrawn NOTIFY framesDrawnChanged)

public:
    static constexpr int kMaxSide = 640;

    explicit SoftwareVideoBackdropItem(QQuickItem* parent = nullptr);
    ~SoftwareVideoBackdropItem() override;

    QString source() const { return m_source; }
    void setSource(const QString& source);
    double speed() const { return m_speed; }
    void setSpeed(double speed);
    bool paused() const { return m_paused; }
    void setPaused(bool paused);
    double dim() const { return m_dim; }
    void setDim(double dim);
    bool failed() const { return m_failed; }
    int framesDrawn() const { return m_framesDrawn; }
    // The size frames are drawn at, in pixels: the item's, shrunk to kMaxSide on the long side.
    QSize frameSize() const;
    // The last drawn frame (null before the first).
    QImage frame() const { return m_frame; }

    Q_INVOKABLE double position() const;
    Q_INVOKABLE bool playerPaused() const;
    Q_INVOKABLE QString playerProperty(const QString& name) const;

Q_SIGNALS:
    void sourceChanged();
    void speedChanged();
    void pausedChanged();
    void dimChanged();
    void stateChanged();
    void framesDrawnChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;

private:
    struct Player;
    void redrawHeldFrame();
    void ensurePlayer();
    void createPlayer();
    void openSource();
    void fail(const QString& why);
    void onWakeup();
    void renderFrame();

    std::unique_ptr<Player> m_player;
    QString m_source;
    double m_speed = 1.0;
    bool m_paused = false;
    double m_dim = 0;
    bool m_failed = false;
    bool m_requested = false;
    bool m_wakeupQueued = false;
    bool m_frameChanged = false;
    int m_framesDrawn = 0;
    QImage m_frame;
};

// Whether the window draws with OpenGL (the video backdrop can play) or with the software scene graph.
class VideoBackdropSupport : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE bool canPlayIn(QQuickItem* item) const;
    // Whether shader effects (the blur) draw: not under the software scene graph.
    Q_INVOKABLE bool drawsEffectsIn(QQuickItem* item) const;
};

}  // namespace sorvane
