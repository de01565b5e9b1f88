/*
 * Builds the list an open chat shows from polled and sent messages. Both merge() and appendSent()
 * put the id in m_seenIds, so a sent message that a later poll returns is not added twice. since()
 * steps back from m_newest, and that overlap is what makes the id check necessary.
 */
#include "core/social/chat_timeline.h"

#include "core/platform/outside_number.h"

#include <QTimeZone>

namespace sorvane::social {

namespace {

QString idText(const QJsonValue& value) {
    if (value.isString()) return value.toString();
    if (value.isDouble()) return numberIdText(value.toDouble());
    return QString();
}

}  // namespace

std::optional<QDateTime> ChatTimeline::parseTime(const QJsonValue& value) {
    if (!value.isString()) return std::nullopt;
    QDateTime time = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    if (!time.isValid()) return std::nullopt;
    // A time without a zone is read as UTC, like the server writes it.
    if (time.timeSpec() == Qt::LocalTime) time.setTimeZone(QTimeZone::utc());
    return time.toUTC();
}

std::optional<QDateTime> ChatTimeline::since() const {
    if (!m_newest) return std::nullopt;
    // With the newest at 12:00:05 the next poll starts at 12:00:04, so messages close to the
    // newest one are fetched again.
    return m_newest->addSecs(-1);
}

QJsonObject ChatTimeline::withContent(const QJsonObject& message) const {
    QJsonObject shown = message;
    // Replaces any "content" the record came with; a payload that is not an object reaches the
    // reader as an empty one.
    shown.insert(QStringLiteral("content"), m_reader(message.value(QLatin1String("payload")).toObject()));
    return shown;
}

int ChatTimeline::merge(const QList<QJsonObject>& fetched) {
    int appended = 0;
    for (const QJsonObject& message : fetched) {
        const QString id = idText(message.value(QLatin1String("id")));
        if (id.isEmpty() || m_seenIds.contains(id)) continue;
        m_seenIds.insert(id);
        const std::optional<QDateTime> created = parseTime(message.value(QLatin1String("createdAt")));
        if (!message.value(QLatin1String("payload")).isObject()) continue;
        m_messages.append(withContent(message));
        ++appended;
        // A message without a usable time is still shown but does not move the poll start.
        if (created && (!m_newest || *created > *m_newest)) m_newest = created;
    }
    return appended;
}

void ChatTimeline::appendSent(const QJsonObject& message) {
    m_seenIds.insert(idText(message.value(QLatin1String("id"))));
    m_messages.append(withContent(message));
    if (const auto created = parseTime(message.value(QLatin1String("createdAt")))) m_newest = created;
}

}  // namespace sorvane::social
