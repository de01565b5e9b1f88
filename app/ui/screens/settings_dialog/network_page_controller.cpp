#include "network_page_controller.h"

#include "core/file_picker/file_picker.h"
#include "core/network_routing/network_routing_service.h"
#include "core/network_profile/routing_errors.h"
#include "core/settings_window/network_page_rules.h"
#include "ui/theme/shell_language.h"

#include <QDebug>
#include <QFileInfo>
#include <QVariantMap>

namespace sorvane {

using network::NetworkRoutingService;

NetworkPageController::NetworkPageController(QObject* parent)
    : QObject(parent), m_routing(&NetworkRoutingService::instance()) {
    connect(m_routing, &NetworkRoutingService::changed, this, &NetworkPageController::changed);
    connect(&ShellLanguage::instance(), &ShellLanguage::changed, this, &NetworkPageController::changed);
}

bool NetworkPageController::english() const { return ShellLanguage::instance().isEn(); }

QString NetworkPageController::mode() const { return m_routing ? m_routing->mode() : QString(); }

QVariantList NetworkPageController::modes() const {
    QVariantList out;
    for (const settings::NetworkModeEntry& entry : settings::networkModes(english()))
        out << QVariantMap{{QStringLiteral("value"), entry.value},
                           {QStringLiteral("title"), entry.title},
                           {QStringLiteral("subtitle"), entry.subtitle},
                           {QStringLiteral("icon"), entry.icon}};
    return out;
}

QVariantList NetworkPageController::services() const {
    const QStringList routed = m_routing ? m_routing->services() : QStringList();
    QVariantList out;
    for (const settings::RoutedServiceEntry& entry : settings::routedServices(english()))
        out << QVariantMap{{QStringLiteral("key"), entry.key},
                           {QStringLiteral("label"), entry.label},
                           {QStringLiteral("on"), routed.contains(entry.key)}};
    return out;
}

bool NetworkPageController::busy() const { return m_routing && m_routing->busy(); }
bool NetworkPageController::ready() const { return m_routing && m_routing->ready(); }
QString NetworkPageController::proxyAddress() const { return m_routing ? m_routing->proxyAddress() : QString(); }
QString NetworkPageController::tpwsArgs() const { return m_routing ? m_routing->tpwsArgs() : QString(); }
QString NetworkPageController::tpwsPath() const { return m_routing ? m_routing->tpwsPath() : QString(); }
QString NetworkPageController::configName() const { return m_routing ? m_routing->configName() : QString(); }

QString NetworkPageController::statusLine() const {
    if (m_pageError) return *m_pageError;
    return m_routing ? m_routing->statusText() : QString();
}

void NetworkPageController::leave() {
    if (!m_pageError) return;
    m_pageError.reset();
    Q_EMIT changed();
}

QCoro::Task<> NetworkPageController::chooseMode(QString value) {
    QPointer<NetworkRoutingService> routing = m_routing;
    if (!routing || routing->busy()) co_return;
    try {
        co_await routing->stop();
        if (!routing) co_return;
        routing->setMode(value);
        co_await routing->save();
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("[NetworkSettings] Mode change failed: ") + QString::fromUtf8(error.what());
    }
}

QCoro::Task<> NetworkPageController::apply(QString proxy, QString args) {
    QPointer<NetworkRoutingService> routing = m_routing;
    if (!routing || routing->busy()) co_return;
    routing->setProxyAddress(proxy.trimmed());
    routing->setTpwsArgs(args.trimmed());
    try {
        co_await routing->start();
    } catch (const std::exception& error) {
        // start reports its own failures as the status; what escapes it is a failed stop.
        qDebug().noquote() << QStringLiteral("[NetworkSettings] Start failed: ") + QString::fromUtf8(error.what());
    }
}

void NetworkPageController::requestStop() {
    if (!m_routing) return;
    [](QPointer<NetworkRoutingService> routing) -> QCoro::Task<> {
        try {
            co_await routing->stop();
        } catch (const std::exception& error) {
            qDebug().noquote() << QStringLiteral("[NetworkSettings] Stop failed: ") + QString::fromUtf8(error.what());
        }
    }(m_routing);
}

QCoro::Task<> NetworkPageController::setServiceRouted(QString key, bool routed) {
    QPointer<NetworkRoutingService> routing = m_routing;
    if (!routing) co_return;
    routing->setServiceRouted(key, routed);
    try {
        co_await routing->save();
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("[NetworkSettings] Saving the services failed: ") + QString::fromUtf8(error.what());
    }
}

QCoro::Task<std::optional<QString>> NetworkPageController::pickOne(QString title, QStringList patterns) {
    QPointer<NetworkPageController> self(this);
    QList<FilePicker::Filter> filters;
    const FilePicker::Filter filter{english() ? QStringLiteral("Files") : QStringLiteral("Файлы"), patterns};
    filters.append(filter);
    const QStringList chosen = co_await FilePicker::instance().pickFiles(title, filters, false);
    if (!self) co_return std::nullopt;
    if (chosen.isEmpty() || chosen.first().trimmed().isEmpty()) {
        if (!FilePicker::lastFailure().isEmpty())
            Q_EMIT message(english() ? QStringLiteral("Could not open the file picker")
                                     : QStringLiteral("Не удалось открыть окно выбора файла"),
                           false);
        co_return std::nullopt;
    }
    co_return chosen.first();
}

QCoro::Task<> NetworkPageController::pickTpws() {
    QPointer<NetworkPageController> self(this);
    if (busy()) co_return;
    const QString title = english() ? QStringLiteral("Select tpws executable") : QStringLiteral("Выберите tpws");
    const QStringList patterns{QStringLiteral("*")};
    const std::optional<QString> path = co_await pickOne(title, patterns);
    if (!self || !path || !m_routing) co_return;
    m_routing->setTpwsPath(*path);
    try {
        co_await m_routing->save();
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("[NetworkSettings] Saving tpws failed: ") + QString::fromUtf8(error.what());
    }
}

QCoro::Task<> NetworkPageController::importConfig() {
    QPointer<NetworkPageController> self(this);
    if (busy()) co_return;
    const QString title = english() ? QStringLiteral("Import .conf") : QStringLiteral("Импортировать .conf");
    const QStringList patterns{QStringLiteral("*.conf")};
    const std::optional<QString> path = co_await pickOne(title, patterns);
    if (!self || !path) co_return;
    co_await importFrom(*path);
}

QCoro::Task<> NetworkPageController::importFrom(QString path) {
    QPointer<NetworkPageController> self(this);
    QPointer<NetworkRoutingService> routing = m_routing;
    if (!routing) co_return;
    std::optional<QString> failure;
    try {
        co_await routing->importConfig(path);
    } catch (const std::exception& error) {
        failure = network::errorText(error);
    }
    if (!self) co_return;
    m_pageError = failure;
    Q_EMIT changed();
}

}  // namespace sorvane
