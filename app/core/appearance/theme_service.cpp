#include "theme_service.h"

#include "core/appearance/font_service.h"
#include "core/platform/settings_store.h"
#include "core/theme/shell_appearance.h"

#include <QDebug>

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

// A dark scheme whose accent is exactly the seed: the application's palette with the seed's roles.
ColorScheme seeded(const QColor& seed) {
    ColorScheme scheme = ColorScheme::defaultPalette();
    scheme.primary = seed;
    scheme.onPrimary = relativeLuminance(seed) > 0.5 ? QColor(Qt::black) : QColor(Qt::white);
    scheme.inversePrimary = seed.darker(160);
    return scheme;
}

}  // namespace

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
    if (m_mode == QLatin1String("custom") && m_customColor) return seeded(*m_customColor);
    if (m_mode == QLatin1String("expressive")) {
        ColorScheme s = seeded(argb(0xFFD0BCFF));
        s.secondary = argb(0xFFFFB0CD);
        return s;
    }
    return std::nullopt;
}

ThemeData ThemeService::themeData() const { return AppTheme::createTheme(m_buttonColor, schemeForMode()); }

QColor ThemeService::primaryColor() const { return themeData().colorScheme.primary; }

void ThemeService::pushToShell() { ShellAppearance::instance().setTheme(m_buttonColor, schemeForMode()); }

QCoro::Task<> ThemeService::init() {
    try {
        const SettingsStore& settings = SettingsStore::instance();
        m_mode = settings.getString(settings.keyWithLegacyFallback(key(kThemeModeKey))).value_or(QStringLiteral("oled"));
        if (const auto v = settings.getInt(settings.keyWithLegacyFallback(key(kCustomColorKey))))
            m_customColor = argb(static_cast<quint32>(*v));
        if (const auto v = settings.getInt(key(kCustomButtonColorKey))) m_buttonColor = argb(static_cast<quint32>(*v));
    } catch (const std::exception& error) {
        qDebug().noquote() << "ThemeService init error: " + QString::fromUtf8(error.what());
    }
    Q_EMIT changed();
    co_return;
}

QCoro::Task<> ThemeService::setTheme(QString mode, std::optional<QColor> customColor) {
    m_mode = mode;
    if (customColor) m_customColor = customColor;
    Q_EMIT changed();
    // The font is the user's own choice: a new colour theme leaves it (and a custom font) as it is.
    SettingsStore& settings = SettingsStore::instance();
    bool ok = settings.setString(key(kThemeModeKey), mode);
    if (ok && m_customColor) ok = settings.setInt(key(kCustomColorKey), m_customColor->rgba());
    if (!ok) qDebug().noquote() << "ThemeService save error: the settings file could not be written";
    co_return;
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
