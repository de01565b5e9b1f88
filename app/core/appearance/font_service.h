#pragma once

#include "core/platform/observable_service.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace sorvane {

struct SorvaneFontOption {
    QString id;
    QString label;
    std::optional<QString> assetFamily;  // ships with the application
    std::optional<QString> webFamily;    // fetched from the web-font catalogue
    // The family the option draws in: its asset family, else its web family.
    QString family() const { return assetFamily.value_or(webFamily.value_or(QString())); }
};

// Which font families the interface uses: one of thirteen options, or a custom font file with the
// part of the interface it covers ("all", "headings", "ui", "mono", "lyrics").
class FontService : public sorvane::ObservableService {
    Q_OBJECT
    Q_PROPERTY(QString fontId READ fontId NOTIFY changed)
    Q_PROPERTY(QString currentFontFamily READ currentFontFamily NOTIFY changed)
    Q_PROPERTY(QString monoFontFamily READ monoFontFamily NOTIFY changed)
    Q_PROPERTY(QString customFontFamily READ customFontFamilyText NOTIFY changed)
    Q_PROPERTY(bool hasCustomFont READ hasCustomFont NOTIFY changed)
    Q_PROPERTY(double fontScale READ fontScale NOTIFY changed)
    Q_PROPERTY(double lyricsFontScale READ lyricsFontScale NOTIFY changed)
    Q_PROPERTY(QString lyricsFontFamily READ lyricsFontFamily NOTIFY changed)
    Q_PROPERTY(bool boldHeadings READ boldHeadings WRITE setBoldHeadings NOTIFY changed)
    // The custom font where its scope covers only the headings, or only the body and label texts.
    Q_PROPERTY(QString headingFontFamily READ headingFontFamily NOTIFY changed)
    Q_PROPERTY(QString bodyFontFamily READ bodyFontFamily NOTIFY changed)
    // Option id to fontState, for the font grids.
    Q_PROPERTY(QVariantMap fontStates READ fontStates NOTIFY changed)

public:
    static constexpr const char* kFontIdKey = "sorvane_font_id";
    static constexpr const char* kFontScaleKey = "sorvane_font_scale";
    static constexpr const char* kLyricsFontScaleKey = "sorvane_lyrics_font_scale";
    static constexpr const char* kBoldHeadingsKey = "sorvane_font_heading_bold";
    static constexpr const char* kCustomPathKey = "sorvane_custom_font_path";
    static constexpr const char* kCustomFamilyKey = "sorvane_custom_font_family";
    static constexpr const char* kCustomScopeKey = "sorvane_custom_font_scope";
    // Set while the loaded custom font came with a custom theme (it leaves with the theme).
    static constexpr const char* kCustomFromThemeKey = "sorvane_custom_font_from_theme";
    static constexpr const char* kDefaultFamily = "Adwaita Sans";

    static FontService& instance();
    // Back to the defaults of a new process (a restart in tests).
    static void resetInstance();

    // The options the appearance step offers, in order; the default first.
    static const QList<SorvaneFontOption>& fontOptions();
    // The families shipped inside the program (after the application object exists). Only the default's
    // stand-in is registered here; the others when they come into use (loadBundledFamily).
    static QStringList registerBundledFonts();
    // Registers a shipped family's files once; false when the family is not shipped.
    static bool loadBundledFamily(const QString& family);
    // The folder of the shipped font files, and their names in order, as the build put them there.
    static QString shippedFontFolder();
    static QStringList shippedFontFiles();

    QString fontId() const { return m_fontId; }
    double fontScale() const { return m_fontScale; }
    double lyricsFontScale() const { return m_lyricsFontScale; }
    bool boldHeadings() const { return m_boldHeadings; }
    const std::optional<QString>& customFontPath() const { return m_customPath; }
    const std::optional<QString>& customFontFamily() const { return m_customFamily; }
    QString customFontFamilyText() const { return m_customFamily.value_or(QString()); }
    QString customFontScope() const { return m_customScope; }
    bool hasCustomFont() const { return m_customFamily && !m_customFamily->isEmpty(); }
    bool customFontFromTheme() const { return hasCustomFont() && m_customFromTheme; }

    const SorvaneFontOption& currentOption() const;
    QString currentFontFamily() const;
    QString lyricsFontFamily() const;
    QString monoFontFamily() const;
    QString headingFontFamily() const { return hasCustomFont() && m_customScope == u"headings" ? *m_customFamily : QString(); }
    QString bodyFontFamily() const { return hasCustomFont() && m_customScope == u"ui" ? *m_customFamily : QString(); }
    // The family applyTextStyle gives a style: the custom font under any scope, else the option's.
    QString textStyleFamily() const;
    // "shipped", or for a family of the web-font catalogue "web" (not asked for yet), "loading",
    // "ready" or "unavailable" (offline, or the catalogue failed); empty for an id not offered.
    Q_INVOKABLE QString fontState(const QString& id) const;
    QVariantMap fontStates() const;
    // The family an option draws in now.
    static QString optionFamily(const SorvaneFontOption& option);

    // Reads the stored choice and registers a stored custom font again. Never fails.
    QCoro::Task<> init();
    QCoro::Task<> setFontId(QString id);
    // Clamped to 0.7 .. 1.6 and taken to the nearest 0.01; stored when it moves by 0.005 or more.
    Q_INVOKABLE void setLyricsFontScale(double scale);
    // Clamped to 0.75 .. 1.45 and taken to the nearest 0.01; stored when it moves by 0.005 or more.
    Q_INVOKABLE void setFontScale(double scale);
    // Headings (the large titles) drawn heavier.
    Q_INVOKABLE void setBoldHeadings(bool bold);
    // Forgets the custom font and returns to "adwaita_sans".
    QCoro::Task<> clearCustomFont();
    // A theme change: forgets the custom font only when a theme brought it; the chosen option stays.
    QCoro::Task<> releaseThemeFont();
    // Registers the file's font under `customName` (else "CustomFont_<file base name>") for `scope`;
    // `fromTheme` marks a font that a custom theme brought.
    QCoro::Task<bool> loadCustomFontFile(QString path, QString scope, std::optional<QString> customName = std::nullopt,
                                         bool fromTheme = false);
    // The desktop's file picker for one font file, loaded for scope "all".
    QCoro::Task<bool> pickAndLoadCustomFont();

    // "CustomFont_" and the base name with everything but [A-Za-z0-9_] replaced by "_".
    static QString customFamilyForFile(const QString& path);

private:
    FontService();
    // Registers the shipped family the current option draws in, before its readers hear of it.
    void loadCurrentFamily();
    void forgetCustomFont(bool resetOption);

    QString m_fontId = QStringLiteral("adwaita_sans");
    double m_fontScale = 1.0;
    double m_lyricsFontScale = 1.0;
    bool m_boldHeadings = false;
    std::optional<QString> m_customPath;
    std::optional<QString> m_customFamily;
    QString m_customScope = QStringLiteral("all");
    bool m_customFromTheme = false;
};

}  // namespace sorvane
