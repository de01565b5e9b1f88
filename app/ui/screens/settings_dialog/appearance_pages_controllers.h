#pragma once

#include <QColor>
#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

namespace sorvane {

// One local file of the given extensions from the file picker; empty when the user cancelled or no
// picker could be shown (then filePickerFailureText() is what the user is told).
QCoro::Task<QString> pickOneFile(QString title, QString filterName, QStringList extensions);
// The backdrop picker the background and custom theme pages share.
QCoro::Task<QString> pickBackdropFile();
QString filePickerFailureText();

// The appearance page: interface scale, colour theme, automatic accent, palette, button colour and
// the three opacities; each control reaches the appearance service that owns the value.
class AppearancePageController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList scaleChips READ scaleChips NOTIFY changed)
    Q_PROPERTY(double scale READ scale NOTIFY changed)
    Q_PROPERTY(int scalePercent READ scalePercent NOTIFY changed)
    Q_PROPERTY(bool scaleResettable READ scaleResettable NOTIFY changed)
    Q_PROPERTY(QVariantList themeTiles READ themeTiles NOTIFY changed)
    Q_PROPERTY(QVariantList accentTiles READ accentTiles NOTIFY changed)
    Q_PROPERTY(QVariantList paletteSwatches READ paletteSwatches NOTIFY changed)
    Q_PROPERTY(QVariantList buttonSwatches READ buttonSwatches NOTIFY changed)
    Q_PROPERTY(QString customColorCode READ customColorCode NOTIFY changed)
    Q_PROPERTY(QColor customColor READ customColor NOTIFY changed)
    Q_PROPERTY(double hue READ hue NOTIFY changed)
    Q_PROPERTY(double saturation READ saturation NOTIFY changed)
    Q_PROPERTY(double brightness READ brightness NOTIFY changed)
    Q_PROPERTY(bool matchTheme READ matchTheme NOTIFY changed)
    Q_PROPERTY(QColor sampleColor READ sampleColor NOTIFY changed)
    Q_PROPERTY(bool sampleLight READ sampleLight NOTIFY changed)
    Q_PROPERTY(double windowOpacity READ windowOpacity NOTIFY changed)
    Q_PROPERTY(double glassOpacity READ glassOpacity NOTIFY changed)
    Q_PROPERTY(double playerOpacity READ playerOpacity NOTIFY changed)

public:
    explicit AppearancePageController(QObject* parent = nullptr);

    QVariantList scaleChips() const;
    double scale() const;
    int scalePercent() const;
    bool scaleResettable() const;
    QVariantList themeTiles() const;
    QVariantList accentTiles() const;
    QVariantList paletteSwatches() const;
    QVariantList buttonSwatches() const;
    QString customColorCode() const;
    QColor customColor() const;
    double hue() const;
    double saturation() const;
    double brightness() const;
    bool matchTheme() const;
    QColor sampleColor() const;
    bool sampleLight() const;
    double windowOpacity() const;
    double glassOpacity() const;
    double playerOpacity() const;

    Q_INVOKABLE QColor hsl(double hue, double saturation, double lightness) const;
    Q_INVOKABLE void setScale(double value);
    Q_INVOKABLE void resetScale();
    Q_INVOKABLE void setTheme(const QString& mode);
    Q_INVOKABLE void pickPaletteSwatch(int index);
    Q_INVOKABLE void setHue(double value);
    Q_INVOKABLE void setSaturation(double value);
    Q_INVOKABLE void setBrightness(double value);
    Q_INVOKABLE void pickButtonSwatch(int index);
    Q_INVOKABLE void useThemeButtonColor();
    Q_INVOKABLE void setWindowOpacity(double value);
    Q_INVOKABLE void setGlassOpacity(double value);
    Q_INVOKABLE void setPlayerOpacity(double value);

Q_SIGNALS:
    void changed();
};

// The font page: the category filter (the page's only state), the font grid, the text scale, bold
// headings and the user's own font file.
class FontPageController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString category READ category WRITE setCategory NOTIFY changed)
    Q_PROPERTY(QVariantList categories READ categories NOTIFY changed)
    Q_PROPERTY(QVariantList fontTiles READ fontTiles NOTIFY changed)
    Q_PROPERTY(QVariantList scaleChips READ scaleChips NOTIFY changed)
    Q_PROPERTY(double fontScale READ fontScale NOTIFY changed)
    Q_PROPERTY(bool boldHeadings READ boldHeadings NOTIFY changed)
    Q_PROPERTY(bool hasCustomFont READ hasCustomFont NOTIFY changed)
    Q_PROPERTY(QString previewFamily READ previewFamily NOTIFY changed)

public:
    explicit FontPageController(QObject* parent = nullptr);

    QString category() const { return m_category; }
    void setCategory(const QString& key);
    QVariantList categories() const;
    QVariantList fontTiles() const;
    QVariantList scaleChips() const;
    double fontScale() const;
    bool boldHeadings() const;
    bool hasCustomFont() const;
    QString previewFamily() const;

    Q_INVOKABLE void setFont(const QString& id);
    Q_INVOKABLE void setFontScale(double value);
    Q_INVOKABLE void setBoldHeadings(bool bold);
    Q_INVOKABLE void clearCustomFont();
    QCoro::Task<> pickCustomFont();
    Q_INVOKABLE void requestPickCustomFont() { pickCustomFont(); }

Q_SIGNALS:
    void changed();
    void message(const QString& text, bool ok);

private:
    QString m_category = QStringLiteral("system");
};

// The background page: the backdrop mode, its file, blur and dim, the glass panels and the
// pausing of animations while the window is in the background.
class BackgroundPageController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList modeTiles READ modeTiles NOTIFY changed)
    Q_PROPERTY(QString mode READ mode NOTIFY changed)
    Q_PROPERTY(QString imagePath READ imagePath NOTIFY changed)
    Q_PROPERTY(double blur READ blur NOTIFY changed)
    Q_PROPERTY(double dim READ dim NOTIFY changed)
    Q_PROPERTY(bool glassEnabled READ glassEnabled NOTIFY changed)
    Q_PROPERTY(double glassOpacity READ glassOpacity NOTIFY changed)
    Q_PROPERTY(bool pauseOnBlur READ pauseOnBlur NOTIFY changed)

public:
    explicit BackgroundPageController(QObject* parent = nullptr);

    QVariantList modeTiles() const;
    QString mode() const;
    QString imagePath() const;
    double blur() const;
    double dim() const;
    bool glassEnabled() const;
    double glassOpacity() const;
    bool pauseOnBlur() const;

    QCoro::Task<> chooseMode(QString mode);
    QCoro::Task<> chooseFile();
    Q_INVOKABLE void requestMode(const QString& mode) { chooseMode(mode); }
    Q_INVOKABLE void requestFile() { chooseFile(); }
    Q_INVOKABLE void setBlur(double value);
    Q_INVOKABLE void setDim(double value);
    Q_INVOKABLE void setGlassEnabled(bool on);
    Q_INVOKABLE void setGlassOpacity(double value);
    Q_INVOKABLE void setPauseOnBlur(bool on);

Q_SIGNALS:
    void changed();
    void message(const QString& text, bool ok);

private:
    // The picked backdrop file, or nothing on cancel or failure (a failure is told to the user).
    QCoro::Task<QString> pickBackdrop();
};

}  // namespace sorvane
