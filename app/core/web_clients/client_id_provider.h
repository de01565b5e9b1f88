#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

class QNetworkAccessManager;

namespace sorvane {

// The client id of SoundCloud's own web player, which the public API wants on every request. It is
// read from the web site's scripts, kept in the settings ("sorvane_soundcloud_client_id") and read
// again after the API refuses it (a 401). One provider is shared by every SoundCloud client.
class ClientIdProvider : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kSettingsKey = "sorvane_soundcloud_client_id";
    static constexpr int kRequestTimeoutMs = 10000;
    // The client id sits near the end of the page's script list; a page with more is cut short.
    static constexpr int kMaxScripts = 20;

    explicit ClientIdProvider(QObject* parent = nullptr);
    // For tests and callers that own their HTTP client; nullptr means a client of its own.
    explicit ClientIdProvider(QNetworkAccessManager* client, QObject* parent = nullptr);

    // The cached id, else a freshly discovered one; an empty text when discovery fails.
    QCoro::Task<QString> clientId();
    // Discovers a new id unless another call already replaced `rejected` (several requests refused
    // at once share one discovery). An empty text when discovery fails; the cached id then stays.
    // The same id again means the page still names it: the refusal was not about the id.
    QCoro::Task<QString> refresh(const QString& rejected);

    QString cachedClientId() const { return m_clientId; }
    void setRequestTimeoutMs(int timeoutMs) { m_timeoutMs = timeoutMs; }
    void invalidate();

    // The script addresses of the page in the order they appear, resolved against `page`; only http(s).
    static QStringList scriptAddresses(const QString& html, const QUrl& page);
    // The client id written in a script or page, or an empty text.
    static QString findClientId(const QString& text);

Q_SIGNALS:
    void discoveryFinished(const QString& clientId);

private:
    QCoro::Task<QString> discover();
    QCoro::Task<QString> runDiscovery();

    QNetworkAccessManager* m_client;
    QString m_clientId;
    bool m_discovering = false;
    int m_timeoutMs = kRequestTimeoutMs;
};

}  // namespace sorvane
