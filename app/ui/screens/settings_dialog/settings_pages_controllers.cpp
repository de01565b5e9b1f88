#include "settings_pages_controllers.h"

#include "core/appearance/player_ui_service.h"
#include "core/file_picker/file_picker.h"
#include "core/appearance/background_service.h"
#include "core/settings_window/settings_controls.h"
#include "core/settings_window/settings_frame.h"
#include "core/settings_window/settings_pages.h"
#include "core/storage/local_library_manager.h"
#include "ui/theme/shell_language.h"

#include <QPointer>

#include <cmath>

namespace sorvane {

using namespace settings;

namespace {
bool english() { return ShellLanguage::instance().isEn(); }

QVariantList choicesToList(const QList<Choice>& choices) {
    QVariantList out;
    for (const Choice& c : choices)
        out.append(QVariantMap{{QStringLiteral("id"), c.id}, {QStringLiteral("label"), c.label}, {QStringLiteral("icon"), c.icon}});
    return out;
}
}  // namespace

// ---- rules

QString SettingsRules::sliderValueText(double value, double minimum, double maximum, const QVariant& valueDisplay) const {
    std::optional<QString> display;
    if (valueDisplay.isValid() && !valueDisplay.isNull()) display = valueDisplay.toString();
    return settings::sliderValueText(value, minimum, maximum, display);
}
double SettingsRules::sliderPosition(double value, double minimum, double maximum) const {
    return settings::sliderPosition(value, minimum, maximum);
}
int SettingsRules::gridColumns(double width, int count, int preferredColumns) const {
    return settings::gridColumns(width, count, preferredColumns);
}
double SettingsRules::tileWidth(double width, int columns) const { return settings::tileWidth(width, columns); }

QVariantList SettingsRules::languageOptions(bool en) const {
    QVariantList out;
    for (const LanguageOption& o : settings::languageOptions(en))
        out.append(QVariantMap{{QStringLiteral("language"), o.language},
                               {QStringLiteral("flag"), o.flag},
                               {QStringLiteral("title"), o.title},
                               {QStringLiteral("nativeName"), o.nativeName},
                               {QStringLiteral("subtitle"), o.subtitle}});
    return out;
}
QStringList SettingsRules::localFormatChips() const { return settings::localFormatChips(); }
bool SettingsRules::opensAsDialog(double screenWidth) const { return settings::opensAsDialog(screenWidth); }
bool SettingsRules::isNarrow(double screenWidth) const { return settings::isNarrow(screenWidth); }
QSizeF SettingsRules::dialogSize(double screenWidth, double screenHeight) const {
    return settings::dialogSize(QSizeF(screenWidth, screenHeight));
}

// ---- player page

PlayerPageController::PlayerPageController(QObject* parent) : QObject(parent) {
    connect(&PlayerUiService::instance(), &PlayerUiService::changed, this, &PlayerPageController::changed);
    connect(&ShellLanguage::instance(), &ShellLanguage::changed, this, &PlayerPageController::changed);
}

QString PlayerPageController::layout() const { return PlayerUiService::instance().layout(); }
QString PlayerPageController::sliderStyle() const { return PlayerUiService::instance().sliderStyle(); }
bool PlayerPageController::hitmoFallback() const { return PlayerUiService::instance().enableHitmoFallback(); }
bool PlayerPageController::explicitBadge() const { return PlayerUiService::instance().showExplicitBadge(); }
bool PlayerPageController::volumeFade() const { return PlayerUiService::instance().enableVolumeFade(); }
int PlayerPageController::fadeDurationMs() const { return PlayerUiService::instance().volumeFadeDurationMs(); }
QVariantList PlayerPageController::layoutChoices() const { return choicesToList(playerLayoutChoices(english())); }
QVariantList PlayerPageController::sliderChoices() const { return choicesToList(sliderStyleChoices(english())); }
int PlayerPageController::fadeMinMs() const { return kFadeMinMs; }
int PlayerPageController::fadeMaxMs() const { return kFadeMaxMs; }
int PlayerPageController::fadeStepMs() const { return kFadeStepMs; }

void PlayerPageController::setLayout(const QString& id) { PlayerUiService::instance().setLayout(id); }
void PlayerPageController::setSliderStyle(const QString& id) { PlayerUiService::instance().setSliderStyle(id); }
void PlayerPageController::setHitmoFallback(bool on) { PlayerUiService::instance().setEnableHitmoFallback(on); }
void PlayerPageController::setExplicitBadge(bool on) { PlayerUiService::instance().setShowExplicitBadge(on); }
void PlayerPageController::setVolumeFade(bool on) { PlayerUiService::instance().setEnableVolumeFade(on); }
void PlayerPageController::setFadeDuration(double ms) {
    const int rounded = static_cast<int>(std::lround(ms));
    if (rounded != fadeDurationMs()) PlayerUiService::instance().setVolumeFadeDurationMs(rounded);
}

// ---- local files page

LocalFilesPageController::LocalFilesPageController(QObject* parent) : QObject(parent) {
    connect(&LocalLibraryManager::instance(), &LocalLibraryManager::changed, this, &LocalFilesPageController::changed);
}

int LocalFilesPageController::trackCount() const { return LocalLibraryManager::instance().count(); }

void LocalFilesPageController::reportPickerFailure(bool en) {
    if (!FilePicker::lastFailure().isEmpty())
        Q_EMIT message(en ? QStringLiteral("Could not open the file picker") : QStringLiteral("Не удалось открыть окно выбора файлов"),
                       false);
}

void LocalFilesPageController::reportSaveFailure(bool en) {
    Q_EMIT message(en ? QStringLiteral("Could not save the library: no tracks were added")
                      : QStringLiteral("Не удалось сохранить библиотеку: треки не добавлены"),
                   false);
}

QCoro::Task<> LocalFilesPageController::addFolder() {
    QPointer<LocalFilesPageController> self(this);
    const bool en = english();  // the messages keep the language of the moment the user asked
    const QStringList chosen =
        co_await FilePicker::instance().pickFolder(en ? QStringLiteral("Select Music Folder") : QStringLiteral("Выберите папку с музыкой"));
    if (!self) co_return;
    if (chosen.isEmpty() || chosen.first().isEmpty()) {
        reportPickerFailure(en);
        co_return;
    }
    m_busy = true;
    Q_EMIT changed();
    const LocalImportSummary summary = co_await LocalLibraryManager::instance().addFolder(chosen.first());
    if (!self) co_return;
    m_busy = false;
    Q_EMIT changed();
    if (summary.saveFailed) co_return reportSaveFailure(en);
    Q_EMIT message(en ? QStringLiteral("Added %1 tracks from folder").arg(summary.added)
                      : QStringLiteral("Добавлено %1 треков из папки").arg(summary.added),
                   true);
}

QCoro::Task<> LocalFilesPageController::addFiles() {
    QPointer<LocalFilesPageController> self(this);
    const bool en = english();
    QStringList patterns;
    for (const QString& extension : localPickerExtensions()) patterns << QStringLiteral("*.") + extension;
    const QList<FilePicker::Filter> filters{{en ? QStringLiteral("Audio files") : QStringLiteral("Аудиофайлы"), patterns}};
    QStringList chosen = co_await FilePicker::instance().pickFiles(
        en ? QStringLiteral("Select Audio Files") : QStringLiteral("Выберите аудиофайлы"), filters, true);
    chosen.removeAll(QString());
    if (!self) co_return;
    if (chosen.isEmpty()) {
        reportPickerFailure(en);
        co_return;
    }
    m_busy = true;
    Q_EMIT changed();
    const LocalImportSummary summary = co_await LocalLibraryManager::instance().addFiles(chosen);
    if (!self) co_return;
    m_busy = false;
    Q_EMIT changed();
    if (summary.saveFailed) co_return reportSaveFailure(en);
    Q_EMIT message(en ? QStringLiteral("Added %1 audio files").arg(summary.added)
                      : QStringLiteral("Добавлено %1 аудиофайлов").arg(summary.added),
                   true);
}

// ---- performance page

PerformancePageController::PerformancePageController(QObject* parent) : QObject(parent) {
    connect(&BackgroundService::instance(), &BackgroundService::changed, this, &PerformancePageController::changed);
}

bool PerformancePageController::pauseOnBlur() const { return BackgroundService::instance().pauseAnimationsOnBlur(); }
void PerformancePageController::setPauseOnBlur(bool pause) { BackgroundService::instance().writePauseAnimationsOnBlur(pause); }

}  // namespace sorvane
