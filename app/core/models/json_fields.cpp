#include "core/models/json_fields.h"

#include <QTimeZone>

#include <cmath>

namespace sorvane {

QJsonValue JsonFields::find(Keys keys) const
{
    for (const char* key : keys) {
        const QJsonValue value = m_object.value(QLatin1String(key));
        if (!value.isUndefined() && !value.isNull())
            return value;
    }
    return QJsonValue(QJsonValue::Undefined);
}

bool JsonFields::has(Keys keys) const
{
    return !find(keys).isUndefined();
}

QString JsonFields::text(Keys keys, const QString& fallback, bool numbersAsText)
{
    return optionalText(keys, numbersAsText).value_or(fallback);
}

std::optional<QString> JsonFields::optionalText(Keys keys, bool numbersAsText)
{
    const QJsonValue value = find(keys);
    if (value.isUndefined())
        return std::nullopt;
    if (value.isString())
        return value.toString();
    if (numbersAsText && value.isDouble()) {
        const double number = value.toDouble();
        if (std::floor(number) == number && std::abs(number) < 9.0e15)
            return QString::number(static_cast<qint64>(number));
        return QString::number(number);
    }
    m_ok = false;
    return std::nullopt;
}

qint64 JsonFields::integer(Keys keys, qint64 fallback)
{
    return optionalInteger(keys).value_or(fallback);
}

std::optional<qint64> JsonFields::optionalInteger(Keys keys)
{
    const QJsonValue value = find(keys);
    if (value.isUndefined())
        return std::nullopt;
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (std::isfinite(number) && std::abs(number) < 9.2e18)
            return static_cast<qint64>(number);
    } else if (value.isString()) {
        bool ok = false;
        const qint64 number = value.toString().trimmed().toLongLong(&ok);
        if (ok)
            return number;
    }
    m_ok = false;
    return std::nullopt;
}

bool JsonFields::boolean(Keys keys, bool fallback)
{
    const QJsonValue value = find(keys);
    if (value.isUndefined())
        return fallback;
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0;
    if (value.isString()) {
        const QString text = value.toString().trimmed().toLower();
        if (text == QLatin1String("true") || text == QLatin1String("1"))
            return true;
        if (text == QLatin1String("false") || text == QLatin1String("0"))
            return false;
    }
    m_ok = false;
    return fallback;
}

QDateTime JsonFields::parseDateTime(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    QDateTime time = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (!time.isValid())
        time = QDateTime::fromString(trimmed, Qt::ISODate);
    if (!time.isValid()) {
        // SoundCloud's older form, "2016/02/04 14:05:23 +0000".
        time = QDateTime::fromString(trimmed.left(19), QStringLiteral("yyyy/MM/dd HH:mm:ss"));
        if (time.isValid())
            time.setTimeZone(QTimeZone::utc());
    }
    return time;
}

QDateTime JsonFields::dateTime(Keys keys)
{
    const QJsonValue value = find(keys);
    if (value.isUndefined())
        return {};
    if (value.isString())
        return parseDateTime(value.toString());
    if (value.isDouble())
        return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(value.toDouble()), QTimeZone::utc());
    m_ok = false;
    return {};
}

std::optional<QJsonObject> JsonFields::optionalObject(Keys keys)
{
    const QJsonValue value = find(keys);
    if (value.isUndefined())
        return std::nullopt;
    if (value.isObject())
        return value.toObject();
    m_ok = false;
    return std::nullopt;
}

QJsonArray JsonFields::array(Keys keys)
{
    const QJsonValue value = find(keys);
    if (value.isUndefined())
        return {};
    if (value.isArray())
        return value.toArray();
    m_ok = false;
    return {};
}

QStringList JsonFields::textList(Keys keys)
{
    QStringList out;
    for (const QJsonValue& item : array(keys)) {
        if (item.isString())
            out << item.toString();
    }
    return out;
}

}  // namespace sorvane
