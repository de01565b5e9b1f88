/*
 * Runs a chromium process and steers its page over a DevTools socket, so that tests can load
 * pages, run script and take pictures. start() launches the browser, learns the port it chose,
 * asks over HTTP for the page's socket address and connects; stop() undoes this, also before a new
 * start and on destruction. Commands go through call(), which numbers a message and waits until
 * the socket handler has stored the answer with that number; evaluate(), navigate(), waitUntil()
 * and screenshot() build on it. Answers arrive through the event loop, so it must keep running
 * while a coroutine here is suspended.
 */
#include "headless_chromium.h"

#include <QCoroNetworkReply>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QWebSocket>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace sorvane::test {
namespace {

QCoro::Task<> pause(int ms) { co_await QCoro::sleepFor(std::chrono::milliseconds(ms)); }

}  // namespace

// A JSON document holds an array or object at its top level, so the text is wrapped in an array
// and the two brackets are cut off again: it's becomes ["it's"] and then "it's", with quotes and
// backslashes escaped on the way.
QString HeadlessChromium::jsString(const QString& text) {
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

HeadlessChromium::HeadlessChromium(QObject* parent) : QObject(parent) {}

HeadlessChromium::~HeadlessChromium() { stop(); }

QString HeadlessChromium::executable() { return QStandardPaths::findExecutable(QStringLiteral("chromium")); }

void HeadlessChromium::stop() {
    if (m_socket) {
        // Disconnected first, so that the abort does not emit answered() through this object. A
        // call() still waiting then wakes at its own timeout and finds m_socket null.
        m_socket->disconnect(this);
        m_socket->abort();
        delete m_socket;
        m_socket = nullptr;
    }
    if (m_process.state() != QProcess::NotRunning) {
        // The browser leads a group of its own: its helper processes go with it.
        const qint64 pid = m_process.processId();
        // A negative pid addresses the whole process group. It equals the browser's pid because
        // the child calls setsid() before the program runs.
        if (pid > 0) ::kill(-pid_t(pid), SIGKILL);
        m_process.kill();
        m_process.waitForFinished(10000);
    }
    // Last, because deleting the temporary folder has to wait until the browser no longer writes
    // to it.
    m_profile.reset();
}

QCoro::Task<bool> HeadlessChromium::start(QSize window, QStringList mappedHosts, int timeoutMs) {
    // Makes a second start() begin afresh. Message numbers go on rising, so an answer left from
    // the earlier session cannot match a new call.
    stop();
    m_error.clear();
    const QString program = executable();
    if (program.isEmpty()) {
        m_error = QStringLiteral("chromium is not installed");
        co_return false;
    }
    m_profile = std::make_unique<QTemporaryDir>();
    QStringList rules;
    for (const QString& host : mappedHosts) rules << QStringLiteral("MAP %1 127.0.0.1").arg(host);
    rules << QStringLiteral("MAP * ~NOTFOUND") << QStringLiteral("EXCLUDE localhost");
    QStringList arguments{QStringLiteral("--headless"),
                          QStringLiteral("--disable-gpu"),
                          QStringLiteral("--disable-quic"),
                          QStringLiteral("--no-first-run"),
                          QStringLiteral("--disable-background-networking"),
                          QStringLiteral("--disable-component-update"),
                          QStringLiteral("--disable-sync"),
                          QStringLiteral("--disable-dev-shm-usage"),
                          QStringLiteral("--no-proxy-server"),
                          QStringLiteral("--host-resolver-rules=") + rules.join(QStringLiteral(", ")),
                          QStringLiteral("--user-data-dir=") + m_profile->path(),
                          QStringLiteral("--remote-debugging-address=127.0.0.1"),
                          QStringLiteral("--remote-debugging-port=0"),
                          QStringLiteral("--window-size=%1,%2").arg(window.width()).arg(window.height())};
    // Chromium refuses to run as root with its sandbox on.
    if (::geteuid() == 0) arguments << QStringLiteral("--no-sandbox");
    arguments << QStringLiteral("about:blank");
    m_process.setProgram(program);
    m_process.setArguments(arguments);
    m_process.setStandardInputFile(QProcess::nullDevice());
    m_process.setStandardOutputFile(QProcess::nullDevice());
    // Kept in the profile so that the end of it can go into the error text when no port appears.
    m_process.setStandardErrorFile(m_profile->filePath(QStringLiteral("stderr.log")));
    m_process.setChildProcessModifier([] { ::setsid(); });
    m_process.start();
    if (!m_process.waitForStarted(10000)) {
        m_error = QStringLiteral("chromium did not start: ") + m_process.errorString();
        co_return false;
    }

    // With port 0 the browser picks one and writes it to the profile.
    QPointer<HeadlessChromium> self(this);
    // One deadline spans the wait for the port, the search for the page and the opening of the
    // socket.
    const QDeadlineTimer deadline(timeoutMs);
    quint16 port = 0;
    while (!port && !deadline.hasExpired() && m_process.state() == QProcess::Running) {
        QFile file(m_profile->filePath(QStringLiteral("DevToolsActivePort")));
        // A missing, empty or half-written file gives 0, which keeps the loop going. The port is
        // on the first line.
        if (file.open(QIODevice::ReadOnly)) port = file.readLine().trimmed().toUShort();
        if (!port) co_await pause(50);
        // The object may have been destroyed during the pause, so self is checked before any
        // member is touched again.
        if (!self) co_return false;
    }
    if (!port) {
        QFile log(m_profile->filePath(QStringLiteral("stderr.log")));
        log.open(QIODevice::ReadOnly);
        m_error = QStringLiteral("no DevTools port: ") + QString::fromUtf8(log.readAll().right(2000));
        co_return false;
    }

    QNetworkAccessManager client;
    client.setProxy(QNetworkProxy::NoProxy);
    QString address;
    while (address.isEmpty() && !deadline.hasExpired()) {
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/json/list").arg(port)));
        QNetworkReply* reply = client.get(request);
        // A reply that is late or cut short parses to an empty array, and the list is asked for
        // again after a pause.
        co_await qCoro(reply).waitForFinished(std::chrono::milliseconds(5000));
        if (!self) co_return false;
        const QJsonArray targets = QJsonDocument::fromJson(reply->readAll()).array();
        reply->deleteLater();
        for (const QJsonValue& target : targets)
            if (target[QLatin1String("type")].toString() == QLatin1String("page")) {
                address = target[QLatin1String("webSocketDebuggerUrl")].toString();
                break;
            }
        if (address.isEmpty()) co_await pause(100);
        if (!self) co_return false;
    }
    if (address.isEmpty()) {
        m_error = QStringLiteral("no page target");
        co_return false;
    }

    m_socket = new QWebSocket();
    m_socket->setProxy(QNetworkProxy::NoProxy);
    connect(m_socket, &QWebSocket::textMessageReceived, this, [this](const QString& text) {
        const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
        const int id = message.value(QLatin1String("id")).toInt(0);
        if (id <= 0) return;  // an event
        // Stored before the signal, since a woken call() looks in m_answers at once.
        m_answers.insert(id, message);
        Q_EMIT answered();
    });
    // A lost connection wakes the waiting calls too; they see the socket state and fail without
    // sitting out their timeout.
    connect(m_socket, &QWebSocket::disconnected, this, &HeadlessChromium::answered);
    m_socket->open(QUrl(address));
    // At least one second is allowed even when the earlier steps used up the deadline. The outcome
    // is read from the socket state below.
    co_await qCoro(m_socket, &QWebSocket::connected, std::chrono::milliseconds(qMax<qint64>(1000, deadline.remainingTime())));
    if (!self) co_return false;
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        m_error = QStringLiteral("the DevTools socket did not open");
        co_return false;
    }
    const QJsonObject none;
    if (!co_await call(QStringLiteral("Page.enable"), none)) co_return false;
    // The page gets the whole window: the headless window keeps room for a browser frame otherwise.
    QJsonObject metrics;
    metrics.insert(QStringLiteral("width"), window.width());
    metrics.insert(QStringLiteral("height"), window.height());
    metrics.insert(QStringLiteral("deviceScaleFactor"), 1);
    metrics.insert(QStringLiteral("mobile"), false);
    // An empty result object still counts as success, because the test is whether the optional
    // holds a value. With a scale factor of 1, a 900 by 600 window gives a 900 by 600 pixel
    // screenshot.
    co_return bool(co_await call(QStringLiteral("Emulation.setDeviceMetricsOverride"), metrics));
}

