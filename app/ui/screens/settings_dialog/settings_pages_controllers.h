#pragma once

#include <QCoroTask>
#include <QObject>
#include <QSizeF>
#include <QQmlEngine>
#include <QVariantList>

namespace sorvane {

// The shared controls' rules and the pages' fixed lists, for the QML side.
class SettingsRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit SettingsRules(QObject* parent = nullptr) : QObject(parent) {}

    // `valueDisplay` undefined or null: the rule's own text.
    Q_INVOKABLE QString sliderValueText(double value, double minimum, double maximum, const QVariant& valueDisplay) const;
    Q_INVOKABLE double sliderPosition(double value, double minimum, double maximum) const;
    Q_INVOKABLE int gridColumns(double width, int count, int preferredColumns) const;
    Q_INVOKABLE double tileWidth(double width, int columns) const;
    // [{language, flag, title, nativeName, subtitle}]
    Q_INVOKABLE QVariantList languageOptions(bool english) const;
    Q_INVOKABLE QStringList localFormatChips() const;
    // The frame: dialog or page at opening, the layout of each build and the dialog's size.
    Q_INVOKABLE bool opensAsDialog(double screenWidth) const;
    Q_INVOKABLE bool isNarrow(double screenWidth) const;
    Q_INVOKABLE QSizeF dialogSize(double screenWidth, double screenHeight) const;
};

// The player page: the five groups of the player options, each reaching the player-interface
// service, which stores them; the page follows the service.
class PlayerPageController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString layout READ layout NOTIFY changed)
    Q_PROPERTY(QString sliderStyle READ sliderStyle NOTIFY changed)
    Q_PROPERTY(bool hitmoFallback READ hitmoFallback NOTIFY changed)
    Q_PROPERTY(bool explicitBadge READ explicitBadge NOTIFY changed)
    Q_PROPERTY(bool volumeFade READ volumeFade NOTIFY changed)
    Q_PROPERTY(int fadeDurationMs READ fadeDurationMs NOTIFY changed)
    Q_PROPERTY(QVariantList layoutChoices READ layoutChoices NOTIFY changed)
    Q_PROPERTY(QVariantList sliderChoices READ sliderChoices NOTIFY changed)
    Q_PROPERTY(int fadeMinMs READ fadeMinMs CONSTANT)
    Q_PROPERTY(int fadeMaxMs READ fadeMaxMs CONSTANT)
    Q_PROPERTY(int fadeStepMs READ fadeStepMs CONSTANT)

public:
    explicit PlayerPageController(QObject* parent = nullptr);

    QString layout() const;
    QString sliderStyle() const;
    bool hitmoFallback() const;
    bool explicitBadge() const;
    bool volumeFade() const;
    int fadeDurationMs() const;
    QVariantList layoutChoices() const;
    QVariantList sliderChoices() const;
    int fadeMinMs() const;
    int fadeMaxMs() const;
    int fadeStepMs() const;

    Q_INVOKABLE void setLayout(const QString& id);
    Q_INVOKABLE void setSliderStyle(const QString& id);
    Q_INVOKABLE void setHitmoFallback(bool on);
    Q_INVOKABLE void setExplicitBadge(bool on);
    Q_INVOKABLE void setVolumeFade(bool on);
    // The slider's value, rounded to whole milliseconds.
    Q_INVOKABLE void setFadeDuration(double ms);

Q_SIGNALS:
    void changed();
};

// The local files page: the library's track count and the two ways to add music.
class LocalFilesPageController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int trackCount READ trackCount NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)

public:
    explicit LocalFilesPageController(QObject* parent = nullptr);

    int trackCount() const;
    bool busy() const { return m_busy; }

    QCoro::Task<> addFolder();
    QCoro::Task<> addFiles();
    Q_INVOKABLE void requestAddFolder() { addFolder(); }
    Q_INVOKABLE void requestAddFiles() { addFiles(); }

Q_SIGNALS:
    void changed();
    void message(const QString& text, bool ok);

private:
    void reportPickerFailure(bool english);
    void reportSaveFailure(bool english);
    bool m_busy = false;
};

// The performance page's switch, over the animation-freeze setting the backdrop service provides.
class PerformancePageController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool pauseOnBlur READ pauseOnBlur WRITE setPauseOnBlur NOTIFY changed)
public:
    explicit PerformancePageController(QObject* parent = nullptr);
    bool pauseOnBlur() const;
    void setPauseOnBlur(bool pause);
Q_SIGNALS:
    void changed();
};

}  // namespace sorvane
