/*
 * Draws tabs of the main screen under a chosen theme in a hidden window and turns them into a PNG
 * or GIF. ThemePreviewJob::start() decodes its arguments and launches run(), which awaits
 * ThemePreviewRenderer::capture() and stores the bytes in a file for the views. capture() builds
 * an OffscreenPage for a tab, lets it settle, grabs it and leaves multi-page or animated encoding
 * to a worker thread. The pages share one lazily made engine, whose appearance is set anew before
 * each page is created. Building and grabbing pages belong on the GUI thread.
 */
#include "theme_preview_renderer.h"

#include "core/platform/app_paths.h"
#include "core/platform/detached_task.h"
#include "core/theme/color_scheme.h"
#include "core/appearance/shell_appearance.h"
#include "core/workshop/preview_encoding.h"
#include "ui/shell/view_table.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QUuid>
#include <QtConcurrent>

#include <algorithm>
#include <memory>

namespace sorvane {

namespace {

// Suspends the caller without blocking the event loop, so the page's animations and loading go on
// meanwhile. The timer lives in the coroutine frame and thus outlasts the suspension; a negative
// time is taken as 0.
QCoro::Task<> wait(int ms) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(std::max(ms, 0));
    co_await timer;
}

// The value is 0xAARRGGBB. fromRgba() keeps its alpha, which the QColor constructor taking a QRgb
// would ignore.
QColor argb(quint32 value) { return QColor::fromRgba(value); }

// primary at `alpha` laid over the opaque background.
QColor blend(const QColor& over, double alpha, const QColor& under) {
    // Each channel is mixed by itself: 1.0 over 0.2 at alpha 0.08 gives 0.08 + 0.184 = 0.264. The
    // result is always opaque.
    return QColor::fromRgbF(float(over.redF() * alpha + under.redF() * (1 - alpha)),
                            float(over.greenF() * alpha + under.greenF() * (1 - alpha)),
                            float(over.blueF() * alpha + under.blueF() * (1 - alpha)), 1.f);
}

ColorScheme previewScheme(const CustomThemeModel& theme) {
    const QColor primary = argb(theme.primaryColor), background = argb(theme.backgroundColor);
    // Roles not set below keep the values of the default palette.
    ColorScheme scheme = ColorScheme::defaultPalette();
    scheme.dark = true;
    scheme.primary = primary;
    // Text on the primary colour turns black on a light primary and white on a dark one; exactly
    // 0.5 gives white.
    scheme.onPrimary = relativeLuminance(primary) > 0.5 ? QColor(Qt::black) : QColor(Qt::white);
    scheme.secondary = argb(theme.secondaryColor);
    scheme.onSecondary = Qt::black;
    scheme.error = QColor::fromRgba(0xFFFF647C);
    scheme.onError = Qt::black;
    scheme.surface = background;
    scheme.onSurface = QColor::fromRgba(0xFFF2F2F4);
    // The containers are the background tinted with 8 and 13 percent of the primary, already mixed
    // and opaque, whereas the outline stays translucent.
    scheme.surfaceContainer = blend(primary, 0.08, background);
    scheme.surfaceContainerHigh = blend(primary, 0.13, background);
    scheme.onSurfaceVariant = QColor::fromRgba(0xFFA9A9B2);
    scheme.outline = withAlpha(primary, 0.22);
    return scheme;
}

// The engine the previews are drawn by, made at the first preview and kept: its views' code is then
// compiled once.
struct PreviewEngine {
    // Plain pointers: the engine is a child of the application object and the page component a
    // child of the engine, so nothing here deletes them.
    QQmlEngine* engine = nullptr;
    ShellAppearance* appearance = nullptr;
    QQmlComponent* page = nullptr;
};

PreviewEngine& previewEngine() {
    static PreviewEngine made = [] {
        PreviewEngine e;
        e.engine = new QQmlEngine(QCoreApplication::instance());
        e.engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        e.appearance = ShellAppearance::createDetached(e.engine);
        // Set before any page is created, so that the views of this engine find this appearance
        // rather than the application's.
        e.engine->setProperty(ShellAppearance::kEngineOverrideProperty, QVariant::fromValue<QObject*>(e.appearance));
        e.page = new QQmlComponent(e.engine, tableViewUrl(QStringLiteral("ThemePreviewPage")), e.engine);
        return e;
    }();
    return made;
}

// One page drawn in a window that is never shown; removed with this object, also on failure.
class OffscreenPage {
public:
    // Must be checked after construction: when it is set there is no page to draw, though the
    // window may exist already.
    QString error;

