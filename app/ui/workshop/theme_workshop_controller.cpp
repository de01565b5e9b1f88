/*
 * Presents theme cards from one of two sources: the workshop catalogue or the local library.
 * rebuild() recreates m_cards whenever the workshop service, the theme manager or a view choice
 * changes, and cardValue() turns a card into the map QML reads. Actions take a card index, check
 * it, and start a detached coroutine on a copy of the card, since a rebuild during a wait replaces
 * the list. Outcomes come back as message() signals, sent only while this object still exists.
 * Searches typed for the catalogue go through a debounce timer, whereas the library is filtered at
 * once.
 */
#include "theme_workshop_controller.h"

#include "core/account/sorvane_account_service.h"
#include "core/custom_themes/custom_theme_manager.h"
#include "core/file_picker/file_picker.h"
#include "core/platform/detached_task.h"
#include "core/player/audio_player_service.h"
#include "core/workshop/workshop_service.h"
#include "core/server_api/sorvane_api_config.h"
#include "ui/shell/navigation_service.h"
#include "ui/theme/shell_language.h"

#include <QColor>
#include <QDateTime>
#include <QDebug>
#include <QPointer>
#include <QUrl>

#include <stdexcept>

namespace sorvane {

namespace {

WorkshopService& workshop() { return WorkshopService::instance(); }
CustomThemeManager& manager() { return CustomThemeManager::instance(); }

void fire(QCoro::Task<> task, const char* what) {
    startLogged(std::move(task), QStringLiteral("[ThemeWorkshopDialog] "), what);
}

QString pictureAddress(const QString& path) {
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty()) return {};
    if (trimmed.startsWith(QLatin1String("http"))) return SorvaneApiConfig::resolveUrl(trimmed);
    if (trimmed.startsWith(QLatin1String("file:"))) return trimmed;
    return QUrl::fromLocalFile(trimmed).toString();
}

// The local file of a GIF backdrop (a path or a "file:" address), or empty.
QString gifFilePath(const QString& path) {
    const QString trimmed = path.trimmed();
    // Only the extension test ignores case, so "/tmp/A.GIF" qualifies and keeps its spelling. A
    // GIF on the web has no local file and gives an empty result.
    if (!trimmed.toLower().endsWith(QLatin1String(".gif")) || trimmed.startsWith(QLatin1String("http"))) return {};
    return trimmed.startsWith(QLatin1String("file:")) ? QUrl(trimmed).toLocalFile() : trimmed;
}

}  // namespace

ThemeWorkshopController::ThemeWorkshopController(QObject* parent) : QObject(parent) {
    // Single-shot, so one pause in typing causes one fetch; each setQuery() restarts the wait.
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(kDebounceMs);
    connect(&m_debounce, &QTimer::timeout, this, [this] {
        // Reads m_query when the timer fires, not when it was started, so the latest text is sent.
        if (m_open) fire(workshop().fetchThemes(m_query), "fetchThemes");
    });
    // Catalogue cards combine both sources: listings come from the service, their installed state
    // from the manager. A change in either needs a full rebuild.
    connect(&workshop(), &WorkshopService::changed, this, &ThemeWorkshopController::rebuild);
    connect(&manager(), &CustomThemeManager::changed, this, &ThemeWorkshopController::rebuild);
    // Signing in or out does not recreate the cards here; it only makes bindings such as signedIn
    // read again.
    connect(&SorvaneAccountService::instance(), &SorvaneAccountService::changed, this, &ThemeWorkshopController::changed);
    rebuild();
}

QStringList ThemeWorkshopController::fixedTags() {
    return {QStringLiteral("minimal"), QStringLiteral("oled"), QStringLiteral("lofi"), QStringLiteral("anime"),
            QStringLiteral("synthwave"), QStringLiteral("cyberpunk"), QStringLiteral("rain"), QStringLiteral("stars")};
}

bool ThemeWorkshopController::isLoading() const { return workshop().isLoading(); }
QString ThemeWorkshopController::error() const { return workshop().error().value_or(QString()); }
QString ThemeWorkshopController::sort() const { return workshop().sort(); }
QString ThemeWorkshopController::tag() const { return workshop().tag().value_or(QString()); }
int ThemeWorkshopController::libraryCount() const { return int(manager().allThemes().size()); }

// Needs both a user and a token; one without the other counts as signed out.
bool ThemeWorkshopController::signedIn() const {
    const auto& account = SorvaneAccountService::instance();
    return account.currentUser().has_value() && account.token().has_value();
}

