/*
 * Holds the choices for a theme preview, renders them through m_job and sends the finished bytes
 * to WorkshopService. Each setter refuses while busy() and otherwise ends in invalidate(), which
 * drops the rendered preview, so kept bytes match the choices shown. render() and publish() start
 * detached coroutines; publishNow() renders first when no preview is held. Both coroutines test a
 * QPointer after a wait before touching members, because the controller can be destroyed while
 * they are suspended.
 */
#include "theme_publish_controller.h"

#include "core/custom_themes/custom_theme_manager.h"
#include "core/platform/detached_task.h"
#include "core/player/audio_player_service.h"
#include "core/workshop/workshop_service.h"

#include <QPointer>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace sorvane {

namespace {
void fire(QCoro::Task<> task, const char* what) {
    startLogged(std::move(task), QStringLiteral("[ThemePublishDialog] "), what);
}
}  // namespace

ThemePublishController::ThemePublishController(QObject* parent) : QObject(parent) {
    // The limit must be on the job before anything renders; the text is what the job is given for
    // a preview that exceeds it.
    m_job.setSizeLimit(kMaxPreviewBytes, sizeLimitText());
    connect(&m_job, &ThemePreviewJob::changed, this, &ThemePublishController::changed);
    connect(&m_job, &ThemePreviewJob::progressChanged, this, &ThemePublishController::progressChanged);
    // Comes last so that m_themes and m_tracks are filled before a getter can read them;
    // selectedTheme() indexes m_themes unchecked.
    reset();
}

void ThemePublishController::reset() {
    CustomThemeManager& manager = CustomThemeManager::instance();
    QList<Track> tracks;
    if (AudioPlayerService* player = AudioPlayerService::instance()) {
        // The current track may also be in the queue; setChoices() keeps the first of equal ids,
        // so it stays at index 0 and becomes the default.
        if (player->currentTrack()) tracks << *player->currentTrack();
        tracks << player->queue();
    }
    // Falls back from the active theme to the first built-in preset, then to a default-constructed
    // model, so there is a theme to pass on even with no presets.
    const CustomThemeModel first = manager.activeTheme().value_or(
        manager.builtInPresets().isEmpty() ? CustomThemeModel{} : manager.builtInPresets().first());
    setChoices(first, manager.userThemes(), tracks);
}

// Replaces both lists and selects the first entry of each. It leaves both non-empty, which the
// index-based getters rely on.
void ThemePublishController::setChoices(const CustomThemeModel& theme, const QList<CustomThemeModel>& themes,
                                        const QList<Track>& tracks) {
    m_themes = {theme};
    for (const CustomThemeModel& t : themes) {
        // A user theme with an id already listed replaces that entry in place. With theme A and
        // user themes B and A', the result is A', B: the active theme keeps the first position but
        // takes the user's stored version.
        auto at = std::find_if(m_themes.begin(), m_themes.end(), [&t](const CustomThemeModel& o) { return o.id == t.id; });
        if (at != m_themes.end()) *at = t;
        else m_themes << t;
    }
    m_themeIndex = 0;
    m_tracks.clear();
    QSet<QString> seen;
    for (const Track& t : tracks)
        if (!seen.contains(t.id)) {
            seen.insert(t.id);
            m_tracks << t;
        }
    if (m_tracks.isEmpty())
        m_tracks << Track(QStringLiteral("preview-demo"), QStringLiteral("demo"), TrackSource::local,
                          QStringLiteral("Твоя следующая песня"), QStringLiteral("Исполнитель"), 180000);
    m_trackIndex = 0;
    // Must follow the m_trackIndex reset, since maxSecond() reads the selected track. The chosen
    // second survives if the new track is long enough: 150 stays 150 on a 180-second track and
    // becomes 95 on a 95-second one.
    m_previewSecond = std::clamp(m_previewSecond, 0, maxSecond());
    invalidate();
}

QStringList ThemePublishController::themeNames() const {
    QStringList out;
    for (const CustomThemeModel& t : m_themes) out << t.name;
    return out;
}
QStringList ThemePublishController::trackNames() const {
    QStringList out;
    for (const Track& t : m_tracks) out << t.title + QStringLiteral(" — ") + t.artist;
    return out;
}
// QList::value() yields a default Track for a bad index instead of asserting.
QString ThemePublishController::trackTitle() const { return m_tracks.value(m_trackIndex).title; }