    OffscreenPage(const ThemePreviewRenderer::Request& request, WorkshopPreviewPage page, bool lyrics) {
        PreviewEngine& e = previewEngine();
        // A component that is still loading counts as a failure too, since nothing here waits for
        // it.
        if (!e.page || e.page->isError() || !e.page->isReady()) {
            error = QStringLiteral("the preview page cannot be built: ") + (e.page ? e.page->errorString() : QString());
            return;
        }
        const ShellAppearance& active = ShellAppearance::instance();
        // The background look comes from the running application, the colours from the requested
        // theme. Both are in place before the page is created, so its first bindings already read
        // them.
        e.appearance->setBackground(active.backgroundLook(), active.isBackdropBright());
        e.appearance->setTheme(request.theme.buttonColor ? std::optional<QColor>(argb(*request.theme.buttonColor))
                                                         : std::nullopt,
                               previewScheme(request.theme));
        m_window = std::make_unique<QQuickWindow>();
        m_window->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
        // The window needs a real size although it is never shown, because grabWindow() draws at
        // that size.
        m_window->setGeometry(-10000, 0, preview::kPageSize.width(), preview::kPageSize.height());
        m_window->setColor(argb(request.theme.backgroundColor));
        const QVariantMap initial{
            {QStringLiteral("previewTheme"), ThemePreviewRenderer::previewThemeValue(request.theme)},
            {QStringLiteral("previewTrack"), QVariant::fromValue(request.track)},
            {QStringLiteral("tabIndex"), int(page)},
            {QStringLiteral("showLyrics"), lyrics},
            {QStringLiteral("positionMs"), double(request.positionSeconds) * 1000.0},
            {QStringLiteral("pageKey"), QStringLiteral("theme-preview-") + workshopPreviewPageName(page)},
        };
        // The initial properties are set before creation completes, so bindings and completion
        // handlers see the theme and track from the start.
        QObject* object = e.page->createWithInitialProperties(initial);
        m_item.reset(qobject_cast<QQuickItem*>(object));
        if (!m_item) {
            // Reached with null or with an object that is not an item; deleting null does nothing.
            delete object;
            error = QStringLiteral("the preview page cannot be built: ") + e.page->errorString();
            return;
        }
        // This sets the visual parent only; m_item remains the owner.
        m_item->setParentItem(m_window->contentItem());
        m_item->setSize(QSizeF(preview::kPageSize));
    }
    ~OffscreenPage() {
        // The item hangs below the window's content item, so it goes first.
        m_item.reset();
        m_window.reset();
    }
    void setPositionMs(double ms) {
        // Frame 0 of a recording asks for the position the page was created with, so nothing is
        // written then.
        if (m_item && m_item->property("positionMs").toDouble() != ms) m_item->setProperty("positionMs", ms);
    }
    QImage grab() { return m_window ? m_window->grabWindow() : QImage(); }

private:
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQuickItem> m_item;
};

QByteArray pngOf(const QImage& image) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

}  // namespace

QString workshopPreviewPageName(WorkshopPreviewPage page) {
    switch (page) {
    case WorkshopPreviewPage::home: return QStringLiteral("home");
    case WorkshopPreviewPage::search: return QStringLiteral("search");
    case WorkshopPreviewPage::library: return QStringLiteral("library");
    case WorkshopPreviewPage::player: return QStringLiteral("player");
    }
    // Reached only by a value outside the enumerators. As the switch has no default label,
    // compilers can warn when a new page lacks a case.
    return QStringLiteral("player");
}

QVariantMap ThemePreviewRenderer::previewThemeValue(const CustomThemeModel& theme) {
    // The keys are what the page reads by name. Absent paths become empty strings, so the views
    // meet no undefined values there.
    return {{QStringLiteral("id"), theme.id},
            {QStringLiteral("name"), theme.name},
            {QStringLiteral("primaryColor"), argb(theme.primaryColor)},
            {QStringLiteral("secondaryColor"), argb(theme.secondaryColor)},
            {QStringLiteral("backgroundColor"), argb(theme.backgroundColor)},
            {QStringLiteral("particleEffect"), theme.particleEffect},
            {QStringLiteral("particleDensity"), theme.particleDensity},
            {QStringLiteral("particleSpeed"), theme.particleSpeed},
            {QStringLiteral("customParticleType"), theme.customParticleType},
            {QStringLiteral("customParticleSize"), theme.customParticleSize},
            {QStringLiteral("customParticleImagePath"), theme.customParticleImagePath.value_or(QString())},
            {QStringLiteral("visualizerStyle"), theme.visualizerStyle},
            {QStringLiteral("backgroundPath"), theme.backgroundPath.value_or(QString())},
            {QStringLiteral("customCoverPath"), theme.customCoverPath.value_or(QString())}};
}

