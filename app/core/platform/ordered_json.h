#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

namespace sorvane {

// One JSON object written with its members in the given order (QJsonObject sorts them); nested values
// are written compactly as they are.
using OrderedMembers = QList<QPair<QString, QJsonValue>>;
QByteArray orderedJson(const OrderedMembers& members);

// The same for members whose values are already written JSON texts (nested ordered objects, arrays
// of them), and one value written alone.
using WrittenMembers = QList<QPair<QString, QByteArray>>;
QByteArray orderedJsonWritten(const WrittenMembers& members);
QByteArray jsonText(const QJsonValue& value);
// A real number that keeps its fractional part when it has none (1.0, not 1); null when not finite.
QByteArray jsonReal(double value);

// Appends `text` as a JSON string: only the quotation mark, the reverse solidus and the control
// characters are escaped; every other character is written as itself (UTF-8).
void appendJsonString(QByteArray& out, const QString& text);

}  // namespace sorvane
