#include "settings_pages.h"

namespace sorvane::settings {

const QList<PageEntry>& pageTable() {
    static const QList<PageEntry> table = {
        {Section::network, "SettingsNetworkPage"},
        {Section::accounts, "SettingsAccountsPage"},
        {Section::plugins, "SettingsPluginsPage"},
        {Section::sorvane, "SettingsAccountsPage"},
        {Section::player, "SettingsPlayerPage"},
        {Section::performance, "SettingsPerformancePage"},
        {Section::obs, "SettingsObsPage"},
        {Section::appearance, "SettingsAppearancePage"},
        {Section::language, "SettingsLanguagePage"},
        {Section::glyph, "SettingsGlyphPage"},
        {Section::customTheme, "SettingsCustomThemePage"},
        {Section::background, "SettingsBackgroundPage"},
        {Section::font, "SettingsFontPage"},
        {Section::youtube, "SettingsYouTubePage"},
        {Section::soundcloud, "SettingsAccountsPage"},
        {Section::spotify, "SettingsAccountsPage"},
        {Section::yandex, "SettingsAccountsPage"},
        {Section::storage, "SettingsStoragePage"},
        {Section::localFiles, "SettingsLocalFilesPage"},
    };
    return table;
}

QString pageView(Section section) {
    for (const PageEntry& entry : pageTable())
        if (entry.section == section) return entry.view ? QString::fromLatin1(entry.view) : QString();
    return {};
}

namespace {
QString icon(const char* path) { return QStringLiteral("qrc:/sorvane/icons/") + QLatin1String(path) + QStringLiteral(".svg"); }
QString pick(bool english, const char* en, const char* ru) { return QString::fromUtf8(english ? en : ru); }
}  // namespace

QList<Choice> playerLayoutChoices(bool english) {
    return {
        {QStringLiteral("normal"), pick(english, "Standard", "Обычный"), icon("settings/rectangle")},
        {QStringLiteral("vinyl"), pick(english, "Vinyl", "Пластинка"), icon("onboarding/circle")},
        {QStringLiteral("large"), pick(english, "Expanded", "Большой"), icon("onboarding/expand")},
    };
}

QList<Choice> sliderStyleChoices(bool english) {
    return {
        {QStringLiteral("normal"), pick(english, "Standard", "Обычный"), icon("onboarding/circle")},
        {QStringLiteral("thin"), pick(english, "Thin", "Тонкий"), icon("onboarding/minus")},
        {QStringLiteral("smooth"), pick(english, "Smooth", "Плавный"), icon("settings/wave_path")},
        {QStringLiteral("wave"), pick(english, "Squiggly", "Волнистый"), icon("onboarding/waveform")},
        {QStringLiteral("capsule"), pick(english, "Capsule", "Капсула"), icon("settings/capsule_fill")},
    };
}

QList<LanguageOption> languageOptions(bool english) {
    return {
        {QStringLiteral("ru"), QString::fromUtf8("🇷🇺"), QString::fromUtf8("Русский"), QString::fromUtf8("Русский"),
         pick(english, "Russian interface", "Интерфейс на русском языке")},
        {QStringLiteral("en"), QString::fromUtf8("🇬🇧"), QStringLiteral("English"), QStringLiteral("English (US / UK)"),
         pick(english, "Full English interface", "Полный интерфейс на английском")},
    };
}

QStringList localFormatChips() {
    return {QStringLiteral("FLAC (Hi-Res / Lossless)"), QStringLiteral("MP3 (320 kbps)"), QStringLiteral("M4A / AAC"),
            QStringLiteral("OGG Vorbis"), QStringLiteral("OPUS"), QStringLiteral("WAV"), QStringLiteral("APE"),
            QStringLiteral("AIFF")};
}

QStringList localPickerExtensions() {
    return {QStringLiteral("mp3"), QStringLiteral("flac"), QStringLiteral("m4a"), QStringLiteral("wav"),
            QStringLiteral("ogg"), QStringLiteral("opus"), QStringLiteral("ape"), QStringLiteral("aiff")};
}

}  // namespace sorvane::settings
