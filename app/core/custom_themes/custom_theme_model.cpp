/*
 * Turns a theme into ordered JSON and reads it back. On the way out toJson pairs each member name
 * with a value that is already JSON text, and encodeJson joins the pairs. On the way in decodeJson
 * parses the text and hands the object to fromJson, which fetches members through small typed
 * readers that treat a missing member and a null alike. A reader that meets the wrong JSON kind
 * throws; decodeJson turns that into an empty result, while a direct caller of fromJson has to
 * catch it. A member added to the struct needs a line in both toJson and fromJson, under the same
 * key.
 */
#include "core/custom_themes/custom_theme_model.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonValue>
#include <QMetaType>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace sorvane {

namespace {

using sorvane::jsonReal;
using sorvane::jsonText;

QByteArray text(const QString& value) { return jsonText(QJsonValue(value)); }
// An absent path is written as null and an empty one as an empty text, so the two stay distinct
// when readPath reads them back.
QByteArray path(const std::optional<QString>& value) { return value ? text(*value) : QByteArray("null"); }
// Colours are written as unsigned decimal numbers: 0xFF1DB954 becomes 4280138068.
QByteArray color(quint32 value) { return QByteArray::number(value); }
QByteArray truth(bool value) { return value ? "true" : "false"; }

// Ends the whole read. The message carries the key, for example: theme value "id" is not a text.
[[noreturn]] void wrongKind(const char* key, const char* wanted) {
    throw std::runtime_error(std::string("theme value \"") + key + "\" is not " + wanted);
}

// Present and not null.
std::optional<QJsonValue> given(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    // A missing key yields an undefined value and an explicit null a null value; both count as not
    // given, so the callers need one test for their fallback.
    if (value.isUndefined() || value.isNull()) return std::nullopt;
    return value;
}

// A JSON integer (not a fraction, not a whole number written with a fraction part).
bool isInteger(const QJsonValue& value) {
    if (!value.isDouble()) return false;
    // isDouble() is true for any JSON number, so the variant type has to tell integers apart. 0.5
    // comes out as a double and is refused, as is a number too large for 64 bits.
    const int type = value.toVariant().typeId();
    return type == QMetaType::LongLong || type == QMetaType::Int || type == QMetaType::ULongLong;
}

quint32 readColor(const QJsonObject& object, const char* key, quint32 fallback) {
    const auto value = given(object, key);
    if (!value) return fallback;
    // Has to come before toInteger(), which returns 0 for a fraction and would turn a bad value
    // into fully transparent black.
    if (!isInteger(*value)) wrongKind(key, "an integer");
    // Keeps the low 32 bits, so a colour stored as a signed number reads the same: -14829228 and
    // 4280138068 both give 0xFF1DB954.
    return static_cast<quint32>(static_cast<quint64>(value->toInteger()) & 0xFFFFFFFFu);
}

double readReal(const QJsonObject& object, const char* key, double fallback) {
    const auto value = given(object, key);
    if (!value) return fallback;
    // Whole numbers pass too, so 1 and 1.5 are both accepted; a number inside quotes throws.
    if (!value->isDouble()) wrongKind(key, "a number");
    return value->toDouble();
}

bool readTruth(const QJsonObject& object, const char* key, bool fallback) {
    const auto value = given(object, key);
    if (!value) return fallback;
    // Only a JSON boolean is accepted; 0, 1 and the text "true" throw.
    if (!value->isBool()) wrongKind(key, "true or false");
    return value->toBool();
}

QString readText(const QJsonObject& object, const char* key, const QString& fallback) {
    const auto value = given(object, key);
    // The fallback stands in for a missing or null member only; an empty text is a given value and
    // is kept.
    if (!value) return fallback;
    if (!value->isString()) wrongKind(key, "a text");
    return value->toString();
}

std::optional<QString> readPath(const QJsonObject& object, const char* key) {
    const auto value = given(object, key);
    if (!value) return std::nullopt;
    if (!value->isString()) wrongKind(key, "a text");
    return value->toString();
}

// A path that is set but empty counts as no asset.
bool hasText(const std::optional<QString>& value) { return value && !value->isEmpty(); }

}  // namespace