void ThemeWorkshopController::open() {
    m_open = true;
    // Takes over the query the service holds, so the search field and the listings agree when the
    // dialog opens.
    m_query = workshop().query().value_or(QString());
    // Shows what the service already has before the fetch below brings news.
    rebuild();
    fire(workshop().fetchThemes(), "fetchThemes");
}

void ThemeWorkshopController::close() {
    m_open = false;
    // Stops a search still waiting in the timer, so it is not sent after the dialog closes.
    m_debounce.stop();
}

void ThemeWorkshopController::setQuery(const QString& text) {
    m_query = text;
    m_debounce.stop();
    // In library mode no request is needed: the rebuild below filters local themes at once.
    // Stopping the timer first also drops a catalogue search left from before.
    if (!m_showLibrary) m_debounce.start();
    rebuild();
}

void ThemeWorkshopController::submitQuery(const QString& text) {
    m_query = text;
    // The text is sent immediately, so the pending timer must go or the same search would be sent
    // twice.
    m_debounce.stop();
    if (!m_showLibrary) fire(workshop().fetchThemes(text), "fetchThemes");
    rebuild();
}

void ThemeWorkshopController::switchLibrary(bool showLibrary) {
    // A search waiting for the catalogue must not go out after the switch to the library.
    m_debounce.stop();
    m_showLibrary = showLibrary;
    rebuild();
    // The query may have been edited while the library was shown, without any request being sent,
    // so returning to the catalogue fetches with the current text.
    if (!showLibrary) fire(workshop().fetchThemes(m_query), "fetchThemes");
}

void ThemeWorkshopController::chooseSort(const QString& key) {
    // Leaves the debounce timer alone, so a query typed just before is still sent when its pause
    // ends.
    fire(workshop().fetchThemes(std::nullopt, key), "fetchThemes");
}
void ThemeWorkshopController::chooseTag(const QString& tag) {
    fire(workshop().fetchThemes(std::nullopt, std::nullopt, tag), "fetchThemes");
}
void ThemeWorkshopController::retry() { fire(workshop().fetchThemes(), "fetchThemes"); }

// Recreates every card from the current source. Indices and references into m_cards are valid only
// until the next call, which any signal from the service or the manager can cause.
void ThemeWorkshopController::rebuild() {
    m_cards.clear();
    if (!m_showLibrary) {
        for (const WorkshopTheme& listing : workshop().themes()) {
            Card card;
            card.listing = listing;
            // One listing whose theme JSON holds a mistyped value, or whose id is no plain name, is shown
            // as an unusable card; it must not take the grid with it.
            try {
                card.theme = listing.toCustomThemeModel();
            } catch (const std::exception& e) {
                qDebug().noquote() << QStringLiteral("[ThemeWorkshopDialog] listing %1 unreadable: %2")
                                          .arg(listing.id, QString::fromUtf8(e.what()));
                card.theme = listing.toPlainCustomThemeModel();
                // The card remains visible with whatever the plain conversion gives, but apply()
                // and edit() refuse it.
                card.usable = false;
            }
            // Checked separately from the exception, because a listing can convert without error
            // and still carry an unsafe id.
            if (!listing.hasSafeId()) card.usable = false;
            // Looks for a theme of the user with the same id; a match marks the listing as
            // installed.
            for (const CustomThemeModel& own : manager().userThemes())
                if (own.id == card.theme.id) {
                    card.installed = own;
                    break;
                }
            // The user's installed version wins over the catalogue's, so the card shows, exports
            // and applies the local one. An unusable listing keeps its own data.
            if (card.installed && card.usable) card.theme = *card.installed;
            m_cards << card;
        }
    } else {
        // Case and outer spaces do not count: " Neon " finds "neon rain". An empty needle is
        // contained in every name, so a blank query lists the whole library.
        const QString needle = m_query.trimmed().toLower();
        for (const CustomThemeModel& theme : manager().allThemes())
            if (theme.name.toLower().contains(needle)) {
                // Library cards carry neither a listing nor an installed copy; code further down
                // tells the two kinds of card apart by the missing listing.
                Card card;
                card.theme = theme;
                m_cards << card;
            }
    }
    Q_EMIT changed();
}

QVariantList ThemeWorkshopController::cards() const {
    QVariantList out;
    // Each value carries its own index, which QML hands back to the action methods.
    for (int i = 0; i < m_cards.size(); ++i) out << cardValue(i);
    return out;
}

