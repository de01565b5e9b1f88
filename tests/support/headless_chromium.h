#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QProcess>
#include <QRectF>
#include <QSize>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>
#include <optional>

class QWebSocket;

namespace sorvane::test {

// Debian's chromium, headless on a fresh empty profile, driven over its DevTools protocol on a
// loopback port of its own choosing. Names resolve only to loopback: every host name but localhost
// is unknown unless `mappedHosts` maps it to 127.0.0.1, so no page can reach past the machine.
class HeadlessChromium : public QObject {
    Q_OBJECT
public:
    explicit HeadlessChromium(QObject* parent = nullptr);
    ~HeadlessChromium() override;

    // The browser program, empty when it is not installed.
    static QString executable();
    // `text` as a script's string literal.
    static QString jsString(const QString& text);

    // Starts the browser on a blank page and connects to that page; false (with error()) when it
    // does not come up within `timeoutMs`.
    QCoro::Task<bool> start(QSize window = QSize(900, 600), QStringList mappedHosts = {}, int timeoutMs = 60000);
    void stop();
    QString error() const { return m_error; }

    // One DevTools command on the page; the "result" member, or none (with error()) on an error
    // answer, a closed socket or no answer in time.
    QCoro::Task<std::optional<QJsonObject>> call(QString method, QJsonObject params = {}, int timeoutMs = 15000);
    // The value of a script expression (promises awaited); undefined on failure.
    QCoro::Task<QJsonValue> evaluate(QString expression);
    // Loads `url` and waits for its document to be complete.
    QCoro::Task<bool> navigate(QUrl url, int timeoutMs = 30000);
    // Until `expression` is true, checked every 50 ms, at most `timeoutMs`.
    QCoro::Task<bool> waitUntil(QString expression, int timeoutMs = 20000);
    // A PNG of the page area (the viewport when empty).
    QCoro::Task<QByteArray> screenshot(QRectF clip = {});

Q_SIGNALS:
    void answered();

private:
    std::unique_ptr<QTemporaryDir> m_profile;
    QProcess m_process;
    QWebSocket* m_socket = nullptr;
    int m_nextId = 1;
    QHash<int, QJsonObject> m_answers;
    QString m_error;
};

}  // namespace sorvane::test
