#pragma once

#include "core/custom_themes/custom_theme_model.h"

#include <QColor>
#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace sorvane {

class BackgroundService;
class FontService;
class ThemeService;

namespace settings {

// The theme the custom theme page saves: the present appearance over the active theme (`active`).
// A button colour cleared with "Match theme" stays cleared: only the theme service's override counts,
// never the active theme's colour, or the removed colour would come back with the next save.
CustomThemeModel buildLiveTheme(const std::optional<CustomThemeModel>& active, const QString& nameField,
                                const ThemeService& theme, const BackgroundService& backdrop, const FontService& fonts,
                                qint64 nowMs);
// The part after the last "/": what the studio and the visualiser box show of a path.
QString lastPathPart(const QString& path);
// "Background playback speed: 1.00x " and its tag; the cover's label has no fast tag.
QString backdropSpeedLabel(double speed, bool english);
QString coverSpeedLabel(double speed, bool english);
// The tile preview of a library path, by its ending: "gif", "video" or "image".
QString libraryTileKind(const QString& path);
// Entries of a package whose names begin with "assets/"; -1 for bytes that are no ZIP archive.
int packageAssetCount(const QByteArray& bytes);

}  // namespace settings

// The custom theme page: the studio (tabs, presets and library grids, sliders), the package buttons
// and dialogs, the theme colours, the media and effect groups and the save-to-presets group. The
// page stores nothing itself; every control reaches the theme, backdrop, font or custom theme
// services.
class CustomThemePageController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int studioTab READ studioTab WRITE setStudioTab NOTIFY studioTabChanged)
    Q_PROPERTY(QString themeName READ themeName WRITE setThemeName NOTIFY themeNameChanged)
    Q_PROPERTY(QVariantList presets READ presets NOTIFY changed)
    Q_PROPERTY(QVariantList library READ library NOTIFY changed)
    Q_PROPERTY(QVariantList accentSwatches READ accentSwatches NOTIFY changed)
    Q_PROPERTY(QVariantList buttonSwatches READ buttonSwatches NOTIFY changed)
    Q_PROPERTY(bool matchTheme READ matchTheme NOTIFY changed)
    Q_PROPERTY(QColor sampleColor READ sampleColor NOTIFY changed)
    Q_PROPERTY(bool sampleLight READ sampleLight NOTIFY changed)
    Q_PROPERTY(QColor accent READ accent NOTIFY changed)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY changed)
    Q_PROPERTY(QColor buttonFill READ buttonFill NOTIFY changed)
    Q_PROPERTY(bool buttonFillLight READ buttonFillLight NOTIFY changed)
    Q_PROPERTY(bool canDeletePreset READ canDeletePreset NOTIFY changed)
    Q_PROPERTY(QString activeName READ activeName NOTIFY changed)
    Q_PROPERTY(double dim READ dim NOTIFY changed)
    Q_PROPERTY(double backgroundOpacity READ backgroundOpacity NOTIFY changed)
    Q_PROPERTY(QString imagePath READ imagePath NOTIFY changed)
    // Local paths as addresses the views load (a path may hold "#" or spaces).
    Q_PROPERTY(QString imageUrl READ imageUrl NOTIFY changed)
    Q_PROPERTY(QString coverUrl READ coverUrl NOTIFY changed)
    Q_PROPERTY(bool imageIsGif READ imageIsGif NOTIFY changed)
    Q_PROPERTY(bool imageIsVideo READ imageIsVideo NOTIFY changed)
    Q_PROPERTY(bool paused READ paused NOTIFY changed)
    Q_PROPERTY(double backgroundSpeed READ backgroundSpeed NOTIFY changed)
    Q_PROPERTY(QString backgroundSpeedLabel READ backgroundSpeedLabel NOTIFY changed)
    Q_PROPERTY(double blur READ blur NOTIFY changed)
    Q_PROPERTY(QVariantList particleChips READ particleChips NOTIFY changed)
    Q_PROPERTY(QString particleEffect READ particleEffect NOTIFY changed)
    Q_PROPERTY(int particleDensity READ particleDensity NOTIFY changed)
    Q_PROPERTY(double particleSpeed READ particleSpeed NOTIFY changed)
    Q_PROPERTY(bool particleOverlayAll READ particleOverlayAll NOTIFY changed)
    Q_PROPERTY(QString cursorPath READ cursorPath NOTIFY changed)
    Q_PROPERTY(double cursorSize READ cursorSize NOTIFY changed)
    Q_PROPERTY(QString coverPath READ coverPath NOTIFY changed)
    Q_PROPERTY(double coverSpeed READ coverSpeed NOTIFY changed)
    Q_PROPERTY(QString coverSpeedText READ coverSpeedText NOTIFY changed)
    Q_PROPERTY(bool coverOverrideAll READ coverOverrideAll NOTIFY changed)
    Q_PROPERTY(QVariantList visualizerChips READ visualizerChips NOTIFY changed)
    Q_PROPERTY(QString visualizerStyle READ visualizerStyle NOTIFY changed)
    Q_PROPERTY(QString visualizerImage READ visualizerImage NOTIFY changed)
    Q_PROPERTY(bool visualizerPulse READ visualizerPulse NOTIFY changed)

