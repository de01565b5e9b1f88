#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>

namespace sorvane {

// Reads the members of one JSON record. Each getter takes the accepted key spellings in order of
// preference (snake_case and camelCase alike); a missing or null member gives the default, a member
// of a type that cannot stand for the asked value marks the whole read as failed (`ok()` false), so
// a record is either read whole or refused.
class JsonFields {
public:
    using Keys = std::initializer_list<const char*>;

    explicit JsonFields(const QJsonObject& object) : m_object(object) {}

    bool ok() const { return m_ok; }
    const QJsonObject& object() const { return m_object; }
    bool has(Keys keys) const;

    // Text; with `numbersAsText` a number is written as its decimal text (ids the services send as numbers).
    QString text(Keys keys, const QString& fallback = {}, bool numbersAsText = false);
    std::optional<QString> optionalText(Keys keys, bool numbersAsText = false);
    // Whole number; a text holding a whole number is read too.
    qint64 integer(Keys keys, qint64 fallback = 0);
    std::optional<qint64> optionalInteger(Keys keys);
    bool boolean(Keys keys, bool fallback = false);
    // ISO 8601 or SoundCloud's "yyyy/MM/dd HH:mm:ss +0000"; an unreadable text gives an invalid time.
    QDateTime dateTime(Keys keys);
    std::optional<QJsonObject> optionalObject(Keys keys);
    QJsonArray array(Keys keys);
    QStringList textList(Keys keys);

    void fail() { m_ok = false; }

    static QDateTime parseDateTime(const QString& text);

private:
    QJsonValue find(Keys keys) const;

    QJsonObject m_object;
    bool m_ok = true;
};

// An empty text is "none" where the records keep optional addresses.
inline QJsonValue textOrNull(const QString& text)
{
    return text.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

}  // namespace sorvane
