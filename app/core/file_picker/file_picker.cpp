/*
 * Asks the desktop portal over D-Bus for files, a folder or a save path, and turns to the
 * installed fallback picker when the portal gives no usable answer. The public PortalFilePicker
 * calls build their options and hand them to open(), which makes the D-Bus call, waits for the
 * Response signal through a PortalRequest and returns paths or nullopt. The picker, the fallback
 * and the last failure text are process-wide statics, so each new portal pick clears the failure
 * text of the one before.
 */
#include "file_picker.h"

#include <QCoroSignal>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDebug>
#include <QRandomGenerator>
#include <QUrl>

namespace {

// One portal filter: a name and (kind, pattern) pairs, kind 0 being a glob.
struct PortalFilter {
    QString name;
    QList<QPair<uint, QString>> patterns;
};

}  // namespace

Q_DECLARE_METATYPE(PortalFilter)
Q_DECLARE_METATYPE(QList<PortalFilter>)

namespace {

// Writes the D-Bus shape (sa(us)). A filter "Fonts" with the pattern "*.ttf" goes out as ("Fonts",
// [(0, "*.ttf")]). The order of the fields is the wire format, so it has to stay in step with the
// reader below.
QDBusArgument& operator<<(QDBusArgument& arg, const PortalFilter& filter) {
    arg.beginStructure();
    arg << filter.name;
    // The element type is passed so that the array has a signature even when the filter has no
    // patterns.
    arg.beginArray(qMetaTypeId<QPair<uint, QString>>());
    for (const auto& pattern : filter.patterns) {
        arg.beginStructure();
        arg << pattern.first << pattern.second;
        arg.endStructure();
    }
    arg.endArray();
    arg.endStructure();
    return arg;
}

// qDBusRegisterMetaType needs both directions, so the reader has to exist beside the writer.
const QDBusArgument& operator>>(const QDBusArgument& arg, PortalFilter& filter) {
    arg.beginStructure();
    arg >> filter.name;
    arg.beginArray();
    filter.patterns.clear();
    while (!arg.atEnd()) {
        QPair<uint, QString> pattern;
        arg.beginStructure();
        arg >> pattern.first >> pattern.second;
        arg.endStructure();
        filter.patterns << pattern;
    }
    arg.endArray();
    arg.endStructure();
    return arg;
}

// Receives the Response signal of one portal request.
class PortalRequest : public QObject {
    Q_OBJECT
public:
    // Starts as "could not be shown", so that only a real answer can turn it into a success or a
    // cancel.
    uint response = 2;
    QStringList paths;

public Q_SLOTS:
    void onResponse(uint code, const QVariantMap& results) {
        response = code;
        for (const QString& uri : results.value(QStringLiteral("uris")).toStringList()) {
            const QUrl url(uri);
            if (url.isLocalFile()) paths << url.toLocalFile();
        }
        Q_EMIT finished();
    }
Q_SIGNALS:
    void finished();
};

std::shared_ptr<sorvane::FilePicker>& installed() {
    static std::shared_ptr<sorvane::FilePicker> picker;
    return picker;
}

std::shared_ptr<sorvane::FilePicker>& installedFallback() {
    static std::shared_ptr<sorvane::FilePicker> picker;
    return picker;
}

QString& failure() {
    static QString reason;
    return reason;
}

}  // namespace

