#include "theme_service.h"

#include "core/appearance/background_service.h"
#include "core/appearance/desktop_accent.h"
#include "core/appearance/font_service.h"
#include "core/theme/material_color.h"
#include "core/platform/detached_task.h"
#include "core/platform/settings_store.h"
#include "core/platform/window_manager.h"
#include "core/appearance/shell_appearance.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace sorvane {
namespace {

std::unique_ptr<ThemeService>& globalService() {
    static std::unique_ptr<ThemeService> service;
    return service;
}

QString key(const char* name) { return QString::fromLatin1(name); }
QColor argb(quint32 value) { return QColor::fromRgba(value); }

QColor towardsWhite(const QColor& c, double t) { return lerpColor(c, QColor(255, 255, 255, c.alpha()), t); }

ColorScheme seeded(const QColor& seed) { return ThemeService::seededScheme(seed); }

void storeOrThrow(bool ok, const char* name) {
    if (!ok) throw std::runtime_error(std::string("the settings file could not be written (") + name + ")");
}

void fire(QCoro::Task<> task, const char* what) { startLogged(std::move(task), QStringLiteral("ThemeService "), what); }

}  // namespace

ColorScheme ThemeService::seededScheme(const QColor& seed) {
    const material::SchemeColors m = material::tonalSpotDark(seed.rgba() | 0xFF000000u);
    ColorScheme s;
    s.dark = true;
    s.primary = seed;
    s.onPrimary = argb(m.onPrimary);
    s.primaryContainer = argb(m.primaryContainer);
    s.onPrimaryContainer = argb(m.onPrimaryContainer);
    s.secondary = argb(m.secondary);
    s.onSecondary = argb(m.onSecondary);
    s.secondaryContainer = argb(m.secondaryContainer);
    s.onSecondaryContainer = argb(m.onSecondaryContainer);
    s.tertiary = argb(m.tertiary);
    s.onTertiary = argb(m.onTertiary);
    s.tertiaryContainer = argb(m.tertiaryContainer);
    s.onTertiaryContainer = argb(m.onTertiaryContainer);
    s.error = argb(m.error);
    s.onError = argb(m.onError);
    s.errorContainer = argb(m.errorContainer);
    s.onErrorContainer = argb(m.onErrorContainer);
    s.surface = argb(m.surface);
    s.onSurface = argb(m.onSurface);
    s.surfaceContainerLowest = argb(m.surfaceContainerLowest);
    s.surfaceContainerLow = argb(m.surfaceContainerLow);
    s.surfaceContainer = argb(m.surfaceContainer);
    s.surfaceContainerHigh = argb(m.surfaceContainerHigh);
    s.surfaceContainerHighest = argb(m.surfaceContainerHighest);
    s.onSurfaceVariant = argb(m.onSurfaceVariant);
    s.outline = argb(m.outline);
    s.outlineVariant = argb(m.outlineVariant);
    s.shadow = argb(m.shadow);
    s.scrim = argb(m.scrim);
    s.inverseSurface = argb(m.inverseSurface);
    s.onInverseSurface = argb(m.onInverseSurface);
    s.inversePrimary = argb(m.inversePrimary);
    return s;
}

QColor ThemeService::colorFromHsl(double hue, double saturation, double lightness) {
    const double chroma = (1.0 - std::abs(2.0 * lightness - 1.0)) * saturation;
    const double section = hue / 60.0;
    const double secondary = chroma * (1.0 - std::abs(std::fmod(section, 2.0) - 1.0));
    double r = 0, g = 0, b = 0;
    if (hue < 60.0) r = chroma, g = secondary;
    else if (hue < 120.0) r = secondary, g = chroma;
    else if (hue < 180.0) g = chroma, b = secondary;
    else if (hue < 240.0) g = secondary, b = chroma;
    else if (hue < 300.0) r = secondary, b = chroma;
    else r = chroma, b = secondary;
    const double m = lightness - chroma / 2.0;
    auto channel = [m](double c) { return std::clamp(static_cast<int>(std::lround((c + m) * 255.0)), 0, 255); };
    return QColor(channel(r), channel(g), channel(b));
}

