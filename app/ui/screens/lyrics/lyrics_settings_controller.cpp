/*
 * Supplies the lyrics settings sheet with values from the shared services and passes its edits
 * back to them. The getters read a service on each call, and the services' change signals are all
 * relayed as one changed(), which makes the sheet re-read every property together. The lyrics
 * service is looked up through service() when first needed, unless setLyricsService() has already
 * decided it. A file import runs as a coroutine of its own and may finish after the controller is
 * gone.
 */
#include "lyrics_settings_controller.h"

#include "ui/theme/shell_language.h"

#include "core/appearance/font_service.h"
#include "core/appearance/player_ui_service.h"
#include "core/file_picker/file_picker.h"
#include "core/lyrics_service/lyrics_service.h"
#include "core/lyrics_view/lyrics_view_rules.h"
#include "core/service_tree/service_tree.h"

#include <QDebug>
#include <QFile>

#include <QCoroTask>

#include <cmath>

namespace sorvane {

namespace {
QList<FilePicker::Filter> lyricsFileFilters() {
    FilePicker::Filter filter;
    filter.name = QStringLiteral("Lyrics");
    filter.patterns = QStringList{QStringLiteral("*.lrc"), QStringLiteral("*.txt"), QStringLiteral("*.ttml"),
                                  QStringLiteral("*.xml")};
    return {filter};
}
bool english() { return ShellLanguage::instance().isEn(); }

// Takes QPointers because the sheet or the service may be destroyed while the picker is open. If
// only the sheet is gone, the text is still imported and just the signal is skipped.
QCoro::Task<> importInto(QPointer<LyricsSettingsController> sheet, QPointer<LyricsService> lyrics) {
    try {
        const QStringList chosen = co_await FilePicker::instance().pickFiles(QString(), lyricsFileFilters(), false);
        // The service is tested after the await, not before it, since that is when it may have
        // vanished.
        if (chosen.isEmpty() || chosen.first().isEmpty() || !lyrics) co_return;
        QFile file(chosen.first());
        // Thrown so that an unreadable file ends in the same log handler as text that cannot be
        // parsed.
        if (!file.open(QIODevice::ReadOnly)) throw LyricsFormatError(file.errorString());
        lyrics->importText(QString::fromUtf8(file.readAll()));
        if (sheet) Q_EMIT sheet->imported();
    } catch (const LyricsFormatError& e) {
        // Errors stop here because importFile() does not await the task, so no caller could catch
        // them.
        qDebug().noquote() << "[LyricsView] import error: " + e.message();
    } catch (const std::exception& e) {
        qDebug().noquote() << "[LyricsView] import error: " + QString::fromUtf8(e.what());
    }
}
}  // namespace

LyricsSettingsController::LyricsSettingsController(QObject* parent) : QObject(parent) {
    connect(&FontService::instance(), &FontService::changed, this, &LyricsSettingsController::changed);
    connect(&PlayerUiService::instance(), &PlayerUiService::changed, this, &LyricsSettingsController::changed);
    connect(&ShellLanguage::instance(), &ShellLanguage::changed, this, &LyricsSettingsController::changed);
    if (LyricsService* s = service()) {
        connect(s, &LyricsService::changed, this, &LyricsSettingsController::changed);
        connect(s, &LyricsService::lyricsChanged, this, &LyricsSettingsController::changed);
    }
}

void LyricsSettingsController::setLyricsService(LyricsService* s) {
    // Drops every connection from the old service to this object. Without it the old service would
    // keep triggering changed(), and setting the same service twice would double each signal.
    if (m_service) disconnect(m_service, nullptr, this, nullptr);
    // Makes a null choice stick: after setLyricsService(nullptr), service() answers null instead
    // of asking the tree.
    m_byHand = true;
    m_service = s;
    if (s) {
        connect(s, &LyricsService::changed, this, &LyricsSettingsController::changed);
        connect(s, &LyricsService::lyricsChanged, this, &LyricsSettingsController::changed);
    }
    Q_EMIT changed();
}

LyricsService* LyricsSettingsController::service() const {
    // The found service is cached. If it is destroyed, the QPointer reads null and the next call
    // asks the tree again.
    if (!m_service && !m_byHand)
        if (ServiceTree* tree = ServiceTree::current()) m_service = tree->get<LyricsService>();
    return m_service;
}

QString LyricsSettingsController::sourceName() const {
    LyricsService* s = service();
    QString key;
    // The service's own source wins, and the metadata of the loaded lyrics is only the fallback.
    if (s && s->source()) key = *s->source();
    else if (s && s->lyrics()) key = s->lyrics()->metadata.value(QStringLiteral("source")).toVariant().toString();
    return lyrics_view::sourceDisplayName(key, english());
}

QString LyricsSettingsController::kindText() const {
    LyricsService* s = service();
    // Guards the dereferences below, which short-circuit when there are no lyrics.
    const bool has = s && s->lyrics().has_value();
    return lyrics_view::kindText(has, has && s->lyrics()->isSynced, has && s->lyrics()->wordLevel, english());
}

int LyricsSettingsController::kind() const {
    LyricsService* s = service();
    if (!s || !s->lyrics()) return 2;
    // Word timing is tested first, so lyrics with both flags give 0. Missing lyrics share 2 with
    // untimed ones.
    return s->lyrics()->wordLevel ? 0 : (s->lyrics()->isSynced ? 1 : 2);
}

bool LyricsSettingsController::isLoading() const { return service() && service()->isLoading(); }
QString LyricsSettingsController::preferredProvider() const {
    return service() ? service()->preferredProviderText() : QString();
}
int LyricsSettingsController::timeOffsetMs() const { return service() ? int(service()->timeOffsetMs()) : 0; }
QString LyricsSettingsController::offsetText() const { return lyrics_view::offsetText(timeOffsetMs(), english()); }
double LyricsSettingsController::lyricsFontScale() const { return FontService::instance().lyricsFontScale(); }
bool LyricsSettingsController::splitDualVocals() const { return PlayerUiService::instance().splitDualVocals(); }

void LyricsSettingsController::choose(const QString& key) {
    if (LyricsService* s = service()) s->choosePreferredProvider(key);  // "auto" is no preference
    Q_EMIT changed();
}

void LyricsSettingsController::setOffset(double ms) {
    // Rounds halves away from zero: 249.5 becomes 250 and -249.5 becomes -250.
    if (LyricsService* s = service()) s->setTimeOffsetMs(std::llround(ms));
    Q_EMIT changed();
}

void LyricsSettingsController::setFontScale(double scale) {
    FontService::instance().setLyricsFontScale(scale);
    Q_EMIT changed();
}

void LyricsSettingsController::toggleDualVocals() {
    PlayerUiService::instance().toggleDualVocals();
    Q_EMIT changed();
}

void LyricsSettingsController::importFile() { importInto(this, service()); }

void LyricsSettingsController::refresh() {
    if (LyricsService* s = service()) s->retry();
}

}  // namespace sorvane
