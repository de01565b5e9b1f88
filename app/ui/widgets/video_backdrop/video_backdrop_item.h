#pragma once

#include <QImage>
#include <QQuickFramebufferObject>
#include <QQuickItem>

#include <memory>

namespace sorvane {

struct VideoBackdropPlayer;
struct SoftwareVideoBackdropPlayer;

// What both backdrop items share: the source, speed and pause handed to a libmpv player of the item's
// own, made when the item is first shown; its failure; the count of drawn frames. It is the item's
// second base, so moc and the QML type registry still see a plain Qt item first; the item (`Derived`)
// declares the properties, signals and invokables, forwards itemChange and makes its player in
// createPlayer().
template <typename Derived, typename PlayerPtr>
class VideoBackdropPlayback {
public:
    QString source() const { return m_source; }
    double speed() const { return m_speed; }
    void setSpeed(double speed);
    bool paused() const { return m_paused; }
    void setPaused(bool paused);
    bool failed() const { return m_failed; }
    int framesDrawn() const { return m_framesDrawn; }

    // What the player reports, for tests: the playback position (-1 when unknown) and whether it runs.
    double position() const;
    bool playerPaused() const;
    QString playerProperty(const QString& name) const;

protected:
    VideoBackdropPlayback() = default;
    ~VideoBackdropPlayback();
    VideoBackdropPlayback(const VideoBackdropPlayback&) = delete;
    VideoBackdropPlayback& operator=(const VideoBackdropPlayback&) = delete;

    // The item's itemChange: a player is made once the item is shown in a window.
    void onItemChange(QQuickItem::ItemChange change);
    void ensurePlayer();
    void fail(const QString& why);
    void applyPause();
    // A quiet, initialised player at the item's speed and pause, not yet kept, or null (the failure
    // reported).
    PlayerPtr startPlayer();
    // Opens the source in the player.
    void loadSource();
    // Reads the player's events: failures, its log, a file opened.
    void drainEvents();

    PlayerPtr m_player;
    QString m_source;
    double m_speed = 1.0;
    bool m_paused = false;
    bool m_failed = false;
    bool m_requested = false;
    int m_framesDrawn = 0;

private:
    Derived* self() { return static_cast<Derived*>(this); }
};

class VideoBackdropItem;
class SoftwareVideoBackdropItem;
using VideoBackdropItemPlayback = VideoBackdropPlayback<VideoBackdropItem, std::shared_ptr<VideoBackdropPlayer>>;
using SoftwareVideoBackdropItemPlayback =
    VideoBackdropPlayback<SoftwareVideoBackdropItem, std::unique_ptr<SoftwareVideoBackdropPlayer>>;
extern template class VideoBackdropPlayback<VideoBackdropItem, std::shared_ptr<VideoBackdropPlayer>>;
extern template class VideoBackdropPlayback<SoftwareVideoBackdropItem, std::unique_ptr<SoftwareVideoBackdropPlayer>>;

// The looped, muted video backdrop: a libmpv player of its own (apart from the music player's) drawing
// through the render API into the window's scene. Created when first shown, released when removed.
// Needs the OpenGL scene graph; SoftwareVideoBackdrop plays under the software one.
class VideoBackdropItem : public QQuickFramebufferObject, public VideoBackdropItemPlayback {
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

    void setSource(const QString& source);
    double renderScale() const { return m_renderScale; }
    void setRenderScale(double scale);

    Q_INVOKABLE double position() const { return VideoBackdropPlayback::position(); }
    Q_INVOKABLE bool playerPaused() const { return VideoBackdropPlayback::playerPaused(); }
    Q_INVOKABLE QString playerProperty(const QString& name) const { return VideoBackdropPlayback::playerProperty(name); }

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
    friend VideoBackdropPlayback;
    void createPlayer();

    double m_renderScale = 1.0;
};

// The same backdrop under the software scene graph, which draws no OpenGL: libmpv's software renderer
// draws each new video frame into a picture of modest size (the backdrop is dimmed and cropped; its long
// side stays under kMaxSide), the dim folded into its pixels, and the scene shows it scaled with a cheap
// filter. A frame is drawn only when the video has a new one, so a paused video costs nothing.
class SoftwareVideoBackdropItem : public QQuickItem, public SoftwareVideoBackdropItemPlayback {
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

    void setSource(const QString& source);
    double dim() const { return m_dim; }
    void setDim(double dim);
    // The size frames are drawn at, in pixels: the item's, shrunk to kMaxSide on the long side.
    QSize frameSize() const;
    // The last drawn frame (null before the first).
    QImage frame() const { return m_frame; }

    Q_INVOKABLE double position() const { return VideoBackdropPlayback::position(); }
    Q_INVOKABLE bool playerPaused() const { return VideoBackdropPlayback::playerPaused(); }
    Q_INVOKABLE QString playerProperty(const QString& name) const { return VideoBackdropPlayback::playerProperty(name); }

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
    friend VideoBackdropPlayback;
    friend SoftwareVideoBackdropPlayer;
    void redrawHeldFrame();
    void createPlayer();
    void openSource();
    void onWakeup();

    double m_dim = 0;
    bool m_frameChanged = false;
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
