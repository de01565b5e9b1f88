/*
 * Decodes an animated picture whole on a pool thread and plays it in a Qt Quick item by elapsed
 * time. A new path goes through load() to the decoder, whose result comes back to adopt() on the
 * application's thread. From there the ticker drives onTick(), which asks GifFrameClock whether
 * the frame changed and requests a repaint only then. updatePaintNode() picks the texture at the
 * clock's index, so images, durations and textures must keep the same order, and m_texturesStale
 * tells it when to rebuild them.
 */
#include "gif_frame_player.h"

#include "core/appearance/background_service.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPointer>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>
#include <QThreadPool>

#include <algorithm>

namespace sorvane {

double GifFrameClock::clampSpeed(double speed) { return std::clamp(speed, 0.1, 4.0); }

void GifFrameClock::setDurations(std::vector<int> durationsMs) {
    m_durations = std::move(durationsMs);
    reset();
}

void GifFrameClock::reset() {
    m_index = 0;
    m_accumulatedMs = 0;
    m_previousUs = 0;
}

// Returns true when the shown frame changed. A previous time of 0 means that no tick has been
// recorded yet, so the first call only stores its time, and callers must pass values above 0.
bool GifFrameClock::tick(qint64 elapsedUs, double speed, bool frozen) {
    if (m_durations.size() <= 1) return false;
    if (m_previousUs == 0) {
        m_previousUs = elapsedUs;
        return false;
    }
    const qint64 stepUs = elapsedUs - m_previousUs;
    m_previousUs = elapsedUs;
    // Frozen, time passes without counting: the picture resumes where it stood.
    if (frozen || stepUs <= 0) return false;
    m_accumulatedMs += stepUs / 1000.0 * clampSpeed(speed);
    bool moved = false;
    // A long step can pass several frames, and the remainder carries over. With frames of 50 and
    // 100 ms, a 40 ms step at speed 2 adds 80 ms: the index goes from 0 to 1 and 30 ms stay. The
    // loop ends only because the durations add up to more than zero.
    while (m_accumulatedMs >= m_durations[size_t(m_index)]) {
        m_accumulatedMs -= m_durations[size_t(m_index)];
        m_index = (m_index + 1) % int(m_durations.size());
        moved = true;
    }
    return moved;
}

GifFrames decodeAnimatedImage(const QString& path) {
    GifFrames out;
    if (!QFileInfo(path).isFile()) {
        out.missing = true;
        return out;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        out.error = file.errorString();
        return out;
    }
    QImageReader reader(&file);
    // The file's bytes choose the decoder, so a wrong extension does not matter.
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead()) {
        out.error = reader.errorString();
        return out;
    }
    for (int i = 0;; ++i) {
        if (i > 0 && !reader.canRead()) break;
        QImage image = reader.read();
        if (image.isNull()) {
            // A reader that gave nothing at all failed; one that ran out after a frame is at the end.
            if (out.images.empty()) out.error = reader.errorString();
            break;
        }
        out.images.push_back(image.convertToFormat(QImage::Format_RGBA8888_Premultiplied));
        // The delay of the frame just read.
        out.durationsMs.push_back(GifFrameClock::frameDurationMs(reader.nextImageDelay()));
    }
    return out;
}

GifFramePlayerItem::GifFramePlayerItem(QQuickItem* parent) : QQuickItem(parent), m_ticker([this] { onTick(); }) {
    setFlag(ItemHasContents, true);
    connect(&BackgroundService::instance(), &BackgroundService::animationsFrozenChanged, this,
            &GifFramePlayerItem::updateTicker);
}

GifFramePlayerItem::~GifFramePlayerItem() { m_ticker.setRunning(false); }

void GifFramePlayerItem::setPath(const QString& path) {
    if (path == m_path) return;
    m_path = path;
    Q_EMIT pathChanged();
    // The same file as the last good load plays on; anything else (a failed or unfinished load) loads again.
    if (path != m_loadedPath || m_frames.empty()) load();
}

void GifFramePlayerItem::setFit(const QString& fit) {
    if (fit == m_fit) return;
    m_fit = fit;
    Q_EMIT fitChanged();
    update();
}

void GifFramePlayerItem::setPlaybackSpeed(double speed) {
    if (speed == m_speed) return;
    // Takes effect at the next tick; nothing is reloaded.
    m_speed = speed;
    Q_EMIT playbackSpeedChanged();
}

// Failure is tested first because a failed load also leaves no frames, which would otherwise read
// as "loading".
QString GifFramePlayerItem::status() const {
    if (m_failed) return QStringLiteral("failed");
    if (m_loading || m_frames.empty()) return QStringLiteral("loading");
    return m_frames.size() > 1 ? QStringLiteral("playing") : QStringLiteral("still");
}

// Stops the ticker without touching m_ticking; the updateTicker() call that follows in load()
// finds no frames, clears the flag and signals the change.
void GifFramePlayerItem::releaseFrames() {
    m_ticker.setRunning(false);
    m_frames.clear();
    m_clock.setDurations({});
    m_texturesStale = true;
}