ThemeService::Hsl ThemeService::hslOf(const QColor& color) {
    const double r = color.redF(), g = color.greenF(), b = color.blueF();
    const double max = std::max({r, g, b}), min = std::min({r, g, b}), delta = max - min;
    double hue = 0;
    if (delta > 0) {
        if (max == r) hue = 60.0 * std::fmod((g - b) / delta, 6.0);
        else if (max == g) hue = 60.0 * ((b - r) / delta + 2.0);
        else hue = 60.0 * ((r - g) / delta + 4.0);
    }
    if (hue < 0) hue += 360.0;
    const double lightness = (max + min) / 2.0;
    const double saturation = lightness == 0.0 || lightness == 1.0 ? 0.0 : delta / (1.0 - std::abs(2.0 * lightness - 1.0));
    return {hue, std::clamp(saturation, 0.0, 1.0), lightness};
}

ThemeService& ThemeService::instance() {
    auto& service = globalService();
    if (!service) service.reset(new ThemeService());
    return *service;
}

void ThemeService::resetInstance() {
    ThemeService& s = instance();
    s.m_mode = QStringLiteral("oled");
    s.m_customColor.reset();
    s.m_buttonColor.reset();
    s.m_artworkColor.reset();
    s.m_riffHue = 150.0;
    s.m_riffIntensity = 0.85;
    s.m_riffBrightness = 0.5;
    s.m_windowOpacity = 1.0;
    s.m_systemAccent.reset();
    s.m_systemAccentStatus.clear();
    s.pushToShell();
    Q_EMIT s.changed();
}

ThemeService::ThemeService() {
    connect(this, &ThemeService::changed, this, &ThemeService::pushToShell);
    pushToShell();
}

const QList<DopaminePreset>& ThemeService::dopaminePresets() {
    static const QList<DopaminePreset> presets = {
        {QStringLiteral("dopamine_green"), QStringLiteral("Dopamine Classic"), argb(0xFF2ED970), argb(0xFF1DB954), argb(0xFF141815)},
        {QStringLiteral("dopamine_ellekit"), QStringLiteral("ElleKit Purple"), argb(0xFFBF59F2), argb(0xFFFA40E0), argb(0xFF17121C)},
        {QStringLiteral("dopamine_blue"), QStringLiteral("Deep Blue Sky"), argb(0xFF0A85FF), argb(0xFF00E6FF), argb(0xFF101520)},
        {QStringLiteral("dopamine_red"), QStringLiteral("Blood Sky"), argb(0xFFFF3B30), argb(0xFFFF9900), argb(0xFF1E1212)},
        {QStringLiteral("dopamine_purple"), QStringLiteral("Desert Dusk"), argb(0xFFE040FA), argb(0xFF4073FF), argb(0xFF161120)},
    };
    return presets;
}

ColorScheme ThemeService::oledScheme() {
    ColorScheme s;
    s.dark = true;
    s.primary = argb(0xFFF2F2F2); s.onPrimary = argb(0xFF000000);
    s.primaryContainer = argb(0xFF2A2A2A); s.onPrimaryContainer = argb(0xFFF2F2F2);
    s.secondary = argb(0xFFB0B0B0); s.onSecondary = argb(0xFF000000);
    s.secondaryContainer = argb(0xFF1E1E1E); s.onSecondaryContainer = argb(0xFFE0E0E0);
    s.tertiary = argb(0xFF9E9E9E); s.onTertiary = argb(0xFF000000);
    s.tertiaryContainer = argb(0xFF262626); s.onTertiaryContainer = argb(0xFFE0E0E0);
    s.error = argb(0xFFFF5449); s.onError = argb(0xFF690005);
    s.errorContainer = argb(0xFF93000A); s.onErrorContainer = argb(0xFFFFDAD6);
    s.surface = argb(0xFF000000); s.onSurface = argb(0xFFF2F2F2);
    s.surfaceContainerLowest = argb(0xFF000000); s.surfaceContainerLow = argb(0xFF0A0A0A);
    s.surfaceContainer = argb(0xFF121212); s.surfaceContainerHigh = argb(0xFF191919);
    s.surfaceContainerHighest = argb(0xFF212121); s.onSurfaceVariant = argb(0xFF9E9E9E);
    s.outline = argb(0xFF2A2A2A); s.outlineVariant = argb(0x1FFFFFFF);
    s.shadow = argb(0xFF000000); s.scrim = argb(0xFF000000);
    s.inverseSurface = argb(0xFFE0E0E0); s.onInverseSurface = argb(0xFF1A1A1A);
    s.inversePrimary = argb(0xFF2A2A2A);
    return s;
}