QCoro::Task<std::optional<QJsonObject>> HeadlessChromium::call(QString method, QJsonObject params, int timeoutMs) {
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState) {
        m_error = QStringLiteral("not connected");
        co_return std::nullopt;
    }
    QPointer<HeadlessChromium> self(this);
    const int id = m_nextId++;
    QJsonObject message;
    message.insert(QStringLiteral("id"), id);
    message.insert(QStringLiteral("method"), method);
    message.insert(QStringLiteral("params"), params);
    m_socket->sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    const QDeadlineTimer deadline(timeoutMs);
    // answered() does not say which answer came, so several calls may wake for one message. Each
    // looks for its own number and waits again for the time left.
    while (!m_answers.contains(id) && !deadline.hasExpired() && m_socket && m_socket->state() == QAbstractSocket::ConnectedState) {
        co_await qCoro(this, &HeadlessChromium::answered, std::chrono::milliseconds(qMax<qint64>(1, deadline.remainingTime())));
        if (!self) co_return std::nullopt;
    }
    if (!m_answers.contains(id)) {
        m_error = method + QStringLiteral(": no answer");
        co_return std::nullopt;
    }
    // Taken out of the table, so a claimed answer does not pile up there.
    const QJsonObject answer = m_answers.take(id);
    if (answer.contains(QLatin1String("error"))) {
        m_error = method + QStringLiteral(": ") + QString::fromUtf8(QJsonDocument(answer[QLatin1String("error")].toObject()).toJson());
        co_return std::nullopt;
    }
    co_return answer[QLatin1String("result")].toObject();
}

