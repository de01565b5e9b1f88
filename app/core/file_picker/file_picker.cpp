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

QDBusArgument& operator<<(QDBusArgument& arg, const PortalFilter& filter) {
    arg.beginStructure();
    arg << filter.name;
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

}  // namespace

namespace sorvane {

FilePicker& FilePicker::instance() {
    auto& picker = installed();
    if (!picker) picker = std::make_shared<PortalFilePicker>();
    return *picker;
}

void FilePicker::setInstance(std::shared_ptr<FilePicker> picker) { installed() = std::move(picker); }

QCoro::Task<QStringList> PortalFilePicker::pickFiles(QString title, QList<Filter> filters, bool multiple) {
    qDBusRegisterMetaType<QPair<uint, QString>>();
    qDBusRegisterMetaType<PortalFilter>();
    qDBusRegisterMetaType<QList<PortalFilter>>();
    QList<PortalFilter> portalFilters;
    for (const Filter& filter : filters) {
        PortalFilter f{filter.name, {}};
        for (const QString& pattern : filter.patterns) f.patterns << qMakePair(0u, pattern);
        portalFilters << f;
    }
    QVariantMap options;
    options.insert(QString::fromLatin1("multiple"), multiple);
    if (!portalFilters.isEmpty()) options.insert(QStringLiteral("filters"), QVariant::fromValue(portalFilters));
    co_return co_await open(std::move(title), std::move(options));
}

QCoro::Task<QStringList> PortalFilePicker::pickFolder(QString title) {
    QVariantMap options;
    options.insert(QString::fromLatin1("directory"), true);
    co_return co_await open(std::move(title), std::move(options));
}

QCoro::Task<QStringList> PortalFilePicker::open(QString title, QVariantMap options) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        qDebug().noquote() << "[FilePicker] no session bus: the desktop's file picker is not reachable";
        co_return {};
    }
    // The request's object path is known before the call, so the answer cannot slip past us.
    const QString token = QStringLiteral("sorvane%1").arg(QRandomGenerator::global()->generate());
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString requestPath = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    options.insert(QStringLiteral("handle_token"), token);

    PortalRequest request;
    bus.connect(QStringLiteral("org.freedesktop.portal.Desktop"), requestPath,
                QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"), &request,
                SLOT(onResponse(uint, QVariantMap)));
    QDBusInterface chooser(QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
                           QStringLiteral("org.freedesktop.portal.FileChooser"), bus);
    QDBusPendingReply<QDBusObjectPath> reply =
        chooser.asyncCall(QStringLiteral("OpenFile"), QString(), title, options);
    QDBusPendingCallWatcher watcher(reply);
    co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    if (reply.isError()) {
        qDebug().noquote() << "[FilePicker] the desktop's file picker failed: " + reply.error().message();
        co_return {};
    }
    co_await qCoro(&request, &PortalRequest::finished);
    co_return request.response == 0 ? request.paths : QStringList{};
}

}  // namespace sorvane

#include "file_picker.moc"
