/*
 * Measures how bright the picture behind the interface is and reports the verdict to
 * BackgroundService. A changed input queues build(), which picks the picture with choose() and
 * waits for a frame before afterFrame() starts the work. A file is decoded on a pool thread, an
 * address goes through the image loader first, and both end in finish(). Each build takes a new
 * generation number, by which late results of older ones are recognised.
 */
#include "backdrop_brightness.h"

#include "core/appearance/background_service.h"
#include "ui/widgets/network_image_loader.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QPointer>
#include <QQuickWindow>
#include <QThreadPool>
#include <QTimer>

#include <cmath>

namespace sorvane {

namespace {

constexpr int kTimeLimitMs = 8000;

}  // namespace

// The signature names what is measured, so build() can tell whether anything relevant changed. A
// local file wins over the address, and at most one of file and url is filled.
BackdropBrightnessSampler::Choice BackdropBrightnessSampler::choose(const QString& mode, const QString& local,
                                                                    const QString& url, const QString& custom, double dim) {
    // Three decimals limit how fine a dim change counts: 0.5 and 0.5004 both give 0.500, so the
    // second starts no new sample.
    const QString d = QString::number(dim, 'f', 3);
    if (mode == QLatin1String("blurredArtwork")) {
        if (!local.isEmpty()) return {QStringLiteral("artwork:file:%1:%2").arg(local, d), local, {}};
        if (!url.isEmpty()) return {QStringLiteral("artwork:url:%1:%2").arg(url, d), {}, url};
        return {QStringLiteral("artwork:none:") + d, {}, {}};
    }
    if (mode == QLatin1String("customImage")) {
        if (!custom.isEmpty()) return {QStringLiteral("custom:%1:%2").arg(custom, d), custom, {}};
        return {QStringLiteral("custom:none:") + d, {}, {}};
    }
    // Other modes have no picture to measure, so changes to the artwork or custom path leave their
    // signature alone.
    return {mode + QLatin1Char(':') + d, {}, {}};
}

double BackdropBrightnessSampler::srgbToLinear(double x) {
    // Takes a channel in the range 0 to 1; for example 0.5 becomes about 0.214.
    return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
}

double BackdropBrightnessSampler::meanLuminance(const QImage& source) {
    // -1 marks a picture that could not be measured, which no real mean can be.
    if (source.isNull() || source.width() <= 0 || source.height() <= 0) return -1;
    const QImage image = source.convertToFormat(QImage::Format_RGBA8888);
    double sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            const uchar* p = row + 4 * x;
            // The stored channel values are weighted as they are and alpha is ignored. A pure
            // green pixel adds 0.7152, and an image half black and half white averages 0.5.
            sum += (0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2]) / 255.0;
        }
    }
    return sum / (double(image.width()) * image.height());
}

double BackdropBrightnessSampler::measureFile(const QString& path) {
    QImageReader reader(path);
    // The content decides the format, so a file with a wrong or missing extension can still be
    // read.
    reader.setDecideFormatFromContent(true);
    // Shrinking to 24 by 24 leaves 576 pixels to average, and the proportions do not matter for a
    // mean. A failed read gives a null image and so -1.
    reader.setScaledSize(QSize(24, 24));
    return meanLuminance(reader.read());
}

BackdropBrightnessSampler::BackdropBrightnessSampler(QQuickItem* parent) : QQuickItem(parent) {
    connect(this, &BackdropBrightnessSampler::inputsChanged, this, &BackdropBrightnessSampler::scheduleBuild);
}

BackdropBrightnessSampler::~BackdropBrightnessSampler() = default;

// Each generated setter ignores an equal value; a real change emits inputsChanged, which the
// constructor ties to scheduleBuild().
#define SORVANE_SETTER(name, field, type)                 \
    void BackdropBrightnessSampler::name(type v) {        \
        if (v == field) return;                           \
        field = v;                                        \
        Q_EMIT inputsChanged();                           \
    }
SORVANE_SETTER(setMode, m_mode, const QString&)
SORVANE_SETTER(setLocalArtworkPath, m_local, const QString&)
SORVANE_SETTER(setArtworkUrl, m_url, const QString&)
SORVANE_SETTER(setArtworkHeaders, m_headers, const QVariantMap&)
SORVANE_SETTER(setCustomPath, m_custom, const QString&)
SORVANE_SETTER(setDim, m_dim, double)
#undef SORVANE_SETTER

