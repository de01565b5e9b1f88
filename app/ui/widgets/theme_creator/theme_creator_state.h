#pragma once

#include "core/custom_themes/custom_theme_model.h"

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <optional>

namespace sorvane {

// Compared for equality only; nothing stores them.
enum class ThemeAssetCategory { background, cover, visualizer, cursor, particle, font, image, generic };

// One file of the creator's library. `path` is its identity, exactly as it was given.
struct ThemeAsset {
    QString name;
    QString path;
    ThemeAssetCategory category = ThemeAssetCategory::image;
    qint64 sizeBytes = 0;

    bool isVideo() const;
    bool isFont() const;
    bool isGif() const;
    // Pictures the slots take as `generic`: PNG, JPEG and GIF only (WebP, CUR and ICO are not).
    bool isImage() const;

    // By the file's extension: fonts, cursors, videos (as backgrounds), anything else an image.
    static ThemeAssetCategory categoryForPath(const QString& path);
};

// The theme creator's working state: the values of the theme being composed, the asset library and
// the four actions. A model is built from it only when an action runs.
class ThemeCreatorState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int revision READ revision NOTIFY changed)
    Q_PROPERTY(bool editing READ editing NOTIFY changed)
    Q_PROPERTY(QString startName READ startName NOTIFY changed)
    Q_PROPERTY(QString startTags READ startTags NOTIFY changed)
    Q_PROPERTY(bool publishing READ publishing NOTIFY publishingChanged)
    Q_PROPERTY(QString startDescription READ startDescription NOTIFY changed)
    Q_PROPERTY(QColor accent READ accent WRITE setAccent NOTIFY changed)
    Q_PROPERTY(bool hasButtonColor READ hasButtonColor NOTIFY changed)
    Q_PROPERTY(QColor effectiveButtonColor READ effectiveButtonColor NOTIFY changed)
    Q_PROPERTY(double backgroundBlur READ backgroundBlur WRITE setBackgroundBlur NOTIFY changed)
    Q_PROPERTY(double backgroundDim READ backgroundDim WRITE setBackgroundDim NOTIFY changed)
    Q_PROPERTY(bool customCoverOverrideAll READ customCoverOverrideAll WRITE setCustomCoverOverrideAll NOTIFY changed)
    Q_PROPERTY(bool visualizerImagePulse READ visualizerImagePulse WRITE setVisualizerImagePulse NOTIFY changed)
    Q_PROPERTY(double cursorSize READ cursorSize WRITE setCursorSize NOTIFY changed)
    Q_PROPERTY(double customParticleSize READ customParticleSize WRITE setCustomParticleSize NOTIFY changed)
    Q_PROPERTY(QString customParticleType READ customParticleType WRITE setCustomParticleType NOTIFY changed)
    Q_PROPERTY(QString customFontScope READ customFontScope WRITE setCustomFontScope NOTIFY changed)
    Q_PROPERTY(QVariantList assets READ assetsForView NOTIFY assetsChanged)
    Q_PROPERTY(QVariantList palette READ paletteForView CONSTANT)
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY changed)

