/*
 * Joins the lyrics service's document to the player's position and publishes which lines sound.
 * Player signals and setPlayback() enter through applyReport(), which corrects the clock; between
 * reports the ticker calls frame(), which advances it. Both paths end in recompute(), where the
 * clock's position becomes the panel's milliseconds, the sounding lines are looked up and the
 * signals go out. A new document arrives through readDocument(), which clears the follow state
 * before announcing it and then takes a fresh player report.
 */
#include "lyrics_panel_controller.h"

#include "core/appearance/font_service.h"
#include "core/appearance/player_ui_service.h"
#include "core/appearance/ui_scale_service.h"
#include "core/file_picker/file_picker.h"
#include "core/lyrics/algorithms/sounding_lines.h"
#include "core/lyrics_service/lyrics_service.h"
#include "core/player/audio_player_service.h"
#include "core/service_tree/service_tree.h"

#include <QDebug>
#include <QFile>
#include <QFont>
#include <QQuickWindow>

#include <QCoroTask>

namespace sorvane {

namespace {
QList<FilePicker::Filter> lyricsFileFilters() {
    FilePicker::Filter filter;
    filter.name = QStringLiteral("Lyrics");
    filter.patterns = QStringList{QStringLiteral("*.lrc"), QStringLiteral("*.txt"), QStringLiteral("*.ttml"),
                                  QStringLiteral("*.xml")};
    return {filter};
}
// The pointers are taken by value as QPointer because the panel or the service may be destroyed
// while the picker is open; they are tested after the await, and the panel once more after the
// import, whose signals can run other code.
QCoro::Task<> importLyricsFile(QPointer<LyricsPanelController> panel, QPointer<LyricsService> lyrics) {
    try {
        const QStringList chosen = co_await FilePicker::instance().pickFiles(QString(), lyricsFileFilters(), false);
        if (chosen.isEmpty() || chosen.first().isEmpty() || !panel || !lyrics) co_return;
        QFile file(chosen.first());
        // Thrown rather than returned, so a file that cannot be opened ends in the same log line
        // as a malformed one, and imported() is not emitted.
        if (!file.open(QIODevice::ReadOnly)) throw LyricsFormatError(file.errorString());
        lyrics->importText(QString::fromUtf8(file.readAll()));
        if (panel) Q_EMIT panel->imported();
    } catch (const LyricsFormatError& e) {
        qDebug().noquote() << "[LyricsView] import error: " + e.message();
    } catch (const std::exception& e) {
        qDebug().noquote() << "[LyricsView] import error: " + QString::fromUtf8(e.what());
    }
}
}  // namespace

std::atomic<qint64>& LyricsPanelController::busyNs() {
    static std::atomic<qint64> ns{0};
    return ns;
}

std::atomic<qint64>& LyricsPanelController::paintedLines() {
    static std::atomic<qint64> count{0};
    return count;
}

LyricsPanelController::LyricsPanelController(QQuickItem* parent) : QQuickItem(parent), m_ticker([this] { frame(); }) {
    // The lyrics family ships no font data of its own: it is the interface's default family.
    static const bool substituted = [] {
        QFont::insertSubstitution(QStringLiteral("SpicyLyrics"), QString::fromLatin1(FontService::kDefaultFamily));
        return true;
    }();
    Q_UNUSED(substituted);
    // Read before setCompact(), which hands the value to the LyricsFollow it creates.
    m_reducedMotion = desktopReducedMotion();
    // Passes the equality check although m_compact is already false, because m_follow is still
    // null; this call creates it, and later code dereferences it without a check.
    setCompact(false);
    m_elapsed.start();
    connect(&PlayerUiService::instance(), &PlayerUiService::changed, this, &LyricsPanelController::styleChanged);
    connect(&FontService::instance(), &FontService::changed, this, &LyricsPanelController::styleChanged);
    connect(&UiScaleService::instance(), &UiScaleService::changed, this, &LyricsPanelController::styleChanged);
}

LyricsPanelController::~LyricsPanelController() = default;

void LyricsPanelController::setCompact(bool compact) {
    if (m_follow && compact == m_compact) return;
    m_compact = compact;
    // The mode is a constructor argument, so a change replaces the whole object: a pause caused by
    // dragging ends with the old one, and the reduced-motion setting has to be given again.
    m_follow = std::make_unique<LyricsFollow>(compact, LyricsClock::system(), [this](int index, bool animate) {
        Q_EMIT scrollRequested(index, animate);
        Q_EMIT userScrollingChanged();
    });
    m_follow->setReducedMotion(m_reducedMotion);
    Q_EMIT compactChanged();
    // The mode is also an input of the effective position, so the sounding lines may differ at an
    // unchanged clock.
    recompute();
}

QObject* LyricsPanelController::lyricsServiceObject() const { return m_lyrics.data(); }

void LyricsPanelController::setLyricsServiceObject(QObject* service) {
    // Hands the player back to the service tree: attach() then replaces m_player whenever a tree
    // exists, but looks up the lyrics service only if the cast gave null.
    m_servicesByHand = false;
    m_lyrics = qobject_cast<LyricsService*>(service);
    attach();
}

void LyricsPanelController::setServices(LyricsService* lyrics, AudioPlayerService* player) {
    m_servicesByHand = true;
    m_lyrics = lyrics;
    m_player = player;
    attach();
}

void LyricsPanelController::attach() {
    // attach() can run repeatedly; without dropping the old connections a service kept across
    // calls would trigger each slot twice.
    for (const auto& c : m_connections) disconnect(c);
    m_connections.clear();
    if (!m_servicesByHand) {
        ServiceTree* tree = ServiceTree::current();
        if (!m_lyrics && tree) m_lyrics = tree->get<LyricsService>();
        if (tree) m_player = tree->get<AudioPlayerService>();
    }
    if (m_lyrics) {
        m_connections << connect(m_lyrics, &LyricsService::changed, this, &LyricsPanelController::readDocument);
        m_connections << connect(m_lyrics, &LyricsService::lyricsChanged, this, &LyricsPanelController::readDocument);
    }
    if (m_player) {
        using Signal = void (AudioPlayerService::*)();
        for (Signal signal : {Signal(&AudioPlayerService::positionChanged), Signal(&AudioPlayerService::isPlayingChanged),
                              Signal(&AudioPlayerService::isBufferingChanged), Signal(&AudioPlayerService::playbackRateChanged)})
            m_connections << connect(m_player, signal, this, &LyricsPanelController::playerChanged);
    }
    // Bindings on the service itself (its network-failure flag) must see it arrive even when the
    // document stays empty, which alone would emit nothing.
    Q_EMIT lyricsServiceChanged();
    readDocument();
}

void LyricsPanelController::readDocument() {
    const std::optional<ParsedLyrics>* doc = m_lyrics ? &m_lyrics->lyrics() : nullptr;
    const bool has = doc && doc->has_value() && !(*doc)->isEmpty();
    // The address of the line array stands for the document, so a service signal that leaves the
    // lines alone, such as a loading change, does not reset following or make the rows rebuild.
    const void* identity = has ? static_cast<const void*>((*doc)->lines.constData()) : nullptr;
    // Loading wins over lines already held: the state changes while m_doc stays as it is.
    const int state = m_lyrics && m_lyrics->isLoading() ? Loading : (has ? Lines : Empty);
    if (identity != m_docIdentity || has != m_hasDoc) {
        m_docIdentity = identity;
        m_hasDoc = has;
        m_doc = has ? **doc : ParsedLyrics{};
        // Cleared before documentChanged, so that its listeners do not meet indexes into the
        // previous lines.
        m_follow->reset();
        m_active.clear();
        m_activeIndex = -1;
        Q_EMIT documentChanged();
    }
    if (state != m_state) {
        m_state = state;
        Q_EMIT stateChanged();
    }
    // Needed even if the player did not change, since whether the clock runs depends on the
    // document being present and synced.
    playerChanged();
}

double LyricsPanelController::playbackRate() const { return m_player ? m_player->playbackRate() : 1.0; }

void LyricsPanelController::playerChanged() {
    if (!m_player) {
        recompute();
        return;
    }
    const bool running = m_player->isPlaying() && !m_player->isBuffering() && m_hasDoc && m_doc.isSynced;
    // Milliseconds to the clock's microseconds: 1500 ms is reported as 1500000.
    applyReport(m_player->positionMs() * 1000, running, playbackRate());
}

void LyricsPanelController::setPlayback(qint64 positionUs, bool running, double speed) {
    applyReport(positionUs, running && m_hasDoc && m_doc.isSynced, speed);
}

void LyricsPanelController::applyReport(qint64 positionUs, bool running, double speed) {
    m_clock.update(positionUs, running, speed);
    // The stopwatch restarts when the clock asks for it, before the next frame reads elapsed time.
    if (m_clock.takeRestart()) m_elapsed.restart();
    // Done at once rather than on the next frame, so a seek while paused, when the ticker is
    // stopped, still moves the lines.
    recompute();
    updateTicker();
}

void LyricsPanelController::updateTicker() {
    m_ticker.setRunning(m_clock.ticking() && window() && isVisible());
}

void LyricsPanelController::frame() {
    QElapsedTimer busy;
    busy.start();
    // Both sources give microseconds: 16000000 ns on the stopwatch becomes 16000.
    m_clock.tick(m_elapsedUs ? m_elapsedUs() : m_elapsed.nsecsElapsed() / 1000);
    recompute();
    busyNs() += busy.nsecsElapsed();
    updateTicker();
}

void LyricsPanelController::recompute() {
    if (!m_follow) return;
    const qint64 offset = m_lyrics ? m_lyrics->timeOffsetMs() : 0;
    const qint64 p = lyrics_view::effectivePositionMs(m_clock.positionUs(), offset, m_compact);
    // Compared before the overwrite and in whole milliseconds: two frames that both land on 1200
    // announce one movement at most.
    const bool moved = p != m_positionMs;
    m_positionMs = p;
    if (!m_hasDoc) return;
    SoundingLines sounding = soundingLines(m_doc, p);
    if (sounding.active != m_active || sounding.followed != m_activeIndex) {
        m_active = std::move(sounding.active);
        m_activeIndex = sounding.followed;
        Q_EMIT activeChanged();
    }
    m_follow->onLayout(m_activeIndex, lineCount(), m_doc.isSynced);
    // Comes last, so rows repainting on it read the new position together with the new active
    // lines.
    if (moved) Q_EMIT positionAdvanced();
}

void LyricsPanelController::itemChange(ItemChange change, const ItemChangeData& data) {
    QQuickItem::itemChange(change, data);
    // Uses the window carried by the change, which is null when the item leaves its scene, so
    // leaving stops the ticker.
    if (change == ItemSceneChange) m_ticker.setRunning(m_clock.ticking() && data.window && isVisible());
    else if (change == ItemVisibleHasChanged) updateTicker();
}

void LyricsPanelController::componentComplete() {
    QQuickItem::componentComplete();
    // In the application the services come from the service tree.
    if (!m_servicesByHand && !m_lyrics) attach();
}

bool LyricsPanelController::splitDualVocals() const { return PlayerUiService::instance().splitDualVocals(); }

// The painted lines are no text items, which the window's text scale reaches: they take it here.
double LyricsPanelController::textScale() const {
    // The factors multiply: 1.25, 1.1 and 1.2 give 1.65.
    return UiScaleService::instance().scale() * FontService::instance().fontScale() * lyricsScale();
}

double LyricsPanelController::lyricsScale() const { return FontService::instance().lyricsFontScale(); }

QString LyricsPanelController::lyricsFontFamily() const { return FontService::instance().lyricsFontFamily(); }

QString LyricsPanelController::interfaceFontFamily() const { return FontService::instance().currentFontFamily(); }

double LyricsPanelController::rowOpacity(int index) const {
    // With no followed line (-1) distances count from the first row, so row 3 is 3 away, not 4.
    const int distance = std::abs(index - std::max(m_activeIndex, 0));
    return lyrics_view::rowOpacity(synced(), isLineActive(index), distance);
}

bool LyricsPanelController::isBacking(int index) const {
    return index >= 0 && index < lineCount() && isBackingLine(m_doc.lines[index]);
}

bool LyricsPanelController::isRightAligned(int index) const {
    return index >= 0 && index < lineCount() && splitDualVocals() && m_doc.lines[index].isSecondVoice();
}

QString LyricsPanelController::translation(int index) const {
    return index >= 0 && index < lineCount() ? m_doc.lines[index].translation.value_or(QString()) : QString();
}

void LyricsPanelController::userDragged() {
    m_follow->onUserDrag(m_activeIndex, lineCount());
    Q_EMIT userScrollingChanged();
}

void LyricsPanelController::tapLine(int index) {
    // Unsynced lines have no time to seek to, so a tap there does nothing.
    if (!synced() || index < 0 || index >= lineCount()) return;
    if (m_player) m_player->seek(m_doc.lines[index].start);
    m_follow->onTap(index, lineCount());
    Q_EMIT userScrollingChanged();
}

// Returns as soon as the coroutine first waits; the import goes on by itself and reports through
// imported().
void LyricsPanelController::importFromFile() { importLyricsFile(this, m_lyrics); }

void LyricsPanelController::searchAgain() {
    if (m_lyrics) m_lyrics->retry();
}

}  // namespace sorvane