// The list order is the order in the text. A QJsonObject would not do here, because it sorts its
// keys.
WrittenMembers CustomThemeModel::toJson() const {
    return {
        {QStringLiteral("id"), text(id)},
        {QStringLiteral("name"), text(name)},
        {QStringLiteral("primaryColor"), color(primaryColor)},
        {QStringLiteral("secondaryColor"), color(secondaryColor)},
        {QStringLiteral("backgroundColor"), color(backgroundColor)},
        {QStringLiteral("buttonColor"), buttonColor ? color(*buttonColor) : QByteArray("null")},
        {QStringLiteral("backgroundMode"), text(backgroundModeName(backgroundMode))},
        {QStringLiteral("backgroundPath"), path(backgroundPath)},
        {QStringLiteral("backgroundSpeed"), jsonReal(backgroundSpeed)},
        {QStringLiteral("backgroundBlur"), jsonReal(backgroundBlur)},
        {QStringLiteral("backgroundDim"), jsonReal(backgroundDim)},
        {QStringLiteral("backgroundOpacity"), jsonReal(backgroundOpacity)},
        {QStringLiteral("particleEffect"), text(particleEffect)},
        {QStringLiteral("particleDensity"), QByteArray::number(particleDensity)},
        {QStringLiteral("particleSpeed"), jsonReal(particleSpeed)},
        {QStringLiteral("particleOverlayAll"), truth(particleOverlayAll)},
        {QStringLiteral("cursorPath"), path(cursorPath)},
        {QStringLiteral("cursorHotspotX"), jsonReal(cursorHotspotX)},
        {QStringLiteral("cursorHotspotY"), jsonReal(cursorHotspotY)},
        {QStringLiteral("cursorSize"), jsonReal(cursorSize)},
        {QStringLiteral("customCoverPath"), path(customCoverPath)},
        {QStringLiteral("customCoverSpeed"), jsonReal(customCoverSpeed)},
        {QStringLiteral("customCoverOverrideAll"), truth(customCoverOverrideAll)},
        {QStringLiteral("visualizerStyle"), text(visualizerStyle)},
        {QStringLiteral("visualizerImagePath"), path(visualizerImagePath)},
        {QStringLiteral("visualizerImagePulse"), truth(visualizerImagePulse)},
        {QStringLiteral("customParticleImagePath"), path(customParticleImagePath)},
        {QStringLiteral("customParticleSize"), jsonReal(customParticleSize)},
        {QStringLiteral("customParticleType"), text(customParticleType)},
        {QStringLiteral("customFontPath"), path(customFontPath)},
        {QStringLiteral("customFontScope"), text(customFontScope)},
    };
}

QByteArray CustomThemeModel::encodeJson() const { return orderedJsonWritten(toJson()); }