std::optional<ColorScheme> ThemeService::schemeForMode() const {
    if (m_mode == QLatin1String("oled")) return oledScheme();
    for (const DopaminePreset& preset : dopaminePresets()) {
        if (preset.id != m_mode) continue;
        ColorScheme s = seeded(preset.primary);
        s.secondary = preset.secondary;
        s.surface = preset.background;
        s.surfaceContainerLow = towardsWhite(preset.background, 0.04);
        s.surfaceContainer = towardsWhite(preset.background, 0.08);
        s.surfaceContainerHigh = towardsWhite(preset.background, 0.12);
        s.surfaceContainerHighest = towardsWhite(preset.background, 0.16);
        return s;
    }
    if (m_mode == QLatin1String("dynamic_artwork") && m_artworkColor) return seeded(*m_artworkColor);
    if (m_mode == QLatin1String("windows_accent") && m_systemAccent) return seeded(*m_systemAccent);
    if (m_mode == QLatin1String("custom") && m_customColor) return seeded(*m_customColor);
    if (m_mode == QLatin1String("expressive")) {
        ColorScheme s = seeded(argb(0xFFD0BCFF));
        s.primary = argb(0xFFD0BCFF);
        s.secondary = argb(0xFFFFB0CD);
        return s;
    }
    return std::nullopt;
}

ThemeData ThemeService::themeData() const { return AppTheme::createTheme(m_buttonColor, schemeForMode()); }

QColor ThemeService::primaryColor() const { return themeData().colorScheme.primary; }

void ThemeService::pushToShell() { ShellAppearance::instance().setTheme(m_buttonColor, schemeForMode()); }

QCoro::Task<> ThemeService::init() {
    bool read = false;
    try {
        const SettingsStore& settings = SettingsStore::instance();
        auto legacy = [&](const char* name) { return settings.keyWithLegacyFallback(key(name)); };
        m_mode = settings.getString(legacy(kThemeModeKey)).value_or(QStringLiteral("oled"));
        const auto custom = settings.getInt(legacy(kCustomColorKey));
        const auto hue = settings.getDouble(key(kRiffHueKey));
        const auto intensity = settings.getDouble(key(kRiffIntensityKey));
        const auto brightness = settings.getDouble(key(kRiffBrightnessKey));
        if (custom) {
            m_customColor = argb(static_cast<quint32>(*custom));
            // A missing palette value comes from the colour itself.
            const Hsl hsl = hslOf(*m_customColor);
            m_riffHue = hue.value_or(hsl.hue);
            m_riffIntensity = intensity.value_or(hsl.saturation);
            m_riffBrightness = brightness.value_or(hsl.lightness);
        } else {
            m_riffHue = hue.value_or(150.0);
            m_riffIntensity = intensity.value_or(0.85);
            m_riffBrightness = brightness.value_or(0.5);
        }
        if (const auto v = settings.getInt(key(kCustomButtonColorKey))) m_buttonColor = argb(static_cast<quint32>(*v));
        m_windowOpacity = settings.getDouble(legacy(kWindowOpacityKey)).value_or(1.0);
        read = true;
    } catch (const std::exception& error) {
        qDebug().noquote() << "ThemeService init error: " + QString::fromUtf8(error.what());
    }
    // The window stays opaque; the setting acts through the backdrop.
    if (read) WindowManager::instance().setOpacity(1.0);
    loadSystemAccentColor();
    Q_EMIT changed();
    co_return;
}

