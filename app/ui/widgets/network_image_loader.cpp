/*
 * Turns a source string into a local file URL and a status. setSource clears the old result at
 * once and queues reload, which settles on a cached file, a download or a local path and hands the
 * outcome to finish. m_generation ties a download to the request that started it, so an answer
 * that comes late is dropped.
 */
#include "network_image_loader.h"

#include "core/network_image/network_image_cache.h"

#include <QFileInfo>
#include <QPointer>
#include <QTimer>

namespace sorvane {

NetworkImageLoader::NetworkImageLoader(QObject* parent) : QObject(parent) {}

void NetworkImageLoader::setSource(const QString& source) {
    if (source == m_source) return;
    m_source = source;
    Q_EMIT sourceChanged();
    // Coalesce source and headers set together by a binding into one request.
    QTimer::singleShot(0, this, &NetworkImageLoader::reload);
    m_status = m_source.isEmpty() ? Status::Null : Status::Loading;
    m_localUrl = QUrl();
    // Outdates a running download now, before the queued reload takes its own number.
    ++m_generation;
    Q_EMIT stateChanged();
}

// Starts no request itself: reload reads the headers when it runs, so headers set right after the
// source still count.
void NetworkImageLoader::setHeaders(const QVariantMap& headers) {
    if (headers == m_headers) return;
    m_headers = headers;
    Q_EMIT headersChanged();
}

void NetworkImageLoader::markFailed() { finish(Status::Error, {}); }

void NetworkImageLoader::finish(Status status, const QUrl& url) {
    if (status == m_status && url == m_localUrl) return;
    m_status = status;
    m_localUrl = url;
    Q_EMIT stateChanged();
}

void NetworkImageLoader::reload() {
    const quint64 generation = ++m_generation;
    const QString source = m_source.trimmed();
    if (source.isEmpty()) return finish(Status::Null, {});

    if (source.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
        source.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        const QUrl url(source);
        NetworkImageCache& cache = NetworkImageCache::instance();
        if (const QString hit = cache.cachedPath(url); !hit.isEmpty())
            return finish(Status::Ready, QUrl::fromLocalFile(hit));
        // After setSource the state is usually Loading with an empty URL already, and finish then
        // emits nothing.
        finish(Status::Loading, {});
        HttpHeaders headers;
        for (auto it = m_headers.cbegin(); it != m_headers.cend(); ++it)
            headers.append({it.key().toUtf8(), it.value().toString().toUtf8()});
        QPointer<NetworkImageLoader> self(this);
        // The values are parameters, not captures: captures live in the lambda object, which is
        // gone once reload returns, while parameters are kept in the coroutine's own frame across
        // co_await.
        auto task = [](QPointer<NetworkImageLoader> self, quint64 generation, QUrl url,
                       HttpHeaders headers) -> QCoro::Task<> {
            const QString path = co_await NetworkImageCache::instance().fetch(url, headers);
            // A newer source overtook this one, or the view went away.
            if (!self || self->m_generation != generation) co_return;
            self->finish(path.isEmpty() ? Status::Error : Status::Ready,
                         path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path));
        };
        task(self, generation, url, std::move(headers));
        return;
    }

    // A file URL is turned into a plain path first; a directory or a missing file ends in Error.
    const QString path = source.startsWith(QLatin1String("file:")) ? QUrl(source).toLocalFile() : source;
    if (QFileInfo(path).isFile()) return finish(Status::Ready, QUrl::fromLocalFile(path));
    finish(Status::Error, {});
}

}  // namespace sorvane
