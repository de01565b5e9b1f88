#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>

#include <optional>

namespace sorvane {

namespace network {
class NetworkRoutingService;
}

// The network page: the routing service's mode, proxy, tpws and tunnel settings, its start and stop,
// and the routed services. The routing state lives in the service; the page keeps only the text of
// its last failed import, which stands in place of the service's status until the page goes.
class NetworkPageController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString mode READ mode NOTIFY changed)
    Q_PROPERTY(QVariantList modes READ modes NOTIFY changed)
    Q_PROPERTY(QVariantList services READ services NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
    Q_PROPERTY(QString proxyAddress READ proxyAddress NOTIFY changed)
    Q_PROPERTY(QString tpwsArgs READ tpwsArgs NOTIFY changed)
    Q_PROPERTY(QString tpwsPath READ tpwsPath NOTIFY changed)
    Q_PROPERTY(QString configName READ configName NOTIFY changed)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY changed)

public:
    explicit NetworkPageController(QObject* parent = nullptr);

    QString mode() const;
    QVariantList modes() const;
    QVariantList services() const;
    bool busy() const;
    bool ready() const;
    QString proxyAddress() const;
    QString tpwsArgs() const;
    QString tpwsPath() const;
    QString configName() const;
    // The failed import's text, else the service's status, else nothing.
    QString statusLine() const;

    // A mode picked: whatever runs is stopped, the mode stored; it is not started.
    QCoro::Task<> chooseMode(QString value);
    // Apply & Start with the fields' texts.
    QCoro::Task<> apply(QString proxy, QString args);
    QCoro::Task<> setServiceRouted(QString key, bool routed);
    QCoro::Task<> pickTpws();
    // The tunnel configuration chosen in the file picker, validated and stored.
    QCoro::Task<> importConfig();
    QCoro::Task<> importFrom(QString path);

    Q_INVOKABLE void requestMode(const QString& value) { chooseMode(value); }
    Q_INVOKABLE void requestApply(const QString& proxy, const QString& args) { apply(proxy, args); }
    Q_INVOKABLE void requestStop();
    Q_INVOKABLE void requestService(const QString& key, bool routed) { setServiceRouted(key, routed); }
    Q_INVOKABLE void requestTpws() { pickTpws(); }
    Q_INVOKABLE void requestImport() { importConfig(); }
    // The page was left (its window closed): the failed import's text is dropped.
    Q_INVOKABLE void leave();

Q_SIGNALS:
    void changed();
    // A floating message of the window (a picker that could not be shown); `ok` false for a failure.
    void message(const QString& text, bool ok);

private:
    bool english() const;
    // The file picker's one path, or none (a failure to show the picker is reported).
    QCoro::Task<std::optional<QString>> pickOne(QString title, QStringList patterns);

    QPointer<network::NetworkRoutingService> m_routing;
    std::optional<QString> m_pageError;
};

}  // namespace sorvane