QVariantList ThemePublishController::pages() const {
    QVariantList out;
    // Pages go out as plain ints, the same form togglePage() accepts.
    for (WorkshopPreviewPage p : m_pages) out << int(p);
    return out;
}

QString ThemePublishController::pageLabel(WorkshopPreviewPage page) {
    switch (page) {
    case WorkshopPreviewPage::home: return QStringLiteral("Главная");
    case WorkshopPreviewPage::search: return QStringLiteral("Поиск");
    case WorkshopPreviewPage::library: return QStringLiteral("Медиатека");
    case WorkshopPreviewPage::player: return QStringLiteral("Плеер");
    }
    // Reached only by a value outside the four enumerators; the switch has no default, so
    // compilers can warn when a page is added without a label.
    return {};
}

QString ThemePublishController::pagesSummary() const {
    QStringList labels;
    for (WorkshopPreviewPage p : m_pages) labels << pageLabel(p);
    return labels.join(QStringLiteral(" · "));
}

// Turns a duration into the last selectable second. Zero or negative durations count as 180000 ms,
// giving 180; 198000 gives 198; 500 divides down to 0 and is raised to 1; anything beyond six
// hours stops at 21600.
int ThemePublishController::maxSecondFor(qint64 durationMs) {
    if (durationMs < 1) durationMs = 180000;
    return int(std::clamp<qint64>(durationMs / 1000, 1, 21600));
}
int ThemePublishController::maxSecond() const { return maxSecondFor(m_tracks.value(m_trackIndex).duration); }

QString ThemePublishController::statusTextFor(double v, int n, bool gif) {
    if (v < 0.72 && n >= 2) {
        // Splits the 0–0.72 range evenly among n pages. With v = 0.3 and n = 3, 0.3 / 0.72 * 3 =
        // 1.25, which rounds up to page 2 of 3. The clamp turns the 0 at v = 0 into page 1.
        const int k = std::clamp(int(std::ceil(v / 0.72 * n)), 1, n);
        return QStringLiteral("Снимаю экран %1 из %2…").arg(k).arg(n);
    }
    if (v < 0.8) return gif ? QStringLiteral("Записываю GIF…") : QStringLiteral("Снимаю экран…");
    return gif ? QStringLiteral("Собираю GIF-превью…") : QStringLiteral("Собираю сетку превью…");
}

// Splits on commas, trims, and drops blanks and repeats while keeping the order: "rain, ,
// lofi,rain" gives rain and lofi. The comparison is case-sensitive, so "Rain" and "rain" both
// stay.
QStringList ThemePublishController::parseTags(const QString& text) {
    QStringList out;
    for (const QString& piece : text.split(QLatin1Char(','))) {
        const QString tag = piece.trimmed();
        if (tag.isEmpty() || out.contains(tag)) continue;
        out << tag;
        // Counts accepted tags only, so blanks and repeats do not use up the eight places.
        if (out.size() == 8) break;
    }
    return out;
}

// Clears the job before signalling, so that readers of hasPreview and previewUrl no longer find
// the old image.
void ThemePublishController::invalidate() {
    m_job.clear();
    Q_EMIT changed();
}

void ThemePublishController::selectTheme(int index) {
    if (busy() || index < 0 || index >= m_themes.size()) return;
    m_themeIndex = index;
    invalidate();
}

void ThemePublishController::togglePage(int value) {
    if (busy()) return;
    // A value outside 0–3 is pulled to the nearest end: 7 selects page 3.
    const auto page = WorkshopPreviewPage(std::clamp(value, 0, 3));
    if (m_pages.contains(page)) {
        // The last remaining page cannot be switched off, so a render request has at least one
        // page. New pages are appended, which makes the list follow selection order.
        if (m_pages.size() > 1) m_pages.removeAll(page);
    } else if (m_pages.size() < 4) {
        m_pages << page;
    }
    invalidate();
}