QVariantMap ThemeWorkshopController::card(int index) const { return cardValue(index); }

QString ThemeWorkshopController::themeJson(int index) const {
    if (index < 0 || index >= m_cards.size()) return {};
    // For an installed listing this is the local version, as rebuild() has put it into card.theme.
    return QString::fromUtf8(m_cards[index].theme.encodeJson());
}

// Builds the QML view of one card. The active, applying and like-pending states are looked up at
// call time rather than stored. A bad index gives an empty map, in which every flag reads as
// false; requestDelete() and confirmDelete() use that as their bounds check.
QVariantMap ThemeWorkshopController::cardValue(int index) const {
    if (index < 0 || index >= m_cards.size()) return {};
    const Card& c = m_cards[index];
    const CustomThemeModel& theme = c.theme;
    const auto& active = manager().activeTheme();
    bool builtIn = false;
    // Matched by id, so a catalogue listing that shares a preset's id also counts as built in.
    for (const CustomThemeModel& preset : manager().builtInPresets()) builtIn = builtIn || preset.id == theme.id;
    const bool isActive = active && active->id == theme.id;
    const bool isApplying = m_applyingId && *m_applyingId == theme.id;
    // True only for catalogue cards with a local copy; a library card reports false although it is
    // stored locally.
    const bool installed = c.installed.has_value();
    // canApply is false on every card while one theme is being applied, not just on that card.
    // canDelete has two cases: a listing needs to be the user's own with a safe id, a library
    // theme must not be built in. copyWording is true for presets and for listings not yet
    // installed, the two cases in which edit() hands over a new id.
    QVariantMap v{
        {QStringLiteral("index"), index},
        {QStringLiteral("themeId"), theme.id},
        {QStringLiteral("name"), theme.name},
        {QStringLiteral("primary"), QColor::fromRgba(theme.primaryColor)},
        {QStringLiteral("secondary"), QColor::fromRgba(theme.secondaryColor)},
        {QStringLiteral("background"), QColor::fromRgba(theme.backgroundColor)},
        {QStringLiteral("particleEffect"), theme.particleEffect},
        {QStringLiteral("backgroundPicture"), pictureAddress(theme.backgroundPath.value_or(QString()))},
        {QStringLiteral("backgroundIsGif"), theme.backgroundPath.value_or(QString()).trimmed().toLower().endsWith(QLatin1String(".gif"))},
        // The animated picture player reads files, not addresses.
        {QStringLiteral("backgroundGifPath"), gifFilePath(theme.backgroundPath.value_or(QString()))},
        {QStringLiteral("hasListing"), c.listing.has_value()},
        {QStringLiteral("isActive"), isActive},
        {QStringLiteral("isApplying"), isApplying},
        {QStringLiteral("isInstalled"), installed},
        {QStringLiteral("isBuiltIn"), builtIn},
        {QStringLiteral("usable"), c.usable},
        {QStringLiteral("canApply"), c.usable && !isActive && !m_applyingId},
        {QStringLiteral("copyWording"), builtIn || (c.listing && !installed)},
        {QStringLiteral("canDelete"), (c.listing && c.listing->isOwner && c.listing->hasSafeId()) || (!c.listing && !builtIn)},
        {QStringLiteral("previewUrl"), QString()},
    };
    // Adds the catalogue-only fields and overwrites the empty previewUrl set above; library cards
    // lack keys such as listingId, so hasListing should be tested first.
    if (c.listing) {
        const WorkshopTheme& l = *c.listing;
        v.insert(QStringLiteral("listingId"), l.id);
        v.insert(QStringLiteral("description"), l.description);
        v.insert(QStringLiteral("authorName"), l.author.displayName);
        v.insert(QStringLiteral("authorAvatar"), l.author.avatarUrl());
        v.insert(QStringLiteral("authorUsername"), l.author.username);
        v.insert(QStringLiteral("previewUrl"), l.previewUrl().trimmed());
        v.insert(QStringLiteral("liked"), l.isLikedByMe);
        v.insert(QStringLiteral("likesCount"), l.likesCount);
        v.insert(QStringLiteral("downloadsCount"), l.downloadsCount);
        v.insert(QStringLiteral("likePending"), workshop().isLikePending(l.id));
    } else {
        // Library themes have no description of their own, so one is made from the particle
        // effect: "rain" gives "Эффект: rain", and "none" gives a general text.
        v.insert(QStringLiteral("description"),
                 theme.particleEffect == u"none" ? QStringLiteral("Цвета и оформление плеера")
                                                 : QStringLiteral("Эффект: ") + theme.particleEffect);
    }
    return v;
}

