// The offline manager: one transfer of a stream to a file.
#include "core/storage/offline_manager.h"

#include "core/platform/log.h"

#include <QCoroNetworkReply>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace sorvane {

// Fetches one address into partPath and calls itself for a redirect. Arguments are taken by value
// because they must last while the coroutine is suspended. With append the bytes already in the
// file stay and new ones go after them; otherwise the file starts empty.
QCoro::Task<OfflineManager::TransferResult> OfflineManager::transfer(QUrl url, HttpHeaders headers, QString partPath,
                                                                     QString progressKey,
                                                                     std::shared_ptr<DownloadCancelToken> token,
                                                                     bool append, double progressFrom, double progressSpan,
                                                                     int redirectsLeft)
{
    TransferResult result;
    if (!m_client)
        m_client = HttpClientFactory::create(this);
    QFile file(partPath);
    // Measured before anything is written: the redirect clean-up, the received count and the empty
    // check all start from this size.
    const qint64 sizeBefore = append ? QFileInfo(partPath).size() : 0;
    if (!file.open(append ? (QIODevice::WriteOnly | QIODevice::Append) : (QIODevice::WriteOnly | QIODevice::Truncate))) {
        result.error = QStringLiteral("cannot write ") + partPath;
        co_return result;
    }
    QNetworkRequest request(url);
    // Redirects are followed here, by the HTTP client's rules: Qt would carry the service's cookie and
    // token to any host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    // The reply can be deleted while the coroutine waits, so it is tested again after the wait.
    QPointer<QNetworkReply> reply = m_client->get(request);

    bool stalled = false;
    bool writeFailed = false;
    QTimer stallTimer;
    stallTimer.setSingleShot(true);
    // readyRead restarts this timer, so it limits silence and not the whole duration. With 10000
    // ms, an hour-long transfer passes as long as no gap between chunks reaches ten seconds.
    stallTimer.setInterval(m_stallTimeoutMs);
    QObject::connect(&stallTimer, &QTimer::timeout, reply, [&stalled, reply] {
        stalled = true;
        if (reply)
            reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&, reply] {
        stallTimer.start();
        const QByteArray chunk = reply->readAll();
        if (file.write(chunk) != chunk.size()) {
            writeFailed = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, this,
                     [this, progressKey, progressFrom, progressSpan](qint64 received, qint64 total) {
                         // The total is not positive when the length is unknown. The m_inProgress
                         // test keeps a late signal from bringing back progress that a cancel has
                         // removed. With progressFrom 0.5 and progressSpan 0.5, 25 of 100 bytes
                         // give 0.625.
                         if (total > 0 && m_inProgress.contains(progressKey))
                             setProgress(progressKey, progressFrom + progressSpan * (static_cast<double>(received)
                                                                                     / static_cast<double>(total)));
                     });
    token->onCancel([reply] {
        if (reply)
            reply->abort();
    });
    stallTimer.start();

    if (!reply->isFinished())
        co_await qCoro(reply.data()).waitForFinished();
    // The callback holds this reply; it is dropped before a redirect hop registers its own.
    token->onCancel({});
    stallTimer.stop();

    if (reply && !token->isCancelled() && !stalled && !writeFailed) {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray location = reply->rawHeader("Location");
        if (status >= 300 && status < 400 && !location.isEmpty()) {
            reply->deleteLater();
            file.close();
            // The next hop measures the file again, so a leftover body would count as stored
            // audio. A part of 1000 bytes that grew to 1200 is cut back to 1000.
            file.resize(sizeBefore);  // the redirect's own body is not audio
            if (redirectsLeft <= 0) {
                result.error = QStringLiteral("too many redirects");
                co_return result;
            }
            const QUrl next = redirectTarget(url, status, location);
            if (!next.isValid()) {
                result.error = QStringLiteral("redirect to an address that is not safe");
                co_return result;
            }
            // Each hop spends one redirect: starting with 2, two are followed and a third is
            // refused. The shared token lets a cancel reach whichever hop is running.
            co_return co_await transfer(next, headersForRedirect(url, next, headers), partPath, progressKey, token,
                                        append, progressFrom, progressSpan, redirectsLeft - 1);
        }
    }
    result.finalUrl = url;
    if (reply) {
        file.write(reply->readAll());
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.contentType = QString::fromLatin1(reply->header(QNetworkRequest::ContentTypeHeader).toByteArray());
        // Cancel, stall and write failure are tested before the reply's own error, because each of
        // them aborts the reply and would otherwise show up as a general network error.
        if (token->isCancelled()) {
            result.cancelled = true;
            result.error = QStringLiteral("cancelled");
        } else if (stalled) {
            result.error = QStringLiteral("no data for %1 ms").arg(m_stallTimeoutMs);
        } else if (writeFailed) {
            result.error = QStringLiteral("cannot write ") + partPath;
        } else if (status != 0 && (status < 200 || status >= 300)) {
            result.error = QStringLiteral("HTTP status %1").arg(status);
        } else if (reply->error() != QNetworkReply::NoError) {
            result.error = redactStreamUrls(reply->errorString());
        } else if (status == 0) {
            result.error = QStringLiteral("no answer");
        } else {
            result.ok = true;
        }
        // A connection cut before the announced length is a failure, however the transport reported it.
        bool hasLength = false;
        const qint64 announced = reply->rawHeader("Content-Length").toLongLong(&hasLength);
        const qint64 received = file.pos() - sizeBefore;
        // An encoded body is left out, as its announced length counts the encoded bytes. Example:
        // 1000 bytes before, position 5000 now, so 4000 were received; an announced 6000 makes
        // this a failure.
        if (result.ok && hasLength && reply->rawHeader("Content-Encoding").isEmpty() && received < announced) {
            result.ok = false;
            result.error = QStringLiteral("connection closed after %1 of %2 bytes").arg(received).arg(announced);
        }
        reply->deleteLater();
    } else {
        result.error = QStringLiteral("the request was dropped");
    }
    if (!file.flush())
        result.ok = false;
    file.close();
    // Compared with the earlier size, so that bytes of a previous attempt do not hide an empty
    // answer.
    if (result.ok && file.size() == sizeBefore) {
        result.ok = false;
        result.error = QStringLiteral("empty answer");
    }
    co_return result;
}

}  // namespace sorvane