void GifFramePlayerItem::load() {
    releaseFrames();
    m_loading = true;
    m_failed = false;
    // Each load takes a new number, which makes earlier ones obsolete. If load 1 finishes after
    // load 2 has begun, adopt() sees 1 against 2 and drops the frames.
    const quint64 generation = ++m_generation;
    updateTicker();
    Q_EMIT statusChanged();
    Q_EMIT frameChanged();
    update();
    if (m_path.isEmpty()) {
        m_loading = false;
        m_failed = true;
        Q_EMIT statusChanged();
        return;
    }
    // The worker uses only its copy of the path. The guarded pointer is tested in the queued call,
    // on the application's thread, since the item may be destroyed during decoding.
    QPointer<GifFramePlayerItem> self(this);
    const QString path = m_path;
    QThreadPool::globalInstance()->start([self, generation, path] {
        GifFrames frames = decodeAnimatedImage(path);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, generation, frames = std::move(frames)]() mutable {
                // A load overtaken by a newer one, or for a view already gone, releases what it decoded.
                if (self) self->adopt(generation, std::move(frames));
            },
            Qt::QueuedConnection);
    });
}

void GifFramePlayerItem::adopt(quint64 generation, GifFrames frames) {
    if (generation != m_generation) return;
    m_loading = false;
    if (frames.missing || !frames.error.isEmpty()) {
        if (!frames.missing)
            qDebug().noquote() << QStringLiteral("[GifFramePlayer] Error loading file %1: %2").arg(m_path, frames.error);
        m_failed = true;
        Q_EMIT statusChanged();
        update();
        return;
    }
    m_frames = std::move(frames.images);
    m_clock.setDurations(std::move(frames.durationsMs));
    // m_path is still the path this load began with: while no frames are held, every path change
    // starts another load and so a new generation.
    m_loadedPath = m_path;
    m_texturesStale = true;
    Q_EMIT statusChanged();
    Q_EMIT frameChanged();
    updateTicker();
    update();
}

void GifFramePlayerItem::updateTicker() {
    // Held still (frozen, hidden or nothing to animate) the ticker stops; a resume only records its
    // first tick, so no time is caught up.
    const bool run = m_frames.size() > 1 && !BackgroundService::instance().animationsFrozen() && isVisible() && window();
    // Acting only on a change keeps repeated calls from restarting the clock in the middle of
    // playback.
    if (run == m_ticking) return;
    m_ticking = run;
    if (run) {
        m_clock.restartTicks();
        m_wall.start();
        // With a time source set the ticker stays off although m_ticking is true, so onTick() has
        // to be called from elsewhere.
        if (!m_timeSource) m_ticker.setRunning(true);
    } else {
        m_ticker.setRunning(false);
    }
    Q_EMIT tickingChanged();
}

void GifFramePlayerItem::onTick() {
    if (!m_ticking) return;
    // The first tick after a start reports no elapsed time.
    const qint64 elapsed = m_timeSource ? m_timeSource() : m_wall.nsecsElapsed() / 1000;
    // The floor of 1 keeps a zero reading from looking like "no tick yet" to the clock.
    if (m_clock.tick(std::max<qint64>(elapsed, 1), m_speed, BackgroundService::instance().animationsFrozen())) {
        Q_EMIT frameChanged();
        update();
    }
}

void GifFramePlayerItem::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange || change == ItemVisibleHasChanged) updateTicker();
    // Textures belong to one window's scene graph, so another window needs its own.
    if (change == ItemSceneChange) m_texturesStale = true;
}

namespace {

// The textures of every frame, made once per load; a frame change only swaps the image node's texture.
class GifNode : public QSGNode {
public:
    // The image node does not own its texture by default, so the textures are deleted here, while
    // the image node goes with its parent.
    ~GifNode() override { qDeleteAll(textures); }
    std::vector<QSGTexture*> textures;
    QSGImageNode* image = nullptr;
};

}  // namespace

// Under the threaded render loop this runs on the render thread while the GUI thread is blocked,
// which lets it read the frames and the clock without a lock.
QSGNode* GifFramePlayerItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    auto* node = static_cast<GifNode*>(old);
    if (m_frames.empty() || width() <= 0 || height() <= 0) {
        delete node;
        // The textures went with the node, so the next paint that has frames and a size must build
        // them again.
        m_texturesStale = true;
        return nullptr;
    }
    if (!node || m_texturesStale) {
        delete node;
        node = new GifNode;
        for (const QImage& frame : m_frames) node->textures.push_back(window()->createTextureFromImage(frame));
        node->image = window()->createImageNode();
        node->image->setFiltering(QSGTexture::Linear);
        node->appendChildNode(node->image);
        m_texturesStale = false;
    }
    const int index = std::clamp(m_clock.index(), 0, int(node->textures.size()) - 1);
    QSGTexture* texture = node->textures[size_t(index)];
    node->image->setTexture(texture);
    const QSizeF source = m_frames.front().size();
    const QRectF box(0, 0, width(), height());
    if (m_fit == QLatin1String("contain")) {
        // The smaller ratio fits the whole picture: 200x100 in a 400x400 box gives a scale of 2,
        // drawn at 400x200 with 100 above and below.
        const double s = std::min(box.width() / source.width(), box.height() / source.height());
        const QSizeF drawn = source * s;
        node->image->setRect(QRectF(QPointF((box.width() - drawn.width()) / 2, (box.height() - drawn.height()) / 2), drawn));
        node->image->setSourceRect(QRectF(QPointF(0, 0), source));
    } else {
        // Cover: the box filled, the picture's overflow cropped evenly on both sides.
        const double s = std::max(box.width() / source.width(), box.height() / source.height());
        // The box is measured in source pixels here: 200x100 in a 400x400 box gives a scale of 4,
        // so a 100x100 part starting at x 50 is shown.
        const QSizeF shown(box.width() / s, box.height() / s);
        node->image->setRect(box);
        node->image->setSourceRect(QRectF(QPointF((source.width() - shown.width()) / 2, (source.height() - shown.height()) / 2), shown));
    }
    return node;
}

}  // namespace sorvane
