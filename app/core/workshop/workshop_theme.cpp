/*
 * Turns the server's JSON for a workshop listing into a WorkshopTheme, and a WorkshopTheme into a
 * local CustomThemeModel. The small readers at the top set the rules for missing, null and
 * mistyped values, and both fromJson methods read through them, so one bad field outside the
 * colours rejects the whole listing. Addresses are stored as received and resolved only when asked
 * for. Ids are stored unchecked too, so hasSafeId has to be asked before an id is used as a folder
 * name or path segment.
 */
#include "workshop_theme.h"

#include "core/custom_themes/custom_theme_manager.h"
#include "core/server_api/sorvane_api_config.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace sorvane {

namespace {

// Being noreturn lets the readers convert the value right after the check, with no else branch.
[[noreturn]] void wrongKind(const char* key, const char* expected) {
    throw std::runtime_error(std::string("workshop listing: \"") + key + "\" is not " + expected);
}

// The value under `key`, none when missing or null.
std::optional<QJsonValue> given(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) return std::nullopt;
    return value;
}

// The fallback covers only a missing or null key: an empty text that is present is returned as it
// is, so a listing can end up with an empty name.
QString text(const QJsonObject& object, const char* key, const QString& fallback) {
    const auto value = given(object, key);
    if (!value) return fallback;
    if (!value->isString()) wrongKind(key, "a text");
    return value->toString();
}

int whole(const QJsonObject& object, const char* key) {
    const auto value = given(object, key);
    if (!value) return 0;
    if (!value->isDouble()) wrongKind(key, "a number");
    // Drops the fraction towards zero, so 3.9 gives 3 and -3.9 gives -3.
    const double number = std::trunc(value->toDouble());
    if (!std::isfinite(number)) return 0;
    // The clamp has to come before the cast, since converting a double outside int's range is
    // undefined: 3000000000 becomes 2147483647.
    return int(std::clamp(number, -2147483648.0, 2147483647.0));
}

bool truth(const QJsonObject& object, const char* key) {
    const auto value = given(object, key);
    if (!value) return false;
    if (!value->isBool()) wrongKind(key, "a truth value");
    return value->toBool();
}

// Colours are forgiving: anything but a number keeps the default.
quint32 colour(const QJsonObject& object, const char* key, quint32 fallback) {
    const auto value = given(object, key);
    if (!value || !value->isDouble()) return fallback;
    const double number = std::trunc(value->toDouble());
    if (!std::isfinite(number)) return fallback;
    // Wraps the number into 32 bits, so a colour sent as a signed integer gives the same bits as
    // its unsigned form: -14829228 becomes 0xFF1DB954. fmod first brings the value within qint64's
    // range, and the mask then turns a negative remainder into its unsigned equivalent.
    return quint32(qint64(std::fmod(number, 4294967296.0)) & 0xFFFFFFFFLL);
}

}  // namespace

QString WorkshopAuthor::avatarUrl() const {
    return rawAvatarUrl ? SorvaneApiConfig::resolveUrl(*rawAvatarUrl) : QString();
}

WorkshopAuthor WorkshopAuthor::fromJson(const QJsonObject& object) {
    WorkshopAuthor author;
    author.id = text(object, "id", QString());
    author.username = text(object, "username", QStringLiteral("anonymous"));
    // Without a display name the username stands in, but only one that was really sent; with
    // neither, the struct's own default stays.
    if (given(object, "displayName")) author.displayName = text(object, "displayName", QString());
    else if (given(object, "username")) author.displayName = author.username;
    // The first spelling with a non-null value wins and the later ones are not read, even if that
    // value is an empty text.
    for (const char* key : {"avatarUrl", "avatar", "avatar_url"}) {
        if (!given(object, key)) continue;
        author.rawAvatarUrl = text(object, key, QString());
        break;
    }
    return author;
}