public:
    explicit CustomThemePageController(QObject* parent = nullptr);

    int studioTab() const { return m_studioTab; }
    void setStudioTab(int tab);
    QString themeName() const { return m_themeName; }
    void setThemeName(const QString& name);

    QVariantList presets() const;
    QVariantList library() const;
    QVariantList accentSwatches() const;
    QVariantList buttonSwatches() const;
    bool matchTheme() const;
    QColor sampleColor() const;
    bool sampleLight() const;
    QColor accent() const;
    QColor secondary() const;
    QColor buttonFill() const;
    bool buttonFillLight() const;
    bool canDeletePreset() const;
    QString activeName() const;
    double dim() const;
    double backgroundOpacity() const;
    QString imagePath() const;
    QString imageUrl() const;
    QString coverUrl() const;
    bool imageIsGif() const;
    bool imageIsVideo() const;
    bool paused() const;
    double backgroundSpeed() const;
    QString backgroundSpeedLabel() const;
    double blur() const;
    QVariantList particleChips() const;
    QString particleEffect() const;
    int particleDensity() const;
    double particleSpeed() const;
    bool particleOverlayAll() const;
    QString cursorPath() const;
    double cursorSize() const;
    QString coverPath() const;
    double coverSpeed() const;
    QString coverSpeedText() const;
    bool coverOverrideAll() const;
    QVariantList visualizerChips() const;
    QString visualizerStyle() const;
    QString visualizerImage() const;
    bool visualizerPulse() const;

    CustomThemeModel liveTheme() const;

    // Each handler runs its service calls in order, waiting for each.
    QCoro::Task<> pickAccent(int index);
    QCoro::Task<> useThemeButtonColor();
    QCoro::Task<> pickButtonColor(int index);
    QCoro::Task<> saveThemeToPresets();
    QCoro::Task<> deleteActivePreset();
    QCoro::Task<> applyPreset(QString id);
    QCoro::Task<> deletePreset(QString id);
    QCoro::Task<> addBackground();
    QCoro::Task<> useBackground(QString path);
    QCoro::Task<> removeBackground(QString path);
    QCoro::Task<> chooseBackdropFile();
    QCoro::Task<> clearBackdrop();
    QCoro::Task<> chooseCursor();
    QCoro::Task<> resetCursor();
    QCoro::Task<> chooseCover();
    QCoro::Task<> clearCover();
    QCoro::Task<> chooseVisualizerImage();
    // The package file of a theme: suggested name, save dialog, write, count its assets, report.
    QCoro::Task<> exportTheme(CustomThemeModel theme);
    QCoro::Task<> importFromFile();
    QCoro::Task<> importFromJson(QString text);
    QCoro::Task<> savePreset(QString name);

    Q_INVOKABLE void requestPickAccent(int index) { run(pickAccent(index), "pickAccent"); }
    Q_INVOKABLE void requestMatchTheme() { run(useThemeButtonColor(), "useThemeButtonColor"); }
    Q_INVOKABLE void requestPickButton(int index) { run(pickButtonColor(index), "pickButtonColor"); }
    Q_INVOKABLE void requestSaveTheme() { run(saveThemeToPresets(), "saveThemeToPresets"); }
    Q_INVOKABLE void requestDeleteActivePreset() { run(deleteActivePreset(), "deleteActivePreset"); }
    Q_INVOKABLE void requestApplyPreset(const QString& id) { run(applyPreset(id), "applyPreset"); }
    Q_INVOKABLE void requestDeletePreset(const QString& id) { run(deletePreset(id), "deletePreset"); }
    Q_INVOKABLE QString presetName(const QString& id) const;
    Q_INVOKABLE void requestExportPreset(const QString& id);
    Q_INVOKABLE void requestExportLive();
    // The JSON export dialog's content for the live theme, kept for its "Экспорт в .sorvth".
    Q_INVOKABLE QVariantMap openJsonExport();
    Q_INVOKABLE void requestExportPending();
    Q_INVOKABLE void copyJson(const QString& json);
    Q_INVOKABLE void requestImportFile() { run(importFromFile(), "importFromFile"); }
    Q_INVOKABLE void requestImportJson(const QString& text) { run(importFromJson(text), "importFromJson"); }
    Q_INVOKABLE void requestSavePreset(const QString& name) { run(savePreset(name), "savePreset"); }
    Q_INVOKABLE void requestAddBackground() { run(addBackground(), "addBackground"); }
    Q_INVOKABLE void requestUseBackground(const QString& path) { run(useBackground(path), "useBackground"); }
    Q_INVOKABLE void requestRemoveBackground(const QString& path) { run(removeBackground(path), "removeBackground"); }
    Q_INVOKABLE void setDim(double value);
    Q_INVOKABLE void setBackgroundOpacity(double value);
    Q_INVOKABLE void requestChooseBackdrop() { run(chooseBackdropFile(), "chooseBackdropFile"); }
    Q_INVOKABLE void requestClearBackdrop() { run(clearBackdrop(), "clearBackdrop"); }
    Q_INVOKABLE void setPaused(bool on);
    Q_INVOKABLE void setBackgroundSpeed(double value);
    Q_INVOKABLE void setBlur(double value);
    Q_INVOKABLE void setParticleEffect(const QString& id);
    Q_INVOKABLE void setParticleDensity(double value);
    Q_INVOKABLE void setParticleSpeed(double value);
    Q_INVOKABLE void setParticleOverlayAll(bool on);
    Q_INVOKABLE void requestChooseCursor() { run(chooseCursor(), "chooseCursor"); }
    Q_INVOKABLE void requestResetCursor() { run(resetCursor(), "resetCursor"); }
    Q_INVOKABLE void setCursorSize(double value);
    Q_INVOKABLE void requestChooseCover() { run(chooseCover(), "chooseCover"); }
    Q_INVOKABLE void requestClearCover() { run(clearCover(), "clearCover"); }
    Q_INVOKABLE void setCoverOverrideAll(bool on);
    Q_INVOKABLE void setCoverSpeed(double value);
    Q_INVOKABLE void setVisualizerStyle(const QString& id);
    Q_INVOKABLE void clearVisualizerImage();
    Q_INVOKABLE void requestChooseVisualizerImage() { run(chooseVisualizerImage(), "chooseVisualizerImage"); }
    Q_INVOKABLE void setVisualizerPulse(bool on);
    Q_INVOKABLE void openCreator();
    Q_INVOKABLE void openWorkshop();

Q_SIGNALS:
    void changed();
    void studioTabChanged();
    void themeNameChanged();
    void message(const QString& text, bool ok, int ms);
    // The import dialog closes once a file was chosen or the JSON was read.
    void importDialogCloseRequested();

private:
    // A handler started from the view: its error is logged, never thrown past the view.
    static void run(QCoro::Task<> task, const char* what);
    QCoro::Task<bool> saveLiveTheme();
    // One file of the given extensions; empty on cancel or failure (a failure is told to the user).
    QCoro::Task<QString> pickOne(QString title, QStringList extensions);
    void say(const QString& text, bool ok, int ms = 0) { Q_EMIT message(text, ok, ms); }

    int m_studioTab = 1;
    QString m_themeName = QString::fromUtf8(CustomThemeModel::kDefaultName);
    std::optional<CustomThemeModel> m_pendingExport;
};

}  // namespace sorvane
