#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

namespace sorvane::settings {

// One entry of the network page's mode drop-down.
struct NetworkModeEntry {
    QString value;
    QString title;
    QString subtitle;
    QString icon;
};

// The seven connection modes, in the drop-down's order.
QList<NetworkModeEntry> networkModes(bool english);

// A routed service's switch on the network page.
struct RoutedServiceEntry {
    QString key;
    QString label;
};
QList<RoutedServiceEntry> routedServices(bool english);

// The traffic-and-expiry line of a subscription card from its "upload", "download", "total" (bytes)
// and "expire" (Unix seconds) figures; empty when there is nothing to say.
QString subscriptionUsageLine(const QList<QPair<QString, qint64>>& usage);

// "Обновлено: " and the local time to the second.
QString subscriptionUpdatedLine(const QDateTime& updated);

// The automatic refresh choices in hours; an interval outside the fixed list comes last.
QList<int> refreshIntervals(int current);
QString refreshIntervalLabel(int hours);

}  // namespace sorvane::settings
