#pragma once

#include <QColor>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// How the profile views read the social service's user and profile records.
namespace sorvane::social {

// A value as text: whole numbers without a fraction, true/false, arrays and objects as compact JSON;
// null and undefined as empty.
QString valueText(const QJsonValue& value);
// A member as text: numbers and other values are turned into text; missing or null is none.
std::optional<QString> textAt(const QJsonObject& record, const char* key);
// The first of the keys that is present (not null), as text.
std::optional<QString> firstTextAt(const QJsonObject& record, std::initializer_list<const char*> keys);
// The record's "id" as text; empty when none.
QString idOf(const QJsonObject& record);

// "displayName", else "username", else "User" / "Пользователь".
QString shownName(const QJsonObject& record, bool english);
// The first user-perceived character in upper case (a letter with its marks, a whole emoji); "?" when
// the text is empty.
QString initialOf(const QString& name);

// "totalSeconds", else "listeningSeconds"; 0 when neither is a number.
qint64 listeningSeconds(const QJsonObject& record);
// "m мин" below an hour, else "h ч m мин" (Russian units in both languages).
QString listeningTime(qint64 seconds);

// An ISO 8601 date or date-time, "T" or a blank between the two; none when it does not parse.
std::optional<QDateTime> parseProfileDate(const QString& text);
// dd.MM.yyyy from the date-time's own calendar fields.
QString formatProfileDate(const QDateTime& time);

// What the signed-in user is to the user of a record. `shownStatus` is what an action of the
// profile dialog has made of it ("friend", "sent", "none") and wins over the lists. Ids are compared
// as text, so a number id and a text id of one user match.
struct Relation {
    bool isMe = false;
    bool isFriend = false;
    bool hasIncomingRequest = false;
    bool requestSent = false;
};
struct SignedInUser {
    QString id;
    QString username;
};
Relation relationOf(const QJsonObject& record, const QList<QJsonObject>& friends, const QList<QJsonObject>& requests,
                    const std::optional<SignedInUser>& me, const std::optional<QString>& shownStatus = std::nullopt);
// True when a friend entry has the record's id (as text).
bool isFriend(const QJsonObject& record, const QList<QJsonObject>& friends);
// The "requestId" of the request from the record's user, else the record's id.
QString requestIdFor(const QJsonObject& record, const QList<QJsonObject>& requests);

// A profile theme as the profile views show it.
struct ProfileTheme {
    QString id;
    QString name;
    QColor primary;
    QColor secondary;
    bool isPreset() const { return id.startsWith(QLatin1String("preset_")); }
};
// The five built-in presets, "preset_oled_pure" first.
const QList<ProfileTheme>& builtInProfileThemes();
// The theme with the id among `themes`, else the first built-in preset.
ProfileTheme profileThemeFor(const std::optional<QString>& id, const QList<ProfileTheme>& themes);

}  // namespace sorvane::social
