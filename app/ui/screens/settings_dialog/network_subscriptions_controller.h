#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

namespace sorvane {

namespace network {
class NetworkRoutingService;
class SubscriptionManager;
}  // namespace network

// The subscriptions panel of the network page's engine mode. It keeps no data: the groups, the
// selection and the refreshes live in the subscription store, whose operations it runs one at a
// time, showing a format error's own message and a fixed text for any other failure.
class NetworkSubscriptionsController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool updateViaTunnel READ updateViaTunnel NOTIFY changed)
    Q_PROPERTY(bool routingBusy READ routingBusy NOTIFY changed)
    Q_PROPERTY(QVariantList groups READ groups NOTIFY changed)

public:
    static constexpr qint64 kMaxFileBytes = 64LL << 20;
    static constexpr const char* kFailedText = "Операция не выполнена. Проверьте формат профиля, ссылку и подключение.";
    static constexpr const char* kLoadFailedText = "Не удалось прочитать подписки";
    static constexpr const char* kTooLargeText = "Файл слишком большой";

    explicit NetworkSubscriptionsController(QObject* parent = nullptr);

    bool busy() const { return m_busy; }
    QString error() const { return m_error.value_or(QString()); }
    bool updateViaTunnel() const;
    bool routingBusy() const;
    // One map per subscription, in the store's order, with what its card shows.
    QVariantList groups() const;

    // Each completes when its operation has ended (tests wait for them). `add` answers whether the
    // text was taken (the field is emptied then).
    QCoro::Task<bool> add(QString text);
    QCoro::Task<> addFromFile();
    QCoro::Task<> importFile(QString path);
    QCoro::Task<> refresh(QString groupId);
    QCoro::Task<> remove(QString groupId);
    QCoro::Task<> setInterval(QString groupId, int hours);
    QCoro::Task<> select(QString groupId, QString profileId);
    QCoro::Task<> setUpdateViaTunnel(bool value);
    // Completes once the first load and the due refreshes have run.
    QCoro::Task<> loaded();

    Q_INVOKABLE void requestAdd(const QString& text);
    Q_INVOKABLE void requestAddFromFile() { addFromFile(); }
    Q_INVOKABLE void requestRefresh(const QString& groupId) { refresh(groupId); }
    Q_INVOKABLE void requestRemove(const QString& groupId) { remove(groupId); }
    Q_INVOKABLE void requestInterval(const QString& groupId, int hours) { setInterval(groupId, hours); }
    Q_INVOKABLE void requestSelect(const QString& groupId, const QString& profileId) { select(groupId, profileId); }
    Q_INVOKABLE void requestUpdateViaTunnel(bool value) { setUpdateViaTunnel(value); }

Q_SIGNALS:
    void changed();
    // The typed text was imported: the field is emptied.
    void textTaken();

private:
    // Runs one operation with the busy state and the error line; answers whether it succeeded.
    QCoro::Task<bool> perform(std::function<QCoro::Task<>()> action);
    QCoro::Task<> importText(QString text, std::optional<QString> name);
    QCoro::Task<> firstLoad();

    std::shared_ptr<network::SubscriptionManager> m_manager;
    QPointer<network::NetworkRoutingService> m_routing;
    bool m_busy = false;
    std::optional<QString> m_error;
    bool m_loaded = false;
};

}  // namespace sorvane