void ThemePublishController::selectTrack(int index) {
    if (busy() || index < 0 || index >= m_tracks.size()) return;
    m_trackIndex = index;
    // The new track may be shorter than the second chosen for the old one.
    m_previewSecond = std::clamp(m_previewSecond, 0, maxSecond());
    invalidate();
}

void ThemePublishController::setPreviewSecond(double value) {
    if (busy()) return;
    // Rounds to the nearest whole second before limiting: 12.6 becomes 13.
    m_previewSecond = std::clamp(int(std::lround(value)), 0, maxSecond());
    invalidate();
}
void ThemePublishController::setOpenLyrics(bool open) {
    if (busy()) return;
    m_openLyrics = open;
    invalidate();
}
void ThemePublishController::setGif(bool gif) {
    if (busy()) return;
    m_gif = gif;
    invalidate();
}
void ThemePublishController::setGifSeconds(double value) {
    if (busy()) return;
    m_gifSeconds = std::clamp(int(std::lround(value)), 1, 8);
    invalidate();
}

void ThemePublishController::render() {
    if (busy()) return;
    // The lambda captures nothing and takes the pointer as a parameter. Parameters are copied into
    // the coroutine frame, whereas captures would die with the temporary lambda at the first
    // suspension.
    fire([](QPointer<ThemePublishController> self) -> QCoro::Task<> {
        if (self) co_await self->renderPreview();
    }(this), "render");
}

QCoro::Task<bool> ThemePublishController::renderPreview() {
    QPointer<ThemePublishController> self(this);
    m_error.clear();
    // All choices are copied into the request before the wait, so the renderer does not depend on
    // this object's fields.
    ThemePreviewRenderer::Request request;
    request.theme = selectedTheme();
    request.track = m_tracks.value(m_trackIndex);
    request.pages = m_pages;
    request.animated = m_gif;
    request.gifSeconds = m_gifSeconds;
    request.positionSeconds = m_previewSecond;
    // Lyrics are requested only when the player page is among the screens; the stored wish itself
    // is kept for when that page returns.
    request.showLyrics = m_openLyrics && playerSelected();
    request.settleMs = m_settleMs;
    const bool ok = co_await m_job.run(std::move(request));
    // Must come before any member access, as the controller may be gone by now.
    if (!self) co_return false;
    if (!ok && m_open) m_error = QStringLiteral("Не удалось отрисовать превью: ") + m_job.error();
    Q_EMIT changed();
    co_return ok;
}

void ThemePublishController::publish(const QString& description, const QString& tags) {
    if (busy()) return;
    // The strings are passed by value, so they outlive the caller's references while the coroutine
    // is suspended.
    fire([](QPointer<ThemePublishController> self, QString d, QString t) -> QCoro::Task<> {
        if (self) co_await self->publishNow(std::move(d), std::move(t));
    }(this, description, tags), "publish");
}

QCoro::Task<bool> ThemePublishController::publishNow(QString description, QString tags) {
    QPointer<ThemePublishController> self(this);
    if (!hasPreview()) {
        const bool rendered = co_await renderPreview();
        // The order matters: self is tested before m_open is read. A failed render has already set
        // m_error, so nothing more is reported here.
        if (!self || !m_open || !rendered) co_return false;
    }
    // Keeps busy() true during the upload, which blocks the setters and a second publish().
    m_publishing = true;
    m_error.clear();
    Q_EMIT changed();
    // A copy of the QByteArray shares and holds the data, so the bytes stay alive for the whole
    // upload even if the job is cleared.
    const QByteArray preview = previewBytes();
    const bool ok = co_await WorkshopService::instance().publishTheme(description.trimmed(), parseTags(tags),
                                                                      selectedTheme(), preview);
    if (!self || !m_open) co_return ok;
    m_publishing = false;
    if (ok) {
        // m_publishing is already false here, so a published() handler sees an idle controller.
        Q_EMIT changed();
        Q_EMIT published();
        co_return true;
    }
    m_error = WorkshopService::instance().error().value_or(QString());
    // Covers a service that failed without leaving a text, so a failure does not end with an empty
    // error.
    if (m_error.isEmpty()) m_error = QStringLiteral("Не удалось опубликовать тему");
    Q_EMIT changed();
    co_return false;
}

}  // namespace sorvane
