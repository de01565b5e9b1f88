#include "network_subscriptions_controller.h"

#include "core/file_picker/file_picker.h"
#include "core/network_routing/network_routing_service.h"
#include "core/network_profile/routing_errors.h"
#include "core/subscription_manager/subscription_manager.h"
#include "core/subscription_parser/subscription_parser.h"
#include "core/settings_window/network_page_rules.h"

#include <QCoroSignal>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QVariantMap>

namespace sorvane {

using network::NetworkRoutingService;
using network::SubscriptionManager;

NetworkSubscriptionsController::NetworkSubscriptionsController(QObject* parent)
    : QObject(parent), m_manager(SubscriptionManager::shared()), m_routing(&NetworkRoutingService::instance()) {
    connect(m_manager.get(), &SubscriptionManager::changed, this, &NetworkSubscriptionsController::changed);
    connect(m_routing, &NetworkRoutingService::changed, this, &NetworkSubscriptionsController::changed);
    firstLoad();
}

QCoro::Task<> NetworkSubscriptionsController::firstLoad() {
    QPointer<NetworkSubscriptionsController> self(this);
    std::shared_ptr<SubscriptionManager> manager = m_manager;
    bool failed = false;
    try {
        co_await manager->init();
        co_await manager->refreshDue();
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("[NetworkSubscriptions] Load failed: ") + QString::fromUtf8(error.what());
        failed = true;
    }
    if (!self) co_return;
    if (failed) m_error = QString::fromUtf8(kLoadFailedText);
    m_loaded = true;
    Q_EMIT changed();
}

QCoro::Task<> NetworkSubscriptionsController::loaded() {
    QPointer<NetworkSubscriptionsController> self(this);
    while (self && !m_loaded) co_await qCoro(this, &NetworkSubscriptionsController::changed);
}

bool NetworkSubscriptionsController::updateViaTunnel() const { return m_manager->updateViaTunnel(); }
bool NetworkSubscriptionsController::routingBusy() const { return m_routing && m_routing->busy(); }

QVariantList NetworkSubscriptionsController::groups() const {
    QVariantList out;
    const std::optional<QString> selectedGroup = m_manager->selectedGroupId();
    const QString selectedProfile = m_manager->selectedProfileId().value_or(QString());
    for (const std::shared_ptr<network::NetworkSubscription>& group : m_manager->groups()) {
        QVariantList intervals;
        for (int hours : settings::refreshIntervals(group->interval))
            intervals << QVariantMap{{QStringLiteral("value"), hours}, {QStringLiteral("title"), settings::refreshIntervalLabel(hours)}};
        QVariantList profiles;
        bool selectedInsecure = false;
        const bool isSelectedGroup = selectedGroup && *selectedGroup == group->id;
        for (const network::NetworkProfile& profile : group->profiles) {
            const bool insecure = network::skipsCertificateCheck(profile);
            QString title = profile.name + QStringLiteral(" (") + profile.type + QStringLiteral(")");
            if (insecure) title = QString::fromUtf8("⚠ ") + title;
            profiles << QVariantMap{{QStringLiteral("value"), profile.id}, {QStringLiteral("title"), title},
                                    {QStringLiteral("insecure"), insecure}};
            if (isSelectedGroup && profile.id == selectedProfile) selectedInsecure = insecure;
        }
        out << QVariantMap{
            {QStringLiteral("id"), group->id},
            {QStringLiteral("title"), group->name + QString::fromUtf8(" · ") + QString::number(group->profiles.size()) +
                                          QString::fromUtf8(" серверов")},
            {QStringLiteral("hasUrl"), group->url.has_value()},
            {QStringLiteral("refreshing"), m_manager->isRefreshing(group->id)},
            {QStringLiteral("usage"), settings::subscriptionUsageLine(group->usage)},
            {QStringLiteral("updated"), group->updated ? settings::subscriptionUpdatedLine(*group->updated) : QString()},
            {QStringLiteral("errorText"), group->errorText.value_or(QString())},
            {QStringLiteral("warnings"), group->warnings.join(QLatin1Char('\n'))},
            {QStringLiteral("interval"), group->interval},
            {QStringLiteral("intervals"), intervals},
            {QStringLiteral("profiles"), profiles},
            {QStringLiteral("selectedProfile"), isSelectedGroup ? selectedProfile : QString()},
            {QStringLiteral("selectedInsecure"), selectedInsecure},
        };
    }
    return out;
}

QCoro::Task<bool> NetworkSubscriptionsController::perform(std::function<QCoro::Task<>()> action) {
    if (m_busy) co_return false;
    QPointer<NetworkSubscriptionsController> self(this);
    m_busy = true;
    m_error.reset();
    Q_EMIT changed();
    std::optional<QString> failure;
    try {
        co_await action();
    } catch (const network::FormatError& error) {
        failure = error.message();
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("[NetworkSubscriptions] Operation failed: ") + QString::fromUtf8(error.what());
        failure = QString::fromUtf8(kFailedText);
    }
    if (!self) co_return false;
    if (failure) m_error = failure;
    m_busy = false;
    Q_EMIT changed();
    co_return !failure;
}

QCoro::Task<> NetworkSubscriptionsController::importText(QString text, std::optional<QString> name) {
    QPointer<NetworkSubscriptionsController> self(this);
    const std::shared_ptr<network::NetworkSubscription> group = co_await m_manager->importText(text, name);
    if (self && group && !group->warnings.isEmpty()) m_error = group->warnings.join(QLatin1Char('\n'));
}

QCoro::Task<bool> NetworkSubscriptionsController::add(QString text) {
    QPointer<NetworkSubscriptionsController> self(this);
    const std::function<QCoro::Task<>()> action = [this, text]() { return importText(text, std::nullopt); };
    const bool ok = co_await perform(action);
    if (ok && self) Q_EMIT textTaken();
    co_return ok;
}

void NetworkSubscriptionsController::requestAdd(const QString& text) { add(text); }

QCoro::Task<> NetworkSubscriptionsController::addFromFile() {
    QPointer<NetworkSubscriptionsController> self(this);
    if (m_busy) co_return;
    QList<FilePicker::Filter> filters;
    const FilePicker::Filter filter{QString::fromUtf8("Подписки и конфигурации"),
                                    {QStringLiteral("*.json"), QStringLiteral("*.yaml"), QStringLiteral("*.yml"),
                                     QStringLiteral("*.conf"), QStringLiteral("*.txt")}};
    filters.append(filter);
    const QStringList chosen = co_await FilePicker::instance().pickFiles(QString::fromUtf8("Файл подписки"), filters, false);
    if (!self) co_return;
    if (chosen.isEmpty() || chosen.first().trimmed().isEmpty()) {
        if (!FilePicker::lastFailure().isEmpty()) {
            m_error = QString::fromUtf8("Не удалось открыть окно выбора файла");
            Q_EMIT changed();
        }
        co_return;
    }
    co_await importFile(chosen.first());
}

QCoro::Task<> NetworkSubscriptionsController::importFile(QString path) {
    const std::function<QCoro::Task<>()> action = [this, path]() -> QCoro::Task<> {
        QFile file(path);
        if (file.size() > kMaxFileBytes) throw network::FormatError(QString::fromUtf8(kTooLargeText));
        if (!file.open(QIODevice::ReadOnly)) throw network::PlatformError(file.errorString());
        const QByteArray bytes = file.read(kMaxFileBytes + 1);
        if (bytes.size() > kMaxFileBytes) throw network::FormatError(QString::fromUtf8(kTooLargeText));
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder.decode(bytes);
        if (decoder.hasError()) throw network::FormatError(QString::fromUtf8("Неверный UTF-8"));
        return importText(text, QFileInfo(path).fileName());
    };
    co_await perform(action);
}

QCoro::Task<> NetworkSubscriptionsController::refresh(QString groupId) {
    std::shared_ptr<SubscriptionManager> manager = m_manager;
    const std::function<QCoro::Task<>()> action = [manager, groupId]() { return manager->refresh(groupId); };
    co_await perform(action);
}

QCoro::Task<> NetworkSubscriptionsController::remove(QString groupId) {
    std::shared_ptr<SubscriptionManager> manager = m_manager;
    const std::function<QCoro::Task<>()> action = [manager, groupId]() { return manager->remove(groupId); };
    co_await perform(action);
}

QCoro::Task<> NetworkSubscriptionsController::setInterval(QString groupId, int hours) {
    std::shared_ptr<SubscriptionManager> manager = m_manager;
    const std::function<QCoro::Task<>()> action = [manager, groupId, hours]() { return manager->setInterval(groupId, hours); };
    co_await perform(action);
}

QCoro::Task<> NetworkSubscriptionsController::select(QString groupId, QString profileId) {
    // The server choice waits while a connection is being started.
    if (routingBusy()) co_return;
    std::shared_ptr<SubscriptionManager> manager = m_manager;
    const std::function<QCoro::Task<>()> action = [manager, groupId, profileId]() { return manager->select(groupId, profileId); };
    co_await perform(action);
}

QCoro::Task<> NetworkSubscriptionsController::setUpdateViaTunnel(bool value) {
    std::shared_ptr<SubscriptionManager> manager = m_manager;
    const std::function<QCoro::Task<>()> action = [manager, value]() { return manager->setUpdateViaTunnel(value); };
    co_await perform(action);
}

}  // namespace sorvane
