/*
 * Turns raw bytes into a JSON document, object or array, returned as an optional with the reason
 * for a failure in `error`. The object and array forms go through parseJsonBody first, then check
 * the top-level kind.
 */
#include "json_body.h"

namespace sorvane {

std::optional<QJsonDocument> parseJsonBody(const QByteArray& body, QString* error) {
    QJsonParseError parseError{};
    QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        if (error) *error = QStringLiteral("invalid JSON: ") + parseError.errorString();
        return std::nullopt;
    }
    return document;
}

std::optional<QJsonObject> parseJsonObject(const QByteArray& body, QString* error) {
    const auto document = parseJsonBody(body, error);
    // parseJsonBody has already written the reason. On success `error` keeps its earlier text, so
    // callers must test the optional.
    if (!document) return std::nullopt;
    if (!document->isObject()) {
        if (error) *error = QStringLiteral("unexpected JSON: not an object");
        return std::nullopt;
    }
    return document->object();
}

std::optional<QJsonArray> parseJsonArray(const QByteArray& body, QString* error) {
    const auto document = parseJsonBody(body, error);
    if (!document) return std::nullopt;
    if (!document->isArray()) {
        if (error) *error = QStringLiteral("unexpected JSON: not an array");
        return std::nullopt;
    }
    return document->array();
}

}  // namespace sorvane
