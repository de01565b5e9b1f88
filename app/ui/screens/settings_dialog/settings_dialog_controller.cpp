#include "settings_dialog_controller.h"

#include "core/localization/locale_service.h"
#include "core/settings_window/settings_features.h"
#include "core/settings_window/settings_frame.h"
#include "core/settings_window/settings_pages.h"
#include "storage_page_controller.h"
#include "ui/screens/main_screen/main_screen_controller.h"
#include "ui/shell/navigation_service.h"
#include "ui/theme/shell_language.h"

namespace sorvane {

using namespace settings;

namespace {

QVariantMap sectionEntry(Section section, bool english, bool selected) {
    return {{QStringLiteral("key"), sectionKey(section)},
            {QStringLiteral("label"), sectionLabel(section, english)},
            {QStringLiteral("description"), sectionDescription(section, english)},
            {QStringLiteral("glyph"), sectionGlyph(section)},
            {QStringLiteral("badge"), sectionBadgeSource(section)},
            {QStringLiteral("selected"), selected}};
}

}  // namespace

SettingsDialogController::SettingsDialogController(QObject* parent)
    : QObject(parent), m_section(lastOpenedSection()), m_storage(new StoragePageController(this)) {
    connect(&ShellLanguage::instance(), &ShellLanguage::changed, this, &SettingsDialogController::changed);
}

SettingsDialogController::~SettingsDialogController() = default;

bool SettingsDialogController::english() const { return ShellLanguage::instance().isEn(); }

void SettingsDialogController::setNarrow(bool narrow) {
    if (narrow == m_narrow) return;
    m_narrow = narrow;
    Q_EMIT changed();
}

QString SettingsDialogController::section() const { return sectionKey(m_section); }

void SettingsDialogController::setSearchQuery(const QString& query) {
    if (query == m_searchQuery) return;
    m_searchQuery = query;
    Q_EMIT changed();
}

bool SettingsDialogController::searching() const { return isSearching(m_searchQuery); }

QVariantList SettingsDialogController::railGroups() const {
    QVariantList groups;
    const bool en = english();
    for (const RailGroupEntry& group : settings::railGroups(m_narrow, en)) {
        QVariantList items;
        for (Section s : group.sections) items.append(sectionEntry(s, en, s == m_section));
        groups.append(QVariantMap{{QStringLiteral("caption"), group.caption}, {QStringLiteral("items"), items}});
    }
    return groups;
}

QVariantList SettingsDialogController::results() const {
    QVariantList out;
    const bool en = english();
    const QList<SettingFeature>& table = featureTable(en);
    for (int index : matchFeatures(table, m_searchQuery)) {
        const SettingFeature& f = table[index];
        out.append(QVariantMap{{QStringLiteral("index"), index},
                               {QStringLiteral("title"), f.title},
                               {QStringLiteral("description"), f.description},
                               {QStringLiteral("key"), sectionKey(f.section)},
                               {QStringLiteral("glyph"), sectionGlyph(f.section)},
                               {QStringLiteral("pageLabel"), sectionLabel(f.section, en)},
                               {QStringLiteral("current"), f.section == m_section}});
    }
    return out;
}

QString SettingsDialogController::resultsCaption() const {
    const int n = int(matchFeatures(featureTable(english()), m_searchQuery).size());
    return english() ? QStringLiteral("Found Functions (%1)").arg(n) : QStringLiteral("Найденные функции (%1)").arg(n);
}

QString SettingsDialogController::languageChip() const { return english() ? QStringLiteral("EN") : QStringLiteral("RU"); }
QString SettingsDialogController::pageLabel() const { return sectionLabel(m_section, english()); }
QString SettingsDialogController::pageDescription() const { return sectionDescription(m_section, english()); }
bool SettingsDialogController::pageHasHeader() const { return hasFrameHeader(m_section); }

QUrl SettingsDialogController::pageUrl() const {
    const QString view = pageView(m_section);
    return view.isEmpty() ? QUrl() : MainScreenController::viewUrl(view);
}

QString SettingsDialogController::notBuiltText() const {
    return NavigationService::instance().notBuiltTextFor(pageLabel());
}

void SettingsDialogController::start(const QString& requestedSection) {
    const std::optional<Section> asked = sectionFromKey(requestedSection);
    m_section = asked.value_or(lastOpenedSection());
    m_mobileSectionOpen = false;
    m_closingMobile = false;
    m_searchQuery.clear();
    Q_EMIT changed();
    m_storage->reloadCacheFigures();
}

void SettingsDialogController::showSection(Section section, bool openMobile) {
    m_section = section;
    if (openMobile) {
        m_mobileSectionOpen = true;
        m_closingMobile = false;
    }
    Q_EMIT changed();
    if (openMobile) Q_EMIT mobileOpenRequested();
}

void SettingsDialogController::openSection(const QString& key, bool mobile) {
    const std::optional<Section> section = sectionFromKey(key);
    if (!section) return;
    setLastOpenedSection(*section);
    showSection(*section, mobile);
    if (reloadsCacheFigures(*section)) m_storage->reloadCacheFigures();
}

void SettingsDialogController::openResult(int featureIndex) {
    const QList<SettingFeature>& table = featureTable(english());
    if (featureIndex < 0 || featureIndex >= table.size()) return;
    m_searchQuery.clear();
    showSection(table[featureIndex].section, m_narrow);
}

bool SettingsDialogController::back() {
    if (!(m_narrow && m_mobileSectionOpen)) return true;
    if (!m_closingMobile) {
        m_closingMobile = true;
        Q_EMIT mobileCloseRequested();
    }
    return false;
}

void SettingsDialogController::finishCloseMobileSection() {
    if (!m_mobileSectionOpen) return;
    m_mobileSectionOpen = false;
    m_closingMobile = false;
    Q_EMIT changed();
}

void SettingsDialogController::toggleLanguage() { LocaleService::instance().toggle(); }

}  // namespace sorvane
