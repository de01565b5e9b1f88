#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QUrl>
#include <QVariantMap>

namespace sorvane {

// Resolves a picture address for NetworkImageView: http(s) addresses go through the disk cache with
// the given request headers; an existing local file is shown as it is; anything else fails.
class NetworkImageLoader : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QVariantMap headers READ headers WRITE setHeaders NOTIFY headersChanged)
    Q_PROPERTY(QUrl localUrl READ localUrl NOTIFY stateChanged)
    Q_PROPERTY(Status status READ status NOTIFY stateChanged)

public:
    enum class Status { Null, Loading, Ready, Error };
    Q_ENUM(Status)

    explicit NetworkImageLoader(QObject* parent = nullptr);

    QString source() const { return m_source; }
    void setSource(const QString& source);
    QVariantMap headers() const { return m_headers; }
    void setHeaders(const QVariantMap& headers);
    QUrl localUrl() const { return m_localUrl; }
    Status status() const { return m_status; }

    // The decoded picture failed although the file arrived.
    Q_INVOKABLE void markFailed();

Q_SIGNALS:
    void sourceChanged();
    void headersChanged();
    void stateChanged();

private:
    void reload();
    void finish(Status status, const QUrl& url);

    QString m_source;
    QVariantMap m_headers;
    QUrl m_localUrl;
    Status m_status = Status::Null;
    quint64 m_generation = 0;
};

}  // namespace sorvane