WorkshopTheme WorkshopTheme::fromJson(const QJsonObject& object) {
    WorkshopTheme theme;
    theme.id = text(object, "id", QString());
    theme.name = text(object, "name", theme.name);
    theme.description = text(object, "description", QString());
    if (const auto tags = given(object, "tags")) {
        if (!tags->isArray()) wrongKind("tags", "a list");
        // Entries that are not texts are skipped, unlike a "tags" value that is not a list, which
        // throws.
        for (const QJsonValue& tag : tags->toArray())
            if (tag.isString()) theme.tags << tag.toString();
    }
    theme.primaryColor = colour(object, "primaryColor", theme.primaryColor);
    theme.secondaryColor = colour(object, "secondaryColor", theme.secondaryColor);
    theme.backgroundColor = colour(object, "backgroundColor", theme.backgroundColor);
    theme.backgroundMode = text(object, "backgroundMode", theme.backgroundMode);
    theme.particleEffect = text(object, "particleEffect", theme.particleEffect);
    theme.visualizerStyle = text(object, "visualizerStyle", theme.visualizerStyle);
    theme.downloadsCount = whole(object, "downloadsCount");
    theme.likesCount = whole(object, "likesCount");
    theme.hasAssets = truth(object, "hasAssets");
    theme.rawDownloadUrl = text(object, "downloadUrl", QString());
    theme.rawPreviewUrl = text(object, "previewUrl", QString());
    // The time of parsing stands in when the date is missing or its text is not a valid ISO date.
    theme.createdAt = QDateTime::currentDateTime();
    if (given(object, "createdAt")) {
        const QDateTime parsed = QDateTime::fromString(text(object, "createdAt", QString()), Qt::ISODateWithMs);
        if (parsed.isValid()) theme.createdAt = parsed;
    }
    if (const auto author = given(object, "author")) {
        if (!author->isObject()) wrongKind("author", "an object");
        theme.author = WorkshopAuthor::fromJson(author->toObject());
    }
    theme.isLikedByMe = truth(object, "isLikedByMe");
    theme.isOwner = truth(object, "isOwner");
    // Left unset when absent, which makes toCustomThemeModel build from the listing's own fields.
    if (const auto json = given(object, "themeJson")) {
        if (!json->isObject()) wrongKind("themeJson", "an object");
        theme.themeJson = json->toObject();
    }
    return theme;
}

QString WorkshopTheme::previewUrl() const {
    return rawPreviewUrl.isEmpty() ? QString() : SorvaneApiConfig::resolveUrl(rawPreviewUrl);
}
QString WorkshopTheme::downloadUrl() const {
    return rawDownloadUrl.isEmpty() ? QString() : SorvaneApiConfig::resolveUrl(rawDownloadUrl);
}

bool WorkshopTheme::hasSafeId() const {
    // The bare id is tested as well because the prefix can hide a bad one: ".." climbs a folder,
    // while "workshop_.." is an ordinary name.
    return CustomThemeManager::isSafeThemeId(id) && CustomThemeManager::isSafeThemeId(QStringLiteral("workshop_") + id);
}

CustomThemeModel WorkshopTheme::toPlainCustomThemeModel() const {
    CustomThemeModel model;
    model.id = QStringLiteral("workshop_") + id;
    model.name = name;
    model.primaryColor = primaryColor;
    model.secondaryColor = secondaryColor;
    model.backgroundColor = backgroundColor;
    model.backgroundMode = backgroundModeFromName(backgroundMode);
    model.particleEffect = particleEffect;
    model.visualizerStyle = visualizerStyle;
    return model;
}

CustomThemeModel WorkshopTheme::toCustomThemeModel() const {
    if (!themeJson) return toPlainCustomThemeModel();
    CustomThemeModel model = CustomThemeModel::fromJson(*themeJson);
    // Replaces any id the theme JSON carries, so the local id always derives from the listing's.
    model.id = QStringLiteral("workshop_") + id;
    const QString own = model.name.trimmed();
    // A blank or default name in the theme JSON counts as no name and gives way to the listing's,
    // unless that is blank too.
    if (own.isEmpty() || own == QString::fromUtf8(CustomThemeModel::kDefaultName)) {
        if (!name.trimmed().isEmpty()) model.name = name;
    }
    return model;
}

}  // namespace sorvane