// Several inputs change together (a track change moves the path and the address): one build for them.
void BackdropBrightnessSampler::scheduleBuild() {
    if (m_buildQueued) return;
    m_buildQueued = true;
    QMetaObject::invokeMethod(this, [this] {
        // Cleared before build(), so an input that changes during the build queues another one.
        m_buildQueued = false;
        build();
    }, Qt::QueuedConnection);
}

void BackdropBrightnessSampler::build() {
    if (m_mode.isEmpty()) return;
    Choice choice = choose(m_mode, m_local, m_url, m_custom, m_dim);
    if (m_hasSignature && choice.signature == m_signature) return;
    m_signature = choice.signature;
    m_hasSignature = true;
    const int generation = ++m_generation;
    Q_EMIT sampled();
    const double dim = m_dim;
    // After the frame that shows the new backdrop has been drawn.
    QQuickWindow* w = window();
    if (w && w->isExposed()) {
        // Held in a shared pointer because the lambda must disconnect itself, and the connection
        // exists only after connect() returns.
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = connect(w, &QQuickWindow::frameSwapped, this, [this, connection, generation, choice, dim] {
            disconnect(*connection);
            afterFrame(generation, choice, dim);
        }, Qt::QueuedConnection);
        // An idle window may draw no frame by itself, and then the callback would not come.
        w->update();
    } else {
        // A window that is not exposed swaps no frames, so the next turn of the event loop has to
        // do.
        QTimer::singleShot(0, this, [this, generation, choice, dim] { afterFrame(generation, choice, dim); });
    }
}

void BackdropBrightnessSampler::afterFrame(int generation, Choice choice, double dim) {
    // A newer build has taken over and will report for itself.
    if (generation != m_generation) return;
    // The backdrop counts as not bright until its own measurement arrives, so the last picture's
    // verdict does not linger.
    BackgroundService::instance().setBackdropBrightness(false);
    if (choice.file.isEmpty() && choice.url.isEmpty()) {
        ++m_measured;
        Q_EMIT measuredChanged();
        return;
    }
    QPointer<BackdropBrightnessSampler> self(this);
    // Shared by the timer, the loader check and the pool result, so that only the first to settle
    // calls finish(). It is read and written on the item's thread alone, so a plain bool is
    // enough.
    auto done = std::make_shared<bool>(false);
    // A measurement that takes longer counts as none (not bright); a late result is then dropped.
    QTimer::singleShot(kTimeLimitMs, this, [this, done, generation, dim] {
        if (*done) return;
        *done = true;
        finish(generation, -1, dim);
    });
    auto measure = [self, done, generation, dim](const QString& file) {
        QThreadPool::globalInstance()->start([self, done, generation, dim, file] {
            const double luminance = measureFile(file);
            // Posted to the application object because the item may be gone by now; self is
            // checked back on the main thread, where the item is deleted.
            QMetaObject::invokeMethod(QCoreApplication::instance(), [self, done, generation, dim, luminance] {
                if (!self || *done) return;
                *done = true;
                self->finish(generation, luminance, dim);
            }, Qt::QueuedConnection);
        });
    };
    if (!choice.file.isEmpty()) {
        measure(choice.file);
        return;
    }
    // Through the same cached loader as the picture itself (with the source's request headers).
    auto* loader = new NetworkImageLoader(this);
    loader->setHeaders(m_headers);
    auto check = [loader, measure, done, generation, dim, this] {
        // The time limit has already settled this sample, so the loader is only disposed of.
        if (*done) {
            loader->deleteLater();
            return;
        }
        if (loader->status() == NetworkImageLoader::Status::Ready) {
            measure(loader->localUrl().toLocalFile());
            loader->deleteLater();
        } else if (loader->status() == NetworkImageLoader::Status::Error) {
            *done = true;
            finish(generation, -1, dim);
            loader->deleteLater();
        }
    };
    connect(loader, &NetworkImageLoader::stateChanged, this, check);
    loader->setSource(choice.url);
    // A picture that is ready as soon as the source is set may bring no further signal, so the
    // state is also checked once by hand.
    check();
}

void BackdropBrightnessSampler::finish(int generation, double luminance, double dim) {
    // Counted even for an outdated or hidden sample, so the counter tells that a measurement
    // ended, not that its verdict was used.
    ++m_measured;
    Q_EMIT measuredChanged();
    // Only the newest sample counts, and only while the backdrop is shown.
    if (generation != m_generation || !isVisible()) return;
    // A failed or timed out measurement comes in as -1 and so reports not bright. The dim value is
    // the one taken when the build began.
    BackgroundService::instance().setBackdropBrightness(luminance >= 0 && isBright(luminance, dim));
}

}  // namespace sorvane
