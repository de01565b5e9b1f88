#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

namespace sorvane::account {

// One JSON object written with its members in the given order (QJsonObject sorts them); nested values
// are written compactly as they are.
using OrderedMembers = QList<QPair<QString, QJsonValue>>;
QByteArray orderedJson(const OrderedMembers& members);

}  // namespace sorvane::account
