#pragma once

#include "core/network_profile/network_profile.h"
#include "core/network_profile/routing_errors.h"
#include "core/network_routing/network_routing_service.h"
#include "core/platform/observable_service.h"
#include "core/subscription_parser/subscription_parser.h"

#include <QCoroTask>
#include <QDateTime>
#include <QFuture>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace sorvane::network {

// A download that did not give a usable subscription (shown by the panel with a fixed text).
class NetworkError : public RoutingError {
public:
    using RoutingError::RoutingError;
};

class ArgumentError : public RoutingError {
public:
    using RoutingError::RoutingError;
};

// One group of servers: downloaded from a subscription address, or pasted.
struct NetworkSubscription {
    QString id;
    QString name;
    std::optional<QString> url;
    QList<NetworkProfile> profiles;
    QStringList warnings;
    int interval = 24;  // hours; 0 refreshes only by hand
    std::optional<QDateTime> updated;
    std::optional<QDateTime> attempted;
    std::optional<QString> errorText;  // not stored
    std::optional<QString> etag;
    std::optional<QString> modified;
    QList<QPair<QString, qint64>> usage;  // "upload", "download", "total", "expire"

    // The group object of the snapshot; its configuration documents are stored once in "configs".
    QByteArray toJsonText() const;
    // TypeError on a wrongly typed field.
    static NetworkSubscription fromJson(const QJsonObject& map);
};

// The user's proxy subscriptions for the engine mode: the groups, which server is selected, and
// whether downloads go through the running tunnel. Stored in "subscriptions.json" in the network
// folder; refreshed once a minute for the groups whose interval has passed.
class SubscriptionManager : public sorvane::ObservableService, public RoutingSubscriptions {
    Q_OBJECT
public:
    // The download's limits and the refresh period; tests shorten them.
    struct Limits {
        int connectMs = 10000;
        int openMs = 15000;
        int headersMs = 20000;
        int pieceMs = 20000;
        qint64 maxBodyBytes = 64LL << 20;
        int timerMs = 60000;
    };

    // `folder` empty: "network" under the application-support folder.
    explicit SubscriptionManager(QString folder = {}, QObject* parent = nullptr);
    ~SubscriptionManager() override;

    static std::shared_ptr<SubscriptionManager> shared();
    static SubscriptionManager& instance() { return *shared(); }

    QCoro::Task<> init() override;
    QList<std::shared_ptr<NetworkSubscription>> groups() const { return m_groups; }
    std::optional<NetworkProfile> selected() const override;
    std::optional<QString> selectedGroupId() const { return m_selectedGroup; }
    std::optional<QString> selectedProfileId() const { return m_selectedProfile; }
    bool updateViaTunnel() const { return m_updateViaTunnel; }
    bool isRefreshing(const QString& groupId) const { return m_refreshing.contains(groupId); }
    // Set when the stored file could not be read and was moved aside: where it went.
    QString unreadableSnapshotMovedTo() const { return m_movedAside; }

    QCoro::Task<> refreshDue() override;
    QCoro::Task<> refresh(QString groupId);
    QCoro::Task<std::shared_ptr<NetworkSubscription>> importText(QString text, std::optional<QString> name = {});
    QCoro::Task<> select(QString groupId, QString profileId);
    QCoro::Task<> setInterval(QString groupId, int hours);
    QCoro::Task<> remove(QString groupId);
    QCoro::Task<> setUpdateViaTunnel(bool value);
    static bool isSubscriptionUrl(const QString& text);
    void dispose();

    void setTunnelProxy(std::function<std::optional<QUrl>()> tunnelProxy) override { m_tunnelProxy = std::move(tunnelProxy); }
    void setOnSelectedChanged(std::function<QCoro::Task<>()> onSelectedChanged) override {
        m_onSelectedChanged = std::move(onSelectedChanged);
    }
    void setLimits(const Limits& limits) { m_limits = limits; }
    QString folder() const { return m_folder; }
    QString snapshotPath() const;

    static QString timeText(const QDateTime& time);

private:
    QCoro::Task<> load();
    QCoro::Task<> writeSnapshot();
    QByteArray snapshotText() const;
    QCoro::Task<> download(NetworkSubscription& group);
    std::shared_ptr<NetworkSubscription> find(const QString& groupId) const;
    QString newGroupId();
    void selectInitial(const NetworkSubscription& group);
    std::optional<QByteArray> selectedConfigText() const;

    QString m_folder;
    Limits m_limits;
    QList<std::shared_ptr<NetworkSubscription>> m_groups;
    std::optional<QString> m_selectedGroup;
    std::optional<QString> m_selectedProfile;
    bool m_updateViaTunnel = false;
    QSet<QString> m_refreshing;
    std::function<std::optional<QUrl>()> m_tunnelProxy;
    std::function<QCoro::Task<>()> m_onSelectedChanged;
    // The one load, run by the first init.
    bool m_loadStarted = false;
    bool m_loaded = false;
    std::exception_ptr m_loadFailure;
    QString m_movedAside;
    // Writes run one after another on this one-thread pool, each with the state it was asked with.
    QThreadPool m_writer;
    QTimer m_timer;
    qint64 m_lastId = 0;
};

}  // namespace sorvane::network
