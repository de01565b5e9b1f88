#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace sorvane::social {

// The messages an open chat shows, merged from polls that overlap by one second and from the
// chat's own sends: every message id shows once, in arrival order.
class ChatTimeline {
public:
    // Payload to content (the social service's decryptMessage for this conversation).
    using Reader = std::function<QJsonObject(const QJsonObject& payload)>;

    explicit ChatTimeline(Reader reader) : m_reader(std::move(reader)) {}

    // The newest known time minus one second: what the next poll asks for.
    std::optional<QDateTime> since() const;
    // Appends the new messages of one poll; answers how many were appended. A message without an id is
    // skipped; one whose payload is not an object is remembered as seen and never shown.
    int merge(const QList<QJsonObject>& fetched);
    // The record the server stored for the chat's own send. Its time becomes the newest one even when
    // it is earlier (the server's clock sets the next poll's start).
    void appendSent(const QJsonObject& message);

    const QList<QJsonObject>& messages() const { return m_messages; }
    const std::optional<QDateTime>& newest() const { return m_newest; }
    bool hasSeen(const QString& id) const { return m_seenIds.contains(id); }

    // ISO-8601, taken as UTC; none when missing or unparsable.
    static std::optional<QDateTime> parseTime(const QJsonValue& value);

private:
    QJsonObject withContent(const QJsonObject& message) const;

    Reader m_reader;
    QList<QJsonObject> m_messages;
    QSet<QString> m_seenIds;
    std::optional<QDateTime> m_newest;
};

}  // namespace sorvane::social
