#pragma once

#include "core/settings_window/settings_sections.h"
#include "storage_page_controller.h"

#include <QObject>
#include <QQmlEngine>
#include <QUrl>
#include <QVariantList>

namespace sorvane {

// The settings window's state: the page shown, the narrow layout's two levels, the search and its
// results, and the texts of the rail and the page header in the current language. The window keeps
// nothing else; each page calls the service that owns its values. Pages are named by their keys
// ("player", "customTheme").
class SettingsDialogController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Decided at each layout: the window is narrow below 600 logical pixels.
    Q_PROPERTY(bool narrow READ narrow WRITE setNarrow NOTIFY changed)
    Q_PROPERTY(QString section READ section NOTIFY changed)
    Q_PROPERTY(bool mobileSectionOpen READ mobileSectionOpen NOTIFY changed)
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY changed)
    Q_PROPERTY(bool searching READ searching NOTIFY changed)
    Q_PROPERTY(QVariantList railGroups READ railGroups NOTIFY changed)
    Q_PROPERTY(QVariantList results READ results NOTIFY changed)
    Q_PROPERTY(QString resultsCaption READ resultsCaption NOTIFY changed)
    Q_PROPERTY(QString languageChip READ languageChip NOTIFY changed)
    Q_PROPERTY(QString pageLabel READ pageLabel NOTIFY changed)
    Q_PROPERTY(QString pageDescription READ pageDescription NOTIFY changed)
    Q_PROPERTY(bool pageHasHeader READ pageHasHeader NOTIFY changed)
    // The shown page's view, empty while that page is not built yet (then notBuiltText says so).
    Q_PROPERTY(QUrl pageUrl READ pageUrl NOTIFY changed)
    Q_PROPERTY(QString notBuiltText READ notBuiltText NOTIFY changed)
    Q_PROPERTY(sorvane::StoragePageController* storage READ storage CONSTANT)

public:
    explicit SettingsDialogController(QObject* parent = nullptr);
    ~SettingsDialogController() override;

    bool narrow() const { return m_narrow; }
    void setNarrow(bool narrow);
    QString section() const;
    settings::Section currentSection() const { return m_section; }
    bool mobileSectionOpen() const { return m_mobileSectionOpen; }
    QString searchQuery() const { return m_searchQuery; }
    void setSearchQuery(const QString& query);
    bool searching() const;
    QVariantList railGroups() const;
    QVariantList results() const;
    QString resultsCaption() const;
    QString languageChip() const;
    QString pageLabel() const;
    QString pageDescription() const;
    bool pageHasHeader() const;
    QUrl pageUrl() const;
    QString notBuiltText() const;
    StoragePageController* storage() const { return m_storage; }

    // A window opening: on the page asked for (a page key), else on the page last chosen in the rail.
    // Starts reading the stream cache's figures.
    Q_INVOKABLE void start(const QString& requestedSection = QString());
    // A page chosen from the rail; it becomes the page the next window opens on.
    Q_INVOKABLE void openSection(const QString& key, bool mobile);
    // A search result chosen (its row in the feature table): its page, without remembering it.
    Q_INVOKABLE void openResult(int featureIndex);
    // A back request (the system back, Escape, the page's back button): answers whether the window
    // may close; with a page open in the narrow layout it returns to the rail instead.
    Q_INVOKABLE bool back();
    // The reverse transition has ended: the narrow layout shows the rail.
    Q_INVOKABLE void finishCloseMobileSection();
    Q_INVOKABLE void toggleLanguage();

Q_SIGNALS:
    void changed();
    // The narrow layout's transitions: forward to the page, backward to the rail.
    void mobileOpenRequested();
    void mobileCloseRequested();

private:
    bool english() const;
    void showSection(settings::Section section, bool openMobile);

    settings::Section m_section;
    bool m_narrow = false;
    bool m_mobileSectionOpen = false;
    bool m_closingMobile = false;
    QString m_searchQuery;
    StoragePageController* m_storage = nullptr;
};

}  // namespace sorvane