QCoro::Task<> ThemeService::loadSystemAccentColor() {
    // The Windows registry's accent has no meaning here: the desktop portal's is the one users set.
    const DesktopAccent accent = co_await DesktopAccent::read();
    if (!accent.color) {
        m_systemAccentStatus = accent.unavailableReason;
        qDebug().noquote() << "[ThemeService] Desktop accent colour " + accent.unavailableReason;
        if (m_mode == QLatin1String("windows_accent")) Q_EMIT changed();
        co_return;
    }
    m_systemAccent = accent.color;
    m_systemAccentStatus.clear();
    if (m_mode == QLatin1String("windows_accent")) Q_EMIT changed();
}

QCoro::Task<> ThemeService::setTheme(QString mode, std::optional<QColor> customColor) {
    m_mode = mode;
    if (customColor) m_customColor = customColor;
    Q_EMIT changed();
    // The font is the user's own choice and a colour theme leaves it alone; only a font that an applied
    // custom theme brought leaves with that theme.
    if (mode != QLatin1String("custom")) co_await FontService::instance().releaseThemeFont();
    SettingsStore& settings = SettingsStore::instance();
    bool ok = settings.setString(key(kThemeModeKey), mode);
    if (ok && m_customColor) ok = settings.setInt(key(kCustomColorKey), m_customColor->rgba());
    if (!ok) qDebug().noquote() << "ThemeService save error: the settings file could not be written";
}

QCoro::Task<> ThemeService::setRiffPalette(std::optional<double> hue, std::optional<double> intensity,
                                           std::optional<double> brightness) {
    if (hue) m_riffHue = std::clamp(*hue, 0.0, 360.0);
    if (intensity) m_riffIntensity = std::clamp(*intensity, 0.0, 1.0);
    if (brightness) m_riffBrightness = std::clamp(*brightness, 0.05, 0.95);
    m_customColor = colorFromHsl(m_riffHue, m_riffIntensity, m_riffBrightness);
    m_mode = QStringLiteral("custom");
    Q_EMIT changed();
    SettingsStore& settings = SettingsStore::instance();
    // The first failing write stops the rest.
    settings.setString(key(kThemeModeKey), m_mode) && settings.setInt(key(kCustomColorKey), m_customColor->rgba()) &&
        settings.setDouble(key(kRiffHueKey), m_riffHue) && settings.setDouble(key(kRiffIntensityKey), m_riffIntensity) &&
        settings.setDouble(key(kRiffBrightnessKey), m_riffBrightness);
    co_return;
}

QCoro::Task<> ThemeService::setWindowOpacity(double value) {
    m_windowOpacity = std::clamp(value, 0.05, 1.0);
    Q_EMIT changed();
    WindowManager::instance().setOpacity(1.0);
    co_await BackgroundService::instance().setBackgroundOpacity(m_windowOpacity);
    storeOrThrow(SettingsStore::instance().setDouble(key(kWindowOpacityKey), m_windowOpacity), kWindowOpacityKey);
}

void ThemeService::applyTheme(const QString& mode) { fire(setTheme(mode), "setTheme"); }

void ThemeService::applyRiffPalette(double hue, double intensity, double brightness) {
    auto given = [](double v) { return v < 0 ? std::nullopt : std::optional<double>(v); };
    fire(setRiffPalette(given(hue), given(intensity), given(brightness)), "setRiffPalette");
}

void ThemeService::applyWindowOpacity(double value) { fire(setWindowOpacity(value), "setWindowOpacity"); }

void ThemeService::applyCustomButtonColor(const QColor& color) {
    fire(setCustomButtonColor(color.isValid() ? std::optional<QColor>(color) : std::nullopt), "setCustomButtonColor");
}

QCoro::Task<> ThemeService::setCustomButtonColor(std::optional<QColor> color) {
    m_buttonColor = color;
    Q_EMIT changed();
    SettingsStore& settings = SettingsStore::instance();
    const bool ok = color ? settings.setInt(key(kCustomButtonColorKey), color->rgba())
                          : settings.remove(key(kCustomButtonColorKey));
    if (!ok) qDebug().noquote() << "ThemeService setCustomButtonColor error: the settings file could not be written";
    co_return;
}

void ThemeService::updateArtworkColor(const QColor& color) {
    if (m_artworkColor && *m_artworkColor == color) return;
    m_artworkColor = color;
    if (m_mode == QLatin1String("dynamic_artwork")) Q_EMIT changed();
}

}  // namespace sorvane