QCoro::Task<PreviewCapture> ThemePreviewRenderer::capture(Request request) {
    // The request is a by-value parameter and so lives in the coroutine frame; this reference to
    // it stays valid across the suspensions.
    auto progress = [&request](double value) {
        if (request.progress) request.progress(value);
    };
    QList<WorkshopPreviewPage> pages;
    // Repeated pages are dropped and the first order is kept: library, home, library becomes
    // library, home. The count after this step decides between the single-page and multi-page
    // results.
    for (WorkshopPreviewPage page : request.pages)
        if (!pages.contains(page)) pages << page;
    if (pages.isEmpty()) pages << WorkshopPreviewPage::player;
    // Holds a recording to between 8 and 64 frames: 0 seconds counts as 1, and 20 as 8.
    const int gifSeconds = std::clamp(request.gifSeconds, 1, 8);
    PreviewCapture result;

    // A single animated page is filmed as it moves; several animated pages become a slideshow of
    // stills further down.
    if (pages.size() == 1 && request.animated) {
        QList<QByteArray> frames;
        {
            // The inner scope destroys the page and its window before encoding starts; only the
            // raw frames outlive it.
            OffscreenPage page(request, pages[0], request.showLyrics && pages[0] == WorkshopPreviewPage::player);
            if (!page.error.isEmpty()) {
                result.error = page.error;
                co_return result;
            }
            co_await wait(request.settleMs);
            const int count = gifSeconds * 8;
            for (int i = 0; i < count; ++i) {
                // The song position moves by a fixed step per frame, whatever time the grabs
                // really take, so the lyrics and progress advance evenly in the result.
                page.setPositionMs(request.positionSeconds * 1000.0 + i * preview::kFrameMs);
                // Gives the bindings and animations time to follow the new position before the
                // grab.
                co_await wait(65);
                QImage image = page.grab();
                if (image.isNull()) {
                    result.error = QStringLiteral("the page could not be captured");
                    co_return result;
                }
                // With four bytes per pixel the rows have no padding, so the buffer is exactly
                // width times height times 4 bytes, as a raw frame needs.
                image = image.scaled(preview::kCellSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_RGBA8888);
                // Copies the pixels, since the image ends with this pass of the loop.
                frames << QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
                // Filming takes the first three quarters of the progress: frame 12 of 24 reports
                // 0.375.
                progress(double(i + 1) / count * 0.75);
            }
        }
        progress(0.8);
        // The future is made before the co_await: g++ 12 destroys a temporary inside one twice.
        QFuture<QByteArray> encoding = QtConcurrent::run([frames] { return preview::encodeFrames(frames, preview::kCellSize); });
        result.bytes = co_await encoding;
        if (result.bytes.isEmpty()) result.error = QStringLiteral("the GIF could not be encoded");
        progress(1.0);
        co_return result;
    }

    QList<QByteArray> pngs;
    double reported = -1;
    for (int i = 0; i < pages.size(); ++i) {
        // Built and destroyed within one pass, so this call holds only one page at a time.
        OffscreenPage page(request, pages[i], request.showLyrics && pages[i] == WorkshopPreviewPage::player);
        if (!page.error.isEmpty()) {
            result.error = page.error;
            co_return result;
        }
        co_await wait(request.settleMs);
        const QImage image = page.grab();
        if (image.isNull()) {
            result.error = QStringLiteral("the page could not be captured");
            co_return result;
        }
        // On a screen with a device pixel ratio of 2 the grab has twice the width and height;
        // scaling brings the PNG back to the page size.
        pngs << pngOf(image.size() == preview::kPageSize
                          ? image
                          : image.scaled(preview::kPageSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        // Four pages report 0.18, 0.36, 0.54 and 0.72.
        const double value = double(i + 1) / pages.size() * 0.72;
        if (value != reported) progress(reported = value);
    }
    // Only a still page gets here, as the animated single page has returned above; its PNG is the
    // result and needs no further encoding.
    if (pages.size() == 1) {
        progress(1.0);
        result.bytes = pngs[0];
        co_return result;
    }
    progress(0.8);
    const bool animated = request.animated;
    // The lambda holds its own copies, so the worker thread never touches the coroutine frame.
    QFuture<QByteArray> encoding = QtConcurrent::run([pngs, animated, gifSeconds] {
        return animated ? preview::encodePageSlideshow(pngs, gifSeconds) : preview::composeContactSheet(pngs);
    });
    result.bytes = co_await encoding;
    if (result.bytes.isEmpty()) result.error = QStringLiteral("the preview could not be encoded");
    progress(1.0);
    co_return result;
}

// ---- for views

ThemePreviewJob::ThemePreviewJob(QObject* parent) : QObject(parent) {}
// The file lives no longer than the job, so imageUrl must not be used after it.
ThemePreviewJob::~ThemePreviewJob() { removeFile(); }

void ThemePreviewJob::removeFile() {
    if (!m_file.isEmpty()) QFile::remove(m_file);
    m_file.clear();
}

void ThemePreviewJob::setProgress(double value) {
    if (value == m_progress) return;
    m_progress = value;
    Q_EMIT progressChanged();
}

void ThemePreviewJob::clear() {
    // Makes a run() still waiting for its capture find a foreign number and drop its outcome. The
    // capture itself is not cancelled.
    ++m_generation;
    m_running = false;
    m_error.clear();
    m_bytes.clear();
    m_url.clear();
    m_gif = false;
    removeFile();
    setProgress(0);
    Q_EMIT changed();
}

void ThemePreviewJob::start(const QString& themeJson, const QVariant& track, const QVariantList& pages, bool animated,
                            int gifSeconds, int positionSeconds, bool showLyrics) {
    const auto theme = CustomThemeModel::decodeJson(themeJson.toUtf8());
    ThemePreviewRenderer::Request request;
    if (theme) request.theme = *theme;
    // A variant that holds no track yields a default one.
    request.track = track.value<Track>();
    // Indices are forced into the enum's range: -1 becomes home and 7 becomes player. A value that
    // is no number reads as 0, thus home.
    for (const QVariant& page : pages) request.pages << WorkshopPreviewPage(std::clamp(page.toInt(), 0, 3));
    request.animated = animated;
    request.gifSeconds = gifSeconds;
    request.positionSeconds = positionSeconds;
    request.showLyrics = showLyrics;
    if (!theme) {
        m_error = QStringLiteral("the theme cannot be read");
        Q_EMIT changed();
        Q_EMIT finished(false);
        return;
    }
    // The wrapper turns the bool task into one without a result; views learn the outcome from
    // finished(). The task is passed as a parameter because a capture would die with the temporary
    // lambda, while parameters are kept in the coroutine frame.
    startLogged([](QCoro::Task<bool> task) -> QCoro::Task<> { co_await std::move(task); }(run(std::move(request))),
                QStringLiteral("[ThemePreviewRenderer] "), "capture");
}

QCoro::Task<bool> ThemePreviewJob::run(ThemePreviewRenderer::Request request) {
    // The job may be destroyed while the capture is awaited; this pointer then turns null.
    QPointer<ThemePreviewJob> self(this);
    const int generation = ++m_generation;
    m_running = true;
    m_error.clear();
    m_bytes.clear();
    m_url.clear();
    removeFile();
    setProgress(0);
    Q_EMIT changed();
    // Reports from a superseded run are ignored, so the progress does not jump between two
    // renders.
    request.progress = [self, generation](double value) {
        if (self && self->m_generation == generation) self->setProgress(value);
    };
    const PreviewCapture capture = co_await ThemePreviewRenderer::capture(std::move(request));
    // The pointer is tested first, since m_generation must not be read from a destroyed job.
    if (!self || generation != m_generation) co_return false;
    m_running = false;
    if (!capture.ok()) {
        m_error = capture.error.isEmpty() ? QStringLiteral("empty preview") : capture.error;
    } else if (m_limit > 0 && capture.bytes.size() > m_limit) {
        // A limit of 0 or less means none, and a preview of exactly the limit still passes.
        m_error = m_limitMessage;
    } else {
        m_bytes = capture.bytes;
        // The kind is read from the bytes themselves, and the file's suffix follows it.
        m_gif = m_bytes.startsWith("GIF8");
        const QString folder = AppPaths::cache() + QStringLiteral("/theme_previews");
        QDir().mkpath(folder);
        // A fresh random name gives each result a new address; QML caches images by address and
        // could otherwise go on showing the former picture.
        m_file = folder + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces)
            + (m_gif ? QStringLiteral(".gif") : QStringLiteral(".png"));
        QFile file(m_file);
        // A short write counts as a failure too. m_file keeps the name even then, so the next
        // removeFile() clears away what was written.
        if (file.open(QIODevice::WriteOnly) && file.write(m_bytes) == m_bytes.size()) {
            file.close();
            m_url = QUrl::fromLocalFile(m_file);
        } else {
            m_error = QStringLiteral("the preview cannot be stored: ") + file.errorString();
            m_bytes.clear();
        }
    }
    // The state is complete before either signal, so handlers already see running as false and the
    // final address or error.
    Q_EMIT changed();
    Q_EMIT finished(m_error.isEmpty());
    co_return m_error.isEmpty();
}

}  // namespace sorvane