QCoro::Task<QJsonValue> HeadlessChromium::evaluate(QString expression) {
    QJsonObject params;
    params.insert(QStringLiteral("expression"), expression);
    // The value itself comes back as JSON instead of a handle to an object in the page.
    params.insert(QStringLiteral("returnByValue"), true);
    params.insert(QStringLiteral("awaitPromise"), true);
    const auto result = co_await call(QStringLiteral("Runtime.evaluate"), params);
    if (!result) co_return QJsonValue(QJsonValue::Undefined);
    // A script that throws is still an answered command: call() succeeds and the exception is
    // reported inside the result.
    if (result->contains(QLatin1String("exceptionDetails"))) {
        m_error = QString::fromUtf8(QJsonDocument((*result)[QLatin1String("exceptionDetails")].toObject()).toJson());
        co_return QJsonValue(QJsonValue::Undefined);
    }
    // For 1 + 1 the inner result carries the value 2. A script that yields undefined has no value
    // member, so it looks the same to the caller as a failure.
    co_return (*result)[QLatin1String("result")].toObject().value(QLatin1String("value"));
}

QCoro::Task<bool> HeadlessChromium::navigate(QUrl url, int timeoutMs) {
    QJsonObject params;
    params.insert(QStringLiteral("url"), url.toString());
    const auto result = co_await call(QStringLiteral("Page.navigate"), params);
    if (!result) co_return false;
    if (result->contains(QLatin1String("errorText"))) {
        m_error = (*result)[QLatin1String("errorText")].toString();
        co_return false;
    }
    const QString loaded = QStringLiteral("document.readyState === 'complete' && location.href === ") + jsString(url.toString());
    co_return co_await waitUntil(loaded, timeoutMs);
}

QCoro::Task<bool> HeadlessChromium::waitUntil(QString expression, int timeoutMs) {
    QPointer<HeadlessChromium> self(this);
    const QDeadlineTimer deadline(timeoutMs);
    while (true) {
        // The double negation makes a real boolean, as toBool() gives false for other types. A
        // failed or throwing expression counts as not yet true and is tried again. A promise
        // counts as true at once, because it is negated before it is awaited.
        const QJsonValue value = co_await evaluate(QStringLiteral("!!(") + expression + QLatin1Char(')'));
        if (!self) co_return false;
        if (value.toBool()) co_return true;
        // Checked after the evaluation, so the expression runs at least once even with a timeout
        // of 0.
        if (deadline.hasExpired()) co_return false;
        co_await pause(50);
        if (!self) co_return false;
    }
}

QCoro::Task<QByteArray> HeadlessChromium::screenshot(QRectF clip) {
    QJsonObject params;
    params.insert(QStringLiteral("format"), QStringLiteral("png"));
    if (!clip.isEmpty()) {
        QJsonObject area;
        area.insert(QStringLiteral("x"), clip.x());
        area.insert(QStringLiteral("y"), clip.y());
        area.insert(QStringLiteral("width"), clip.width());
        area.insert(QStringLiteral("height"), clip.height());
        area.insert(QStringLiteral("scale"), 1);
        params.insert(QStringLiteral("clip"), area);
    }
    const auto result = co_await call(QStringLiteral("Page.captureScreenshot"), params, 30000);
    if (!result) co_return QByteArray();
    // The picture arrives as base64 text inside the JSON answer. A failed command gives an empty
    // array instead.
    co_return QByteArray::fromBase64((*result)[QLatin1String("data")].toString().toLatin1());
}

}  // namespace sorvane::test