// Returns the playing track, or a fixed 198-second sample when there is no player or nothing is
// loaded.
QVariant ThemeWorkshopController::sampleTrack() const {
    if (AudioPlayerService* player = AudioPlayerService::instance(); player && player->currentTrack())
        return QVariant::fromValue(*player->currentTrack());
    return QVariant::fromValue(Track(QStringLiteral("preview:sorvane"), QStringLiteral("preview"), TrackSource::sorvane,
                                     QStringLiteral("Пойдем со мною"), QStringLiteral("Sorvane"), 198000));
}

// An unusable card is refused either way. With gated set, canApply must hold too, which rules out
// the active theme and a second apply during a running one; without it those cases pass.
void ThemeWorkshopController::apply(int index, bool gated) {
    if (index < 0 || index >= m_cards.size()) return;
    const QVariantMap v = cardValue(index);
    if (!m_cards[index].usable) return;
    if (gated && !v.value(QStringLiteral("canApply")).toBool()) return;
    fire(applyCard(index), "apply");
}

QCoro::Task<> ThemeWorkshopController::applyCard(int index) {
    if (index < 0 || index >= m_cards.size()) co_return;
    QPointer<ThemeWorkshopController> self(this);
    // A copy is required: the rebuild() below clears m_cards, and more rebuilds can follow during
    // the waits.
    const Card card = m_cards[index];
    const QString id = card.theme.id;
    // Set before the rebuild so that the new card values already show this theme as applying and
    // the others as not applicable.
    m_applyingId = id;
    rebuild();
    QString text;
    // The outcome is collected in text and failure and reported once at the end, after the check
    // that this object still exists.
    bool failure = false;
    try {
        // A library theme or an installed listing is already local and only needs applying. Any
        // other listing is downloaded and installed by the service.
        if (!card.listing || card.installed) {
            co_await manager().applyTheme(card.installed.value_or(card.theme));
            text = QStringLiteral("Применена тема «") + card.theme.name + QStringLiteral("»");
        } else {
            const auto installed = co_await workshop().downloadAndInstallTheme(*card.listing);
            if (installed) {
                text = QStringLiteral("Применена тема «") + card.theme.name + QStringLiteral("»");
            } else {
                failure = true;
                // The service's own error text comes first; the fixed text is used only when there
                // is none.
                text = workshop().error().value_or(QStringLiteral("Не удалось установить тему"));
            }
        }
    } catch (const std::exception&) {
        failure = true;
        text = QStringLiteral("Не удалось применить тему.");
    }
    if (!self) co_return;
    if (m_open) {
        // Cleared before the rebuild, so canApply can be true again by the time the message is
        // shown.
        m_applyingId.reset();
        rebuild();
        Q_EMIT message(text, failure);
    }
}

void ThemeWorkshopController::like(int index) {
    // Library cards have no listing and so nothing to like.
    if (index < 0 || index >= m_cards.size() || !m_cards[index].listing) return;
    if (!signedIn()) {
        // A signed-out user is sent to the sign-in screen and the like is dropped; it is not
        // repeated after signing in.
        NavigationService::instance().showAccountSignIn();
        return;
    }
    fire(workshop().toggleLike(*m_cards[index].listing), "toggleLike");
}

// First step of deletion: it only asks. The name shown is the listing's when there is one, since
// that is what would be deleted.
void ThemeWorkshopController::requestDelete(int index) {
    const QVariantMap v = cardValue(index);
    if (!v.value(QStringLiteral("canDelete")).toBool()) return;
    Q_EMIT confirmRequested(index, m_cards[index].listing ? m_cards[index].listing->name : m_cards[index].theme.name);
}

void ThemeWorkshopController::confirmDelete(int index) {
    const QVariantMap v = cardValue(index);
    // Tested again because the cards may have been rebuilt while the question was open; an index
    // now out of range fails here too.
    if (!v.value(QStringLiteral("canDelete")).toBool()) return;
    fire(deleteCard(m_cards[index]), "delete");
}

