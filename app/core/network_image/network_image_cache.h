#pragma once

#include "core/platform/http_client.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>

namespace sorvane {

// One download in flight; the views that asked for the same address while it ran wait on it.
class PendingImage : public QObject {
    Q_OBJECT
public:
    QString path;
    bool finished = false;
Q_SIGNALS:
    void done();
};

// Downloads pictures once and keeps them on disk, so artwork and avatars survive restarts. Views ask
// for an address (with the request headers its service wants) and get a local file back.
class NetworkImageCache : public QObject {
    Q_OBJECT
public:
    static NetworkImageCache& instance();

    // The local file for `url`, downloading it on a miss; empty when the address is not http(s), the
    // download fails or the answer is not a picture. Concurrent requests for one address share the
    // download.
    QCoro::Task<QString> fetch(QUrl url, HttpHeaders headers = {});
    // The cached file for `url` without downloading; empty on a miss.
    QString cachedPath(const QUrl& url) const;

    QString directory() const;
    void setDirectory(const QString& directory);  // tests
    void setClient(QNetworkAccessManager* client) { m_client = client; }
    // No download under way; a test waits for this so no suspended fetch outlives the program.
    bool idle() const { return m_inFlight.isEmpty(); }

    static constexpr int kTimeoutMs = 15000;
    static constexpr qint64 kMaxBytes = 25 * 1024 * 1024;

private:
    NetworkImageCache() = default;
    static QString keyFor(const QUrl& url);
    QCoro::Task<QString> download(QUrl url, HttpHeaders headers, QString key);

    QString m_directory;
    QPointer<QNetworkAccessManager> m_client;
    QHash<QString, std::shared_ptr<PendingImage>> m_inFlight;
};

}  // namespace sorvane
