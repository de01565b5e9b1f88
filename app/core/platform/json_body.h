#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace sorvane {

// A JSON body from a service or a file: the document, or std::nullopt with `error` saying why
// ("invalid JSON: …", "unexpected JSON: not an object").
std::optional<QJsonDocument> parseJsonBody(const QByteArray& body, QString* error = nullptr);
std::optional<QJsonObject> parseJsonObject(const QByteArray& body, QString* error = nullptr);
std::optional<QJsonArray> parseJsonArray(const QByteArray& body, QString* error = nullptr);

}  // namespace sorvane