public:
    // The six aspect slots, in the order they are laid out.
    enum Slot { Background = 0, Cover, Visualizer, Cursor, Particles, Font, SlotCount };
    Q_ENUM(Slot)

    // The ten swatches of both colour cards.
    static const QList<quint32>& palette();
    // The twelve extensions the library's upload offers.
    static const QStringList& uploadExtensions();
    static QList<ThemeAssetCategory> acceptedCategories(Slot slot);
    // A slot takes an entry of one of its categories, or any picture when it takes `generic`.
    static bool slotAccepts(Slot slot, const ThemeAsset& asset);
    // "gif", "font", "cursor" or "image": how a file is previewed.
    Q_INVOKABLE static QString previewKind(const QString& path);
    // Black or white, whichever reads on `colour` (relative luminance above 0.5: black).
    Q_INVOKABLE static QColor contentColorOn(const QColor& colour);
    Q_INVOKABLE static bool isLight(const QColor& colour) { return contentColorOn(colour) == QColor(Qt::black); }
    Q_INVOKABLE static bool fileExists(const QString& path);
    Q_INVOKABLE static QUrl fileUrl(const QString& path) { return QUrl::fromLocalFile(path); }

    explicit ThemeCreatorState(QObject* parent = nullptr);

    // A new session: from `initialTheme` (edited), else from the active custom theme (a new theme
    // beside it), else from the defaults.
    void start(std::optional<CustomThemeModel> initialTheme);
    // The same by the id of a stored theme; an empty or unknown id opens a new theme.
    Q_INVOKABLE void startWithThemeId(const QString& themeId);

    int revision() const { return m_revision; }
    bool editing() const { return m_initial.has_value(); }
    QString startName() const { return m_startName; }
    QString startTags() const { return QStringLiteral("custom, theme"); }
    QString startDescription() const;
    QColor accent() const { return QColor::fromRgba(m_theme.primaryColor); }
    void setAccent(const QColor& colour);
    bool hasButtonColor() const { return m_theme.buttonColor.has_value(); }
    QColor effectiveButtonColor() const;
    // A colour, or null/undefined for "as the accent".
    Q_INVOKABLE void setButtonColor(const QVariant& colour);
    Q_INVOKABLE bool isButtonColor(const QColor& colour) const;
    double backgroundBlur() const { return m_theme.backgroundBlur; }
    void setBackgroundBlur(double value);
    double backgroundDim() const { return m_theme.backgroundDim; }
    void setBackgroundDim(double value);
    bool customCoverOverrideAll() const { return m_theme.customCoverOverrideAll; }
    void setCustomCoverOverrideAll(bool value);
    bool visualizerImagePulse() const { return m_theme.visualizerImagePulse; }
    void setVisualizerImagePulse(bool value);
    double cursorSize() const { return m_theme.cursorSize; }
    void setCursorSize(double value);
    double customParticleSize() const { return m_theme.customParticleSize; }
    void setCustomParticleSize(double value);
    QString customParticleType() const { return m_theme.customParticleType; }
    void setCustomParticleType(const QString& value);
    QString customFontScope() const { return m_theme.customFontScope; }
    void setCustomFontScope(const QString& value);
    bool shown() const { return m_shown; }
    void setShown(bool shown);

    // The slots. A held path that names no file still counts as filled.
    Q_INVOKABLE QString slotPath(int slot) const;
    Q_INVOKABLE bool slotFilled(int slot) const;
    Q_INVOKABLE void clearSlot(int slot);
    // Whether a drag over `slot` is taken: a library entry by its path, or a file from the desktop.
    Q_INVOKABLE bool canAccept(int slot, const QString& assetPath) const;
    Q_INVOKABLE bool canAcceptUrls(int slot, const QList<QUrl>& urls) const;
    // A library entry dropped on a slot; false (nothing changes) when the slot refuses it.
    Q_INVOKABLE bool dropAsset(int slot, const QString& assetPath);
    // Files from the desktop dropped on a slot: the first one the slot takes fills it and joins the library.
    Q_INVOKABLE bool dropUrls(int slot, const QList<QUrl>& urls);
    // Files from the desktop dropped on the library.
    Q_INVOKABLE void addDroppedUrls(const QList<QUrl>& urls);
    Q_INVOKABLE void chooseFileForSlot(int slot);

    const QList<ThemeAsset>& assets() const { return m_assets; }
    // Adds a file that exists and is not in the library yet; anything else is skipped silently.
    Q_INVOKABLE bool addAssetFromPathIfValid(const QString& path);
    Q_INVOKABLE void removeAsset(int index);
    Q_INVOKABLE void pickAndAddAssets();

    // The working state as a theme, with this session's id.
    CustomThemeModel buildThemeModel(const QString& name);
    Q_INVOKABLE void saveTheme(const QString& name);
    Q_INVOKABLE void applyLivePreview(const QString& name);
    Q_INVOKABLE void exportThemeToFile(const QString& name);
    // Signed out: the sign-in message. Signed in: the theme goes to the workshop, without a preview picture.
    Q_INVOKABLE void publishToWorkshop(const QString& name, const QString& tags, const QString& description);
    bool publishing() const { return m_publishing; }

    // The actions as tasks (the view starts them and forgets them; tests wait for them).
    QCoro::Task<bool> saveThemeTask(QString name, bool close);
    QCoro::Task<bool> exportThemeTask(QString name);
    QCoro::Task<bool> publishTask(QString name, QString tags, QString description);

    std::optional<QString> slotValue(Slot slot) const;
    const CustomThemeModel& workingTheme() const { return m_theme; }

Q_SIGNALS:
    void changed();
    // Only when the library's entries change (its view is rebuilt then, not at every edit).
    void assetsChanged();
    // A floating message at the foot of the window; `ok` false draws it red.
    void notice(const QString& text, bool ok, int durationMs);
    void closeRequested();
    void publishingChanged();

private:
    QVariantList assetsForView() const;
    QVariantList paletteForView() const;
    void setSlotValue(Slot slot, std::optional<QString> path);
    void touch();
    QString sessionId();
    QCoro::Task<> pickForSlot(Slot slot);
    QCoro::Task<> pickAssets();

    std::optional<CustomThemeModel> m_initial;
    CustomThemeModel m_theme;
    QString m_startName;
    QString m_sessionId;
    QList<ThemeAsset> m_assets;
    bool m_shown = false;
    bool m_publishing = false;
    int m_revision = 0;
};

}  // namespace sorvane