namespace sorvane {

// Creates the portal picker on first use, and again after setInstance() was given a null pointer.
// The reference is to the installed object, so it does not outlast a replacement unless someone
// else holds that picker.
FilePicker& FilePicker::instance() {
    auto& picker = installed();
    if (!picker) picker = std::make_shared<PortalFilePicker>();
    return *picker;
}

void FilePicker::setInstance(std::shared_ptr<FilePicker> picker) { installed() = std::move(picker); }
void FilePicker::setFallback(std::shared_ptr<FilePicker> picker) { installedFallback() = std::move(picker); }
FilePicker* FilePicker::fallback() { return installedFallback().get(); }
QString FilePicker::lastFailure() { return failure(); }
void FilePicker::setLastFailure(QString reason) { failure() = std::move(reason); }

QCoro::Task<QString> FilePicker::saveFile(QString, QList<Filter>, QString) {
    setLastFailure(QStringLiteral("this picker has no save dialog"));
    co_return QString();
}

namespace {
// The types are registered here because both callers come through this function before they put
// filters into a D-Bus message.
QList<PortalFilter> portalFiltersOf(const QList<FilePicker::Filter>& filters) {
    qDBusRegisterMetaType<QPair<uint, QString>>();
    qDBusRegisterMetaType<PortalFilter>();
    qDBusRegisterMetaType<QList<PortalFilter>>();
    QList<PortalFilter> portalFilters;
    for (const FilePicker::Filter& filter : filters) {
        PortalFilter f{filter.name, {}};
        for (const QString& pattern : filter.patterns) f.patterns << qMakePair(0u, pattern);
        portalFilters << f;
    }
    return portalFilters;
}
}  // namespace

QCoro::Task<QString> PortalFilePicker::saveFile(QString title, QList<Filter> filters, QString suggestedName) {
    QVariantMap options;
    const QList<PortalFilter> portalFilters = portalFiltersOf(filters);
    if (!portalFilters.isEmpty()) options.insert(QStringLiteral("filters"), QVariant::fromValue(portalFilters));
    options.insert(QStringLiteral("current_name"), suggestedName);
    QString why;
    // Three outcomes: nullopt goes on to the fallback, an empty list is a cancel and gives an
    // empty string, and otherwise the first path is the answer. `why` lives in this coroutine's
    // frame, so the pointer stays valid while open() is suspended.
    if (auto paths = co_await open(title, std::move(options), &why, QStringLiteral("SaveFile")))
        co_return paths->isEmpty() ? QString() : paths->first();
    // The shared pointer is copied, which keeps the fallback alive during the wait even if
    // setFallback() replaces it meanwhile.
    if (auto picker = installedFallback()) {
        qDebug().noquote() << "[FilePicker] " + why + "; showing the application's own dialog";
        co_return co_await picker->saveFile(std::move(title), std::move(filters), std::move(suggestedName));
    }
    setLastFailure(why);
    co_return QString();
}

QCoro::Task<QStringList> PortalFilePicker::pickFiles(QString title, QList<Filter> filters, bool multiple) {
    const QList<PortalFilter> portalFilters = portalFiltersOf(filters);
    QVariantMap options;
    options.insert(QString::fromLatin1("multiple"), multiple);
    if (!portalFilters.isEmpty()) options.insert(QStringLiteral("filters"), QVariant::fromValue(portalFilters));
    QString why;
    // An empty list is returned as it is: a cancel in the portal's picker must not bring up a
    // second dialog.
    if (auto paths = co_await open(title, std::move(options), &why)) co_return *paths;
    if (auto picker = installedFallback()) {
        qDebug().noquote() << "[FilePicker] " + why + "; showing the application's own dialog";
        co_return co_await picker->pickFiles(std::move(title), std::move(filters), multiple);
    }
    setLastFailure(why);
    co_return {};
}

QCoro::Task<QStringList> PortalFilePicker::pickFolder(QString title) {
    QVariantMap options;
    options.insert(QString::fromLatin1("directory"), true);
    QString why;
    if (auto paths = co_await open(title, std::move(options), &why)) co_return *paths;
    if (auto picker = installedFallback()) {
        qDebug().noquote() << "[FilePicker] " + why + "; showing the application's own dialog";
        co_return co_await picker->pickFolder(std::move(title));
    }
    setLastFailure(why);
    co_return {};
}

QCoro::Task<std::optional<QStringList>> PortalFilePicker::open(QString title, QVariantMap options, QString* why, QString method) {
    // Cleared first, so a cancelled or successful pick does not show the reason of an earlier one.
    setLastFailure(QString());
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        *why = QStringLiteral("no session bus: the desktop's file picker is not reachable");
        qDebug().noquote() << "[FilePicker] " + *why;
        co_return std::nullopt;
    }
    // The request's object path is known before the call, so the answer cannot slip past us.
    const QString token = QStringLiteral("sorvane%1").arg(QRandomGenerator::global()->generate());
    // The portal builds the request path from the caller's unique bus name without its colon and
    // with dots as underscores: ":1.42" becomes "1_42".
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString requestPath = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    options.insert(QStringLiteral("handle_token"), token);

    PortalRequest request;
    // Subscribed before the call is sent; the token in the options makes the portal use this same
    // path.
    bus.connect(QStringLiteral("org.freedesktop.portal.Desktop"), requestPath,
                QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"), &request,
                SLOT(onResponse(uint, QVariantMap)));
    QDBusInterface chooser(QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
                           QStringLiteral("org.freedesktop.portal.FileChooser"), bus);
    QDBusPendingReply<QDBusObjectPath> reply =
        chooser.asyncCall(method, QString(), title, options);
    QDBusPendingCallWatcher watcher(reply);
    // The end of the call only means that the portal took the request. The user's choice arrives
    // later, in the Response signal awaited below.
    co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    if (reply.isError()) {
        *why = QStringLiteral("the desktop's file picker failed: ") + reply.error().message();
        qDebug().noquote() << "[FilePicker] " + *why;
        co_return std::nullopt;
    }
    co_await qCoro(&request, &PortalRequest::finished);
    // 1: the user cancelled; 2: the portal could not show its picker.
    if (request.response == 2) {
        *why = QStringLiteral("the desktop's file picker could not be shown");
        co_return std::nullopt;
    }
    // Code 0 gives the paths. Any other code that gets here, such as 1, gives an empty list, which
    // the callers treat as a cancel and not as a reason for the fallback.
    co_return request.response == 0 ? request.paths : QStringList{};
}

}  // namespace sorvane

#include "file_picker.moc"
