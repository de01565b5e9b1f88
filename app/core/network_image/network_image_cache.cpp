/*
 * Fetches pictures over HTTP and keeps each in one folder under a name derived from its address. A
 * request tries the disk, then the table of running downloads, and only then the network. The
 * table is shared by all fetches, so an entry must go in before the first wait and come out before
 * the waiters are woken.
 */
#include "network_image_cache.h"

#include "core/platform/app_paths.h"
#include "core/platform/json_file.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include <qcorosignal.h>

namespace sorvane {

NetworkImageCache& NetworkImageCache::instance() {
    static NetworkImageCache cache;
    return cache;
}

QString NetworkImageCache::directory() const {
    if (!m_directory.isEmpty()) return m_directory;
    return QDir(AppPaths::cache()).filePath(QStringLiteral("image_cache"));
}

void NetworkImageCache::setDirectory(const QString& directory) { m_directory = directory; }

// The digest covers the encoded address with its query, so "a.png?s=1" and "a.png?s=2" are two
// files. Request headers are not part of the key.
QString NetworkImageCache::keyFor(const QUrl& url) {
    return QString::fromLatin1(
        QCryptographicHash::hash(url.toString(QUrl::FullyEncoded).toUtf8(), QCryptographicHash::Sha1).toHex());
}

QString NetworkImageCache::cachedPath(const QUrl& url) const {
    const QString path = QDir(directory()).filePath(keyFor(url));
    const QFileInfo info(path);
    // A zero-length file counts as a miss and is downloaded again.
    return info.isFile() && info.size() > 0 ? path : QString();
}

QCoro::Task<QString> NetworkImageCache::fetch(QUrl url, HttpHeaders headers) {
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) co_return QString();
    if (QString hit = cachedPath(url); !hit.isEmpty()) co_return hit;

    const QString key = keyFor(url);
    // The shared pointer keeps the entry alive for this waiter after download() has removed it
    // from the table.
    if (const auto pending = m_inFlight.value(key)) {
        // Another view is already downloading this address: wait for that one answer.
        if (!pending->finished) co_await qCoro(pending.get(), &PendingImage::done);
        co_return QString(pending->path);
    }
    co_return co_await download(std::move(url), std::move(headers), key);
}

QCoro::Task<QString> NetworkImageCache::download(QUrl url, HttpHeaders headers, QString key) {
    const auto pending = std::make_shared<PendingImage>();
    m_inFlight.insert(key, pending);
    QNetworkAccessManager* client = m_client ? m_client.data() : HttpClientFactory::shared();
    HttpRequestOptions options;
    options.headers = std::move(headers);
    options.timeoutMs = kTimeoutMs;
    options.maxBodyBytes = httplimits::kImage;
    const HttpResponse response = co_await httpRequest(client, url, options);

    QString path;
    // The limit is 25 * 1024 * 1024 = 26214400 bytes, and a body of exactly that size still
    // passes.
    if (response.ok() && !response.body.isEmpty() && response.body.size() <= kMaxBytes) {
        // Error pages come back as 200 from some hosts; keep only what decodes as a picture.
        QByteArray body = response.body;
        QBuffer buffer(&body);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        if (reader.canRead()) {
            QDir().mkpath(directory());
            const QString target = QDir(directory()).filePath(key);
            // If the write fails, `path` stays empty and the waiters get the same empty answer.
            if (writeFileAtomically(target, response.body)) path = target;
        } else {
            qDebug().noquote() << "[ImageCache] Not a picture:" << url.host();
        }
    } else {
        qDebug().noquote() << "[ImageCache] Download failed:" << url.host() << response.status
                           << (response.timedOut ? QStringLiteral("timed out") : response.errorString);
    }
    // Path and flag are set before the signal, because a resumed waiter reads `path` at once.
    m_inFlight.remove(key);
    pending->path = path;
    pending->finished = true;
    Q_EMIT pending->done();
    co_return path;
}

}  // namespace sorvane