CustomThemeModel CustomThemeModel::fromJson(const QJsonObject& object) {
    // Starts from the initialisers in the struct. Where a reader below gets the theme's own field
    // as its fallback, a missing member keeps that initial value.
    CustomThemeModel theme;
    // The name may come under older keys; they are read for it only and never written.
    std::optional<QJsonValue> nameValue;
    // The first key with a non-null value wins, even if that value is blank: a "name" of spaces
    // beside a "title" of "Night" gives the default name, while a null "name" lets "title"
    // through.
    for (const char* key : {"name", "title", "theme_name"}) {
        nameValue = given(object, key);
        if (nameValue) break;
    }
    if (nameValue && !nameValue->isString()) wrongKind("name", "a text");
    const QString name = nameValue ? nameValue->toString().trimmed() : QString();
    theme.name = name.isEmpty() ? QString::fromUtf8(kDefaultName) : name;

    const auto id = given(object, "id");
    if (id && !id->isString()) wrongKind("id", "a text");
    // Only a missing or null id gets a generated one; an empty id is kept. Whether the id can
    // serve as a folder name is not tested here, see CustomThemeManager::isSafeThemeId.
    theme.id = id ? id->toString() : QStringLiteral("custom_%1").arg(QDateTime::currentMSecsSinceEpoch());

    // These fallbacks are spelled out because the struct starts its colours at 0, which is fully
    // transparent.
    theme.primaryColor = readColor(object, "primaryColor", 0xFF1DB954u);
    theme.secondaryColor = readColor(object, "secondaryColor", 0xFF2ED970u);
    theme.backgroundColor = readColor(object, "backgroundColor", 0xFF080809u);
    // Asked first so that an absent button colour stays empty instead of becoming a colour; the
    // fallback of 0 is therefore not reached.
    if (given(object, "buttonColor")) theme.buttonColor = readColor(object, "buttonColor", 0);

    const QJsonValue mode = object.value(QLatin1String("backgroundMode"));
    // Unlike the other members, a mode of the wrong kind does not throw but gives solid.
    theme.backgroundMode = mode.isString() ? backgroundModeFromName(mode.toString()) : BackgroundMode::solid;

    theme.backgroundSpeed = readReal(object, "backgroundSpeed", theme.backgroundSpeed);
    theme.backgroundBlur = readReal(object, "backgroundBlur", theme.backgroundBlur);
    theme.backgroundDim = readReal(object, "backgroundDim", theme.backgroundDim);
    theme.backgroundOpacity = readReal(object, "backgroundOpacity", theme.backgroundOpacity);
    theme.particleSpeed = readReal(object, "particleSpeed", theme.particleSpeed);
    theme.cursorHotspotX = readReal(object, "cursorHotspotX", theme.cursorHotspotX);
    theme.cursorHotspotY = readReal(object, "cursorHotspotY", theme.cursorHotspotY);
    theme.cursorSize = readReal(object, "cursorSize", theme.cursorSize);
    theme.customCoverSpeed = readReal(object, "customCoverSpeed", theme.customCoverSpeed);
    theme.customParticleSize = readReal(object, "customParticleSize", theme.customParticleSize);
    // Truncated toward zero; beyond the int range it saturates (the setter clamps it anyway).
    const double density = readReal(object, "particleDensity", theme.particleDensity);
    // The clamp must precede the cast, since casting a double outside the int range is undefined.
    // The finite test comes first because NaN would pass through the clamp. So 80.9 gives 80, -3.7
    // gives -3 and 1e12 gives 2147483647.
    theme.particleDensity = std::isfinite(density)
        ? static_cast<int>(std::clamp(std::trunc(density), -2147483648.0, 2147483647.0))
        : theme.particleDensity;

    // These three fallbacks repeat the struct's initialisers as literals; a changed default has to
    // be changed in both places.
    theme.particleOverlayAll = readTruth(object, "particleOverlayAll", false);
    theme.customCoverOverrideAll = readTruth(object, "customCoverOverrideAll", false);
    theme.visualizerImagePulse = readTruth(object, "visualizerImagePulse", true);

    theme.particleEffect = readText(object, "particleEffect", theme.particleEffect);
    theme.visualizerStyle = readText(object, "visualizerStyle", theme.visualizerStyle);
    theme.customParticleType = readText(object, "customParticleType", theme.customParticleType);
    theme.customFontScope = readText(object, "customFontScope", theme.customFontScope);

    // Paths are taken as written, without a look at the disk or at the folder they point into;
    // that is left to the caller.
    theme.backgroundPath = readPath(object, "backgroundPath");
    theme.cursorPath = readPath(object, "cursorPath");
    theme.customCoverPath = readPath(object, "customCoverPath");
    theme.visualizerImagePath = readPath(object, "visualizerImagePath");
    theme.customParticleImagePath = readPath(object, "customParticleImagePath");
    theme.customFontPath = readPath(object, "customFontPath");
    return theme;
}

std::optional<CustomThemeModel> CustomThemeModel::decodeJson(const QByteArray& text) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    // Valid JSON with another top level, such as an array, parses without error, hence the second
    // test.
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    try {
        return fromJson(document.object());
    } catch (const std::exception&) {
        // One mistyped member rejects the whole theme, and the reason is dropped with the
        // exception.
        return std::nullopt;
    }
}

CustomThemeModel CustomThemeModel::copyWith(const Changes& changes) const {
    CustomThemeModel copy = *this;
    if (changes.id) copy.id = *changes.id;
    if (changes.name) copy.name = *changes.name;
    // The path fields are optional themselves, so the whole optional is assigned. An empty text
    // counts as given: it replaces the path, and hasLocalAssets then sees no asset there.
    if (changes.backgroundPath) copy.backgroundPath = changes.backgroundPath;
    if (changes.cursorPath) copy.cursorPath = changes.cursorPath;
    if (changes.customCoverPath) copy.customCoverPath = changes.customCoverPath;
    if (changes.visualizerImagePath) copy.visualizerImagePath = changes.visualizerImagePath;
    if (changes.customParticleImagePath) copy.customParticleImagePath = changes.customParticleImagePath;
    if (changes.customFontPath) copy.customFontPath = changes.customFontPath;
    return copy;
}

// True as soon as one of the paths is not empty. The text itself is not examined, so a web address
// counts just like a file on disk.
bool CustomThemeModel::hasLocalAssets() const {
    return hasText(backgroundPath) || hasText(cursorPath) || hasText(customCoverPath) || hasText(visualizerImagePath)
        || hasText(customParticleImagePath) || hasText(customFontPath);
}

}  // namespace sorvane
