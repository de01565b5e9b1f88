/*
 * Turns loosely typed user and profile records into the texts, relations and themes that profile
 * views show. Members are read through textAt(), which makes numbers and texts comparable, and
 * idOf() builds on it for the comparisons in isFriend(), relationOf() and requestIdFor(). The
 * functions keep no state between calls; the one shared object is the constant preset list.
 */
#include "core/social/social_profile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QTextBoundaryFinder>

namespace sorvane::social {

QString valueText(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String: return value.toString();
    case QJsonValue::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // 7.0 equals its whole part and gives "7", the same as a text id "7". 7.5 does not and is
        // written with up to 17 significant digits, enough to tell any two doubles apart.
        if (number == double(qint64(number))) return QString::number(qint64(number));
        return QString::number(number, 'g', 17);
    }
    case QJsonValue::Object: return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Array: return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    default: return QString();
    }
}

std::optional<QString> textAt(const QJsonObject& record, const char* key) {
    const QJsonValue value = record.value(QLatin1String(key));
    // Null counts as missing here, so firstTextAt() moves on to its next key.
    if (value.isUndefined() || value.isNull()) return std::nullopt;
    return valueText(value);
}

std::optional<QString> firstTextAt(const QJsonObject& record, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        if (auto text = textAt(record, key)) return text;
    }
    return std::nullopt;
}

QString idOf(const QJsonObject& record) { return textAt(record, "id").value_or(QString()); }

QString shownName(const QJsonObject& record, bool english) {
    if (auto name = firstTextAt(record, {"displayName", "username"})) return *name;
    return english ? QStringLiteral("User") : QStringLiteral("Пользователь");
}

QString initialOf(const QString& name) {
    if (name.isEmpty()) return QStringLiteral("?");
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
    // A boundary is an index in UTF-16 units, so an emoji made of two units gives 2 and is kept
    // whole instead of being cut in half.
    const qsizetype end = finder.toNextBoundary();
    return name.left(end > 0 ? end : 1).toUpper();
}

qint64 listeningSeconds(const QJsonObject& record) {
    for (const char* key : {"totalSeconds", "listeningSeconds"}) {
        const QJsonValue value = record.value(QLatin1String(key));
        if (value.isUndefined() || value.isNull()) continue;
        // The first key that is present decides: a "totalSeconds" holding text gives 0 and
        // "listeningSeconds" is not consulted. Fractions are cut off, 90.9 becoming 90.
        return value.isDouble() ? qint64(value.toDouble()) : 0;
    }
    return 0;
}

QString listeningTime(qint64 seconds) {
    const qint64 hours = seconds / 3600;
    // 3725 seconds give 1 hour with 125 left over, shown as "1 ч 2 мин"; the 5 seconds are
    // dropped.
    qint64 rest = seconds % 3600;
    if (rest < 0) rest += 3600;
    const qint64 minutes = rest / 60;
    if (hours < 1) return QStringLiteral("%1 мин").arg(minutes);
    return QStringLiteral("%1 ч %2 мин").arg(hours).arg(minutes);
}

std::optional<QDateTime> parseProfileDate(const QString& text) {
    QString trimmed = text.trimmed();
    // Index 10 is the place right after yyyy-MM-dd, where the ISO parser expects the "T".
    if (trimmed.size() > 10 && trimmed.at(10) == QLatin1Char(' ')) trimmed[10] = QLatin1Char('T');
    QDateTime time = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (!time.isValid()) {
        const QDate date = QDate::fromString(trimmed, Qt::ISODate);
        if (!date.isValid()) return std::nullopt;
        // Text that yields only a date is given midnight.
        time = QDateTime(date, QTime(0, 0));
    }
    return time;
}

QString formatProfileDate(const QDateTime& time) {
    const QDate date = time.date();
    return QStringLiteral("%1.%2.%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year());
}

bool isFriend(const QJsonObject& record, const QList<QJsonObject>& friends) {
    const QString id = idOf(record);
    // Without this, a record with no id would match a friend entry with no id, since both read as
    // empty text.
    if (id.isEmpty()) return false;
    for (const QJsonObject& f : friends) {
        if (idOf(f) == id) return true;
    }
    return false;
}

Relation relationOf(const QJsonObject& record, const QList<QJsonObject>& friends, const QList<QJsonObject>& requests,
                    const std::optional<SignedInUser>& me, const std::optional<QString>& shownStatus) {
    Relation relation;
    const QString id = idOf(record);
    if (me) {
        const std::optional<QString> username = textAt(record, "username");
        // The id is tried first; when it does not match, the username is compared without regard
        // to case, so "User1" and "user1" are the same user.
        if (!id.isEmpty() && id == me->id) relation.isMe = true;
        else if (username) relation.isMe = username->compare(me->username, Qt::CaseInsensitive) == 0;
    }
    // An absent shownStatus equals no text, so the friend list alone decides then.
    relation.isFriend = shownStatus == QStringLiteral("friend") || isFriend(record, friends);
    bool outgoing = false;
    if (!id.isEmpty()) {
        // Runs through the whole list, because one user can have both an incoming and an outgoing
        // entry and each sets its own flag.
        for (const QJsonObject& r : requests) {
            if (idOf(r) != id) continue;
            if (textAt(r, "direction") == QStringLiteral("incoming")) relation.hasIncomingRequest = true;
            else if (textAt(r, "direction") == QStringLiteral("outgoing")) outgoing = true;
        }
    }
    relation.requestSent = shownStatus == QStringLiteral("sent") || textAt(record, "friendStatus") == QStringLiteral("sent") ||
                           outgoing;
    return relation;
}

QString requestIdFor(const QJsonObject& record, const QList<QJsonObject>& requests) {
    const QString id = idOf(record);
    for (const QJsonObject& r : requests) {
        if (idOf(r) != id) continue;
        if (auto requestId = textAt(r, "requestId")) return *requestId;
        // Only the first entry with this id is considered; if it has no "requestId", the record's
        // id is the answer.
        break;
    }
    return id;
}

const QList<ProfileTheme>& builtInProfileThemes() {
    // Built once and kept for the life of the program, so callers may hold the returned reference.
    static const QList<ProfileTheme> presets{
        {QStringLiteral("preset_oled_pure"), QStringLiteral("OLED Pure"), QColor(0xFFF2F2F2), QColor(0xFFB0B0B0)},
        {QStringLiteral("preset_midnight_rain"), QStringLiteral("Midnight Rain"), QColor(0xFF00E5FF), QColor(0xFF2979FF)},
        {QStringLiteral("preset_nordic_snow"), QStringLiteral("Nordic Snow"), QColor(0xFF00F5D4), QColor(0xFF7B2CBF)},
        {QStringLiteral("preset_cyber_matrix"), QStringLiteral("Cyber Matrix"), QColor(0xFF00FF66), QColor(0xFF00CC44)},
        {QStringLiteral("preset_starlight_lofi"), QStringLiteral("Starlight Lo-fi"), QColor(0xFFFFB703), QColor(0xFFFB8500)},
    };
    return presets;
}

ProfileTheme profileThemeFor(const std::optional<QString>& id, const QList<ProfileTheme>& themes) {
    if (id) {
        for (const ProfileTheme& theme : themes) {
            if (theme.id == *id) return theme;
        }
    }
    // Relies on the preset list not being empty; its first entry is thereby the default theme.
    return builtInProfileThemes().first();
}

}  // namespace sorvane::social
