/*
 * Supplies the fixed choices of the appearance, font and background settings, together with the
 * small rules that decide which choice is selected or used. Functions taking a language flag build
 * their list anew on each call, since the captions depend on it, while the swatches and font
 * categories are built once and returned by reference. Nothing here reads or stores a setting:
 * callers pass in the current values and act on the answer.
 */
#include "appearance_pages.h"

#include <cmath>

namespace sorvane::settings {

namespace {
// The literals contain Cyrillic text, so they are decoded as UTF-8 explicitly.
QString pick(bool english, const char* en, const char* ru) { return QString::fromUtf8(english ? en : ru); }
QString u(const char* text) { return QString::fromUtf8(text); }
}  // namespace

// Three themes with their own captions come first, then the accent presets. QColor built from a
// number such as 0x2ED970 ignores the alpha byte and is opaque.
QList<ThemeTile> themeTiles(bool en) {
    QList<ThemeTile> tiles = {
        {u("oled"), u("OLED"), pick(en, "Pure black", "Чистый чёрный"), {QColor(0xF2F2F2), QColor(0x2A2A2A)}, {}},
        {u("cyber_obsidian"), u("Cyber-Obsidian"), pick(en, "Emerald & cyan", "Изумруд и циан"),
         {QColor(0x2ED970), QColor(0x00E6FF)}, {}},
        {u("expressive"), pick(en, "Lavender & Amber", "Лаванда и янтарь"),
         pick(en, "Lavender & Berry Pink", "Лаванда и Berry Pink"), {QColor(0xD0BCFF), QColor(0xFFB0CD)}, {}},
    };
    // The accent presets of the theme service, in its order.
    struct Preset {
        const char* id;
        const char* name;
        QRgb primary, secondary;
    };
    static const Preset presets[] = {
        {"dopamine_green", "Dopamine Classic", 0x2ED970, 0x1DB954},
        {"dopamine_ellekit", "ElleKit Purple", 0xBF59F2, 0xFA40E0},
        {"dopamine_blue", "Deep Blue Sky", 0x0A85FF, 0x00E6FF},
        {"dopamine_red", "Blood Sky", 0xFF3B30, 0xFF9900},
        {"dopamine_purple", "Desert Dusk", 0xE040FA, 0x4073FF},
    };
    // Preset names stay the same in both languages; only the shared subtitle is translated.
    for (const Preset& p : presets)
        tiles.append({u(p.id), u(p.name), pick(en, "Dopamine Accent", "Акцент Dopamine"),
                      {QColor(p.primary), QColor(p.secondary)}, {}});
    return tiles;
}

// These tiles have an empty dots list and an icon instead, because their colour is not fixed.
QList<ThemeTile> automaticAccentTiles(bool en) {
    return {
        {u("dynamic_artwork"), pick(en, "From Artwork", "Из обложки"), pick(en, "Matches current playing song", "Под текущий трек"),
         {}, u("sparkles")},
        {u("windows_accent"), pick(en, "Windows Accent", "Цвет Windows"), pick(en, "System accent color", "Системный акцент"),
         {}, u("desktop")},
    };
}

// The list is a function-local static, so the returned reference stays valid between calls.
const QList<Swatch>& swatches() {
    static const QList<Swatch> list = {
        {u("Белый"), QColor(0xFFFFFF)},       {u("Светло-серый"), QColor(0xF2F2F2)},
        {u("Изумруд"), QColor(0x10B981)},     {u("Неон Голубой"), QColor(0x06B6D4)},
        {u("Королевский Синий"), QColor(0x3B82F6)}, {u("Индиго"), QColor(0x6366F1)},
        {u("Фиолетовый"), QColor(0x8B5CF6)},  {u("Фуксия"), QColor(0xD946EF)},
        {u("Розовый"), QColor(0xEC4899)},     {u("Коралл"), QColor(0xF43F5E)},
        {u("Оранжевый"), QColor(0xF97316)},   {u("Янтарь"), QColor(0xF59E0B)},
    };
    return list;
}

QList<ScaleChip> uiScaleChips(bool en) {
    return {{u("85%"), 0.85, pick(en, "Small", "Мелкий")},
            {u("100%"), 1.0, pick(en, "Standard", "Стандарт")},
            {u("115%"), 1.15, pick(en, "Large", "Крупный")},
            {u("130%"), 1.3, pick(en, "Maximum", "Максимум")}};
}

// Same scales as the interface chips, but a separate list because two English descriptions differ
// ("Normal" and "Max").
QList<ScaleChip> fontScaleChips(bool en) {
    return {{u("85%"), 0.85, pick(en, "Small", "Мелкий")},
            {u("100%"), 1.0, pick(en, "Normal", "Стандарт")},
            {u("115%"), 1.15, pick(en, "Large", "Крупный")},
            {u("130%"), 1.3, pick(en, "Max", "Максимум")}};
}

// The chips lie 0.15 apart, so at most one matches: 1.04 selects 100%, while 1.07 is too far from
// both 1.0 and 1.15 and selects none.
bool chipSelected(double value, double chipScale) { return std::abs(value - chipScale) < 0.05; }

// Rounded to hundredths first, so 0.99 and 1.01 count as a full step away despite binary fractions.
bool scaleResettable(double scale) { return std::lround(std::abs(scale - 1.0) * 100) >= 1; }

// Channels are converted from sRGB to linear light before weighting, so the limit is stricter than
// it looks: mid grey 0x808080 gives about 0.22 and amber 0xF59E0B about 0.44, and neither counts
// as light. Alpha plays no part.
bool isLightColor(const QColor& color) {
    auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const double l = 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
    return l > 0.5;
}

// HexRgb leaves out alpha, so colours that differ only in transparency share one code.
QString colorCode(const QColor& color) { return color.name(QColor::HexRgb).toUpper(); }

// Validity is checked first because an invalid colour still returns an rgba() value. An unset
// colour therefore matches nothing, not even another unset one.
bool sameArgb(const QColor& a, const QColor& b) { return a.isValid() && b.isValid() && a.rgba() == b.rgba(); }

// An id may appear under several keys: montserrat, outfit and poppins are in both "modern" and
// "display". An id alone therefore does not tell its category.
const QList<FontCategory>& fontCategories() {
    static const QList<FontCategory> list = {
        {u("system"), u("System"), {u("adwaita_sans"), u("inter"), u("roboto")}},
        {u("modern"), u("Modern"), {u("onest"), u("manrope"), u("outfit"), u("poppins"), u("montserrat")}},
        {u("serif"), u("Serif"), {u("sora"), u("nunito")}},
        {u("mono"), u("Mono"), {u("adwaita_mono"), u("jetbrains_mono"), u("space_grotesk")}},
        {u("display"), u("Deco"), {u("montserrat"), u("outfit"), u("poppins")}},
    };
    return list;
}

QStringList fontCategoryIds(const QString& key) {
    for (const FontCategory& c : fontCategories())
        if (c.key == key) return c.ids;
    return {};
}

// Works on a copy because remove() edits in place. The marker includes its leading space, so no
// trailing blank is left, and a label without it comes back unchanged.
QString fontTileLabel(const QString& optionLabel) { return QString(optionLabel).remove(u(" (по умолчанию)")); }

QList<BackdropTile> backdropTiles(bool en) {
    return {
        {u("solid"), pick(en, "Classic Black", "Классический чёрный"),
         pick(en, "Deep black OLED Sorvane backdrop", "Глубокий чёрный OLED фон Sorvane"), u("rectangle")},
        {u("blurredArtwork"), pick(en, "Blurred Artwork", "Размытая обложка трека"),
         pick(en, "Backdrop adapts dynamically to current song", "Фон подстраивается под текущий трек"), u("blur")},
        {u("customImage"), pick(en, "Custom Image / Video", "Своё изображение / видео"),
         pick(en, "Photo, animated GIF or video (MP4/WebM)", "Фото, анимированный GIF или видео (MP4/WebM)"), u("video_collection")},
        {u("gradient"), pick(en, "Accent Gradient", "Градиент акцентного цвета"),
         pick(en, "Soft ambient gradient from active theme", "Мягкий градиент из текущей темы"), u("gradient")},
    };
}

// Lower case and without the dot, so a case-sensitive comparison needs the file's suffix in the
// same form.
QStringList backdropExtensions() {
    return {u("png"), u("jpg"), u("jpeg"), u("webp"), u("gif"), u("mp4"), u("webm"), u("mkv"), u("mov"), u("avi")};
}

// The path in use wins and needs no storing. Otherwise the theme's background goes before the
// saved one: with current empty, theme "a.png" and saved "b.mp4", the answer is "a.png" with
// storePath true. If all three are empty, path is nullopt.
BackdropCandidate customBackdropCandidate(const QString& current, const QString& theme, const QString& saved) {
    if (!current.isEmpty()) return {current, false};
    const QString candidate = !theme.isEmpty() ? theme : saved;
    if (candidate.isEmpty()) return {std::nullopt, false};
    return {candidate, true};
}

}  // namespace sorvane::settings
