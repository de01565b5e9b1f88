#pragma once

#include "core/custom_themes/custom_theme_model.h"
#include "core/platform/observable_service.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class QNetworkAccessManager;

namespace sorvane {

// The user's themes: five built-in presets, the user's own in the settings store with their files in a
// folder per theme under Documents, and the active theme, which it pushes into the theme, font and
// background services. Theme packages (ZIP, ".sorvth") are made and read here too.
//
// Packages and workshop themes come from other people: a theme id is one plain folder name or the theme
// is refused; an imported theme's asset paths must lie in its own folder or be http(s) addresses; ZIP
// entries are unpacked only inside that folder and within a size and count limit.
class CustomThemeManager : public sorvane::ObservableService {
    Q_OBJECT

public:
    static constexpr const char* kListKey = "sorvane_custom_themes_list";
    static constexpr const char* kActiveIdKey = "sorvane_active_custom_theme_id";
    static constexpr const char* kFolderName = "custom_themes";
    // What an asset download or an unpacked package may hold.
    static constexpr qint64 kMaxAssetBytes = 64LL << 20;
    static constexpr int kAssetDownloadTimeoutMs = 60000;
    static constexpr qint64 kMaxUnpackedBytes = 256LL << 20;
    static constexpr int kMaxPackageEntries = 512;

    static CustomThemeManager& instance();
    // Back to the state of a new process (a restart in tests).
    static void resetInstance();

    // One folder name: no separators, not "." or "..", no control characters, at most 128 characters.
    static bool isSafeThemeId(const QString& id);

    const QList<CustomThemeModel>& builtInPresets() const { return m_presets; }
    const QList<CustomThemeModel>& userThemes() const { return m_userThemes; }
    QList<CustomThemeModel> allThemes() const { return m_presets + m_userThemes; }
    const std::optional<CustomThemeModel>& activeTheme() const { return m_active; }

    // Loads the user themes and re-applies the active one. Read errors are logged; an error of the
    // final apply reaches the caller.
    QCoro::Task<> init();
    QCoro::Task<> applyTheme(CustomThemeModel theme);
    // Brings the theme's assets into its folder, then stores it in place of one with the same id (or
    // at the end). False, with a log line, for an id that is not a safe folder name.
    QCoro::Task<bool> saveTheme(CustomThemeModel theme);
    QCoro::Task<> deleteTheme(QString id);
    // "custom_themes" in Documents (application support when there is none), created when missing.
    static QString getThemesStorageDir();

    // The package of a theme. Throws std::runtime_error only when an existing asset file cannot be read.
    QByteArray exportThemeToSorvthBytes(const CustomThemeModel& theme) const;
    // The saved theme (not applied), or none; never throws.
    QCoro::Task<std::optional<CustomThemeModel>> importThemeFromSorvthBytes(
        QByteArray bytes, QString fallbackName, std::optional<QString> targetThemeId = std::nullopt);
    QCoro::Task<std::optional<CustomThemeModel>> importThemeFromSorvth(QString path);
    QCoro::Task<std::optional<CustomThemeModel>> importThemeFromJson(QByteArray text);
    // By the file's extension: ".sorvth"/".zip" packages, ".json" themes, anything else tried as both.
    // A file that cannot be read throws (std::runtime_error) for the first two.
    QCoro::Task<std::optional<CustomThemeModel>> importThemeFromFile(QString path);
    // The file picker for one theme file, imported with importThemeFromFile. None when the user
    // cancelled, no picker could be shown (FilePicker::lastFailure() says why) or the file held no theme.
    QCoro::Task<std::optional<CustomThemeModel>> pickAndImportTheme();

    // The client asset downloads go through (the application's shared one unless a test sets another).
    void setHttpClient(QNetworkAccessManager* client) { m_http = client; }

private:
    CustomThemeManager();

    QCoro::Task<> persistUserThemes();
    QCoro::Task<std::optional<QString>> persistAssetForTheme(std::optional<QString> path, QString themeFolder);
    CustomThemeModel autoHealThemePaths(const CustomThemeModel& theme) const;
    static std::optional<QString> resolveAssetFileOnDisk(const QString& path);
    // An id "<prefix><milliseconds>" that no user theme and no theme folder has yet.
    QString freshId(const QString& prefix) const;

    QList<CustomThemeModel> m_presets;
    QList<CustomThemeModel> m_userThemes;
    std::optional<CustomThemeModel> m_active;
    QNetworkAccessManager* m_http = nullptr;
};

// The file name a theme package is offered under: the name trimmed, characters no file system takes
// replaced by "_", "theme" when nothing is left, then ".sorvth".
QString suggestedPackageName(const QString& themeName);
// The chosen save path, with ".sorvth" appended unless it already ends with ".sorvth" or ".zip" (any case).
QString packagePathFor(const QString& chosen);

}  // namespace sorvane
