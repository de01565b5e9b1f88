// The offline manager: an HLS stream stored as one file.
#include "core/storage/offline_manager.h"

#include "core/platform/web_address.h"
#include "core/storage/offline_files.h"

#include <QFile>
#include <QRegularExpression>

#include <memory>

namespace sorvane {

using namespace offline_files;

namespace {

// One HLS playlist: the variants of a master playlist, or the segments of a media playlist.
struct HlsPlaylist {
    QList<QUrl> variants;
    QList<QUrl> segments;  // the initialisation section (EXT-X-MAP) first when there is one
    QString refusal;       // why it cannot be stored as one file
};

HlsPlaylist parseHls(const QString& text, const QUrl& base)
{
    HlsPlaylist playlist;
    bool nextIsVariant = false;
    static const QRegularExpression uriAttribute(QStringLiteral("URI=\"([^\"]+)\""));
    auto resolve = [&base](const QString& ref) { return base.resolved(QUrl(ref.trimmed())); };
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1String("#EXT-X-STREAM-INF"))) {
            nextIsVariant = true;
        } else if (line.startsWith(QLatin1String("#EXT-X-KEY"))) {
            if (!line.contains(QLatin1String("METHOD=NONE")))
                playlist.refusal = QStringLiteral("the HLS stream is encrypted");
        } else if (line.startsWith(QLatin1String("#EXT-X-MAP"))) {
            const auto m = uriAttribute.match(line);
            if (m.hasMatch())
                playlist.segments.prepend(resolve(m.captured(1)));
        } else if (!line.startsWith(QLatin1Char('#'))) {
            (nextIsVariant ? playlist.variants : playlist.segments).append(resolve(line));
            nextIsVariant = false;
        }
    }
    return playlist;
}

}  // namespace

QCoro::Task<OfflineManager::TransferResult> OfflineManager::transferHls(QUrl playlistUrl, HttpHeaders headers,
                                                                        QString partPath, QString progressKey,
                                                                        std::shared_ptr<DownloadCancelToken> token)
{
    TransferResult result;
    QByteArray text = readHead(partPath, 4 * 1024 * 1024);
    HlsPlaylist playlist = parseHls(QString::fromUtf8(text), playlistUrl);
    // The service's headers go only to the host that gave the playlist.
    auto headersFor = [&](const QUrl& url) { return isSameOrigin(url, playlistUrl) ? headers : HttpHeaders{}; };
    if (playlist.segments.isEmpty() && !playlist.variants.isEmpty()) {
        const QUrl variant = playlist.variants.first();
        if (!isWebAddress(variant)) {
            result.error = QStringLiteral("the HLS playlist names no web address");
            co_return result;
        }
        const TransferResult fetched = co_await transfer(variant, headersFor(variant), partPath, progressKey, token, false,
                                                         0.2, 0.0);
        if (!fetched.ok)
            co_return fetched;
        playlistUrl = fetched.finalUrl.isValid() ? fetched.finalUrl : variant;
        playlist = parseHls(QString::fromUtf8(readHead(partPath, 4 * 1024 * 1024)), playlistUrl);
        if (playlist.segments.isEmpty() && !playlist.variants.isEmpty())
            playlist.refusal = QStringLiteral("the HLS playlist nests variants");
    }
    if (playlist.refusal.isEmpty() && playlist.segments.isEmpty())
        playlist.refusal = QStringLiteral("the HLS playlist has no segments");
    for (const QUrl& segment : std::as_const(playlist.segments)) {
        if (!isWebAddress(segment))
            playlist.refusal = QStringLiteral("an HLS segment is not a web address");
    }
    if (!playlist.refusal.isEmpty()) {
        result.error = playlist.refusal;
        co_return result;
    }

    QFile::remove(partPath);
    const double span = 0.74 / static_cast<double>(playlist.segments.size());
    for (qsizetype i = 0; i < playlist.segments.size(); ++i) {
        if (token->isCancelled()) {
            result.cancelled = true;
            result.error = QStringLiteral("cancelled");
            co_return result;
        }
        const QUrl& segment = playlist.segments[i];
        const TransferResult part = co_await transfer(segment, headersFor(segment), partPath, progressKey, token, i > 0,
                                                      0.2 + span * static_cast<double>(i), span);
        if (!part.ok) {
            result = part;
            result.error = QStringLiteral("HLS segment %1 of %2: ").arg(i + 1).arg(playlist.segments.size()) + part.error;
            co_return result;
        }
        if (i == 0)
            result.contentType = part.contentType;
    }
    result.ok = true;
    co_return result;
}

}  // namespace sorvane