// Takes the card by value, so it lives in the coroutine frame whatever happens to m_cards. A
// listing is deleted from the catalogue and the outcome reported; a library theme is deleted
// locally without a message from here.
QCoro::Task<> ThemeWorkshopController::deleteCard(Card card) {
    QPointer<ThemeWorkshopController> self(this);
    if (card.listing) {
        const bool ok = co_await workshop().deleteTheme(card.listing->id);
        // The deletion itself is not undone by closing the dialog; only the message is left out.
        if (self && m_open)
            Q_EMIT message(ok ? QStringLiteral("Тема удалена из каталога") : QStringLiteral("Не удалось удалить тему"), !ok);
    } else {
        co_await manager().deleteTheme(card.theme.id);
    }
}

// Opens the theme creator on an existing theme or on a new id. A user's own theme, including the
// installed copy of a listing, is edited under its own id.
void ThemeWorkshopController::edit(int index) {
    if (index < 0 || index >= m_cards.size() || !m_cards[index].usable) return;
    const Card& c = m_cards[index];
    bool builtIn = false;
    for (const CustomThemeModel& preset : manager().builtInPresets()) builtIn = builtIn || preset.id == c.theme.id;
    QString themeId;
    // Presets and listings that are not installed fall to the other branch, whose id is the
    // current time in milliseconds times 1000: 5000 ms gives "custom_5000000".
    if (!builtIn && (!c.listing || c.installed)) {
        themeId = c.installed.value_or(c.theme).id;
    } else {
        // A copy the creator starts from: a fresh id, the name marked as a copy.
        themeId = QStringLiteral("custom_%1").arg(QDateTime::currentMSecsSinceEpoch() * 1000);
    }
    NavigationService::instance().showThemeCreator(themeId);
}

void ThemeWorkshopController::importTheme() {
    // The pointer is a parameter rather than a capture, so it is stored in the coroutine frame and
    // survives the picker's wait.
    fire([](QPointer<ThemeWorkshopController> self) -> QCoro::Task<> {
        QList<FilePicker::Filter> filters;
        filters.append({ShellLanguage::instance().isEn() ? QStringLiteral("Themes") : QStringLiteral("Темы"),
                        {QStringLiteral("*.sorvth"), QStringLiteral("*.zip"), QStringLiteral("*.json")}});
        const QString title = ShellLanguage::instance().isEn() ? QStringLiteral("Import theme") : QStringLiteral("Импортировать тему");
        const QStringList picked = co_await FilePicker::instance().pickFiles(title, filters, false);
        if (!self) co_return;
        // An empty choice has two causes. If the picker left a failure text it is shown; otherwise
        // the user simply chose nothing and no message appears.
        if (picked.isEmpty() || picked.first().isEmpty()) {
            // No picker could be shown: say why rather than nothing.
            if (!FilePicker::lastFailure().isEmpty()) Q_EMIT self->message(FilePicker::lastFailure(), true);
            co_return;
        }
        co_await self->importFromFile(picked.first());
    }(this), "import");
}

QCoro::Task<> ThemeWorkshopController::importFromFile(QString path) {
    QPointer<ThemeWorkshopController> self(this);
    // Three outcomes are told apart: an exception, a finished import without a theme (an
    // unreadable file), and a theme. The first two have different messages.
    std::optional<CustomThemeModel> theme;
    bool raised = false;
    try {
        theme = co_await manager().importThemeFromFile(path);
    } catch (const std::exception&) {
        raised = true;
    }
    // With the dialog closed the result is not reported and the view is not switched.
    if (!self || !m_open) co_return;
    if (raised) {
        Q_EMIT message(QStringLiteral("Не удалось импортировать тему"), true);
    } else if (!theme) {
        Q_EMIT message(QStringLiteral("Не удалось прочитать файл темы"), true);
    } else {
        // Switches to the library so that the imported theme can be seen there. The current query
        // still filters that list, so a theme whose name does not match stays hidden until the
        // query changes.
        m_showLibrary = true;
        rebuild();
        Q_EMIT message(QStringLiteral("Тема добавлена в библиотеку"), false);
    }
}

// Only checks the preconditions, sign-in before active theme, and then asks for the publish dialog
// through a signal. No upload starts here.
void ThemeWorkshopController::publish() {
    if (!signedIn()) {
        NavigationService::instance().showAccountSignIn();
        return;
    }
    if (!manager().activeTheme()) {
        Q_EMIT message(QStringLiteral("Сначала выберите тему в библиотеке"), true);
        return;
    }
    Q_EMIT publishRequested();
}

// An empty id opens the creator without naming a theme, unlike edit(), which passes one on.
void ThemeWorkshopController::create() { NavigationService::instance().showThemeCreator(QString()); }

}  // namespace sorvane
