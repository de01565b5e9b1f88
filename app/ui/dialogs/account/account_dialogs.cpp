/*
 * Backs three account dialogs: sign-in with registration, profile editing, and avatar framing. The
 * first two check the input, then await the shared account service in coroutines and report back
 * through signals; the third renders locally. An answer can arrive after a dialog was closed or
 * destroyed, so these coroutines hold a QPointer to their controller and test it before touching
 * members again. A picked GIF is uploaded directly, while another image is first announced for
 * framing, and a framed export can then be uploaded as a temporary file. The service's error text
 * is read only after a call has failed.
 */
#include "account_dialogs.h"

#include "core/account/account_validation.h"
#include "core/account/sorvane_account_service.h"
#include "core/file_picker/file_picker.h"
#include "core/localization/locale_service.h"
#include "core/platform/settings_store.h"
#include "core/player/audio_player_service.h"
#include "core/player/listening_stats_service.h"
#include "core/server_api/sorvane_api_config.h"
#include "core/storage/favorite_artists_manager.h"
#include "core/storage/favorites_manager.h"

#include <QDateTime>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPointer>
#include <QTimer>
#include <QCoroTimer>

#include <exception>

namespace sorvane {

namespace {

SorvaneAccountService& accountService() { return SorvaneAccountService::instance(); }

// One process-wide slot, written by setExportFolderForTesting and read by runExport. While it is
// empty, exports go to the system temp directory.
QString& exportFolderOverride() {
    static QString folder;
    return folder;
}

// Lets the event loop draw a frame (the spinner) before blocking work.
QCoro::Task<> pause(int ms) {
    // The timer is a local of the coroutine, so it lives in the coroutine frame and survives the
    // suspension until it fires.
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}

}  // namespace

// ---- sign-in dialog

SorvaneAuthController::SorvaneAuthController(QObject* parent) : QObject(parent) {
    // Signal-to-signal connection: a change in the service is re-emitted as this controller's own,
    // which lets listeners reread loading() without knowing the service.
    connect(&accountService(), &SorvaneAccountService::changed, this, &SorvaneAuthController::changed);
}

bool SorvaneAuthController::loading() const { return accountService().isLoading(); }

void SorvaneAuthController::setShown(bool shown) {
    if (shown == m_shown) return;
    m_shown = shown;
    Q_EMIT changed();
}

QString SorvaneAuthController::directHost() const { return SorvaneApiConfig::directHost(); }

void SorvaneAuthController::selectTab(bool registration) {
    // An error belongs to the form it was raised on, so switching tabs drops it.
    m_isRegister = registration;
    m_error.clear();
    Q_EMIT changed();
}

void SorvaneAuthController::togglePasswordHidden() {
    m_passwordHidden = !m_passwordHidden;
    Q_EMIT changed();
}

void SorvaneAuthController::submitLogin(const QString& login, const QString& password) {
    // Two guards: m_running covers a call this controller is still waiting for, and isLoading
    // covers work the shared service is doing for anyone else.
    if (m_running || accountService().isLoading()) return;
    m_error = account::loginProblem(login, password);
    if (!m_error.isEmpty()) {
        Q_EMIT changed();
        return;
    }
    // The check above has just assigned an empty text to m_error, so this signal also removes a
    // message left by the previous attempt.
    Q_EMIT changed();
    // Only the name is trimmed. The password goes out exactly as typed, because spaces can be part
    // of it.
    const QString name = login.trimmed();
    finish(accountService().login(name, password), name);
}

void SorvaneAuthController::submitRegistration(const QString& username, const QString& email,
                                               const QString& displayName, const QString& password) {
    if (m_running || accountService().isLoading()) return;
    m_error = account::registrationProblem(username, password);
    if (!m_error.isEmpty()) {
        Q_EMIT changed();
        return;
    }
    Q_EMIT changed();
    const QString name = username.trimmed();
    const QString mail = email.trimmed();
    const QString shownName = displayName.trimmed();
    // Blank optional fields are sent as nullopt, not as empty strings. An e-mail of two spaces,
    // for example, trims to nothing and becomes nullopt.
    finish(accountService().registerAccount(name, password, mail.isEmpty() ? std::nullopt : std::optional(mail),
                                     shownName.isEmpty() ? std::nullopt : std::optional(shownName)),
           name);
}

// Shared tail of login and registration. The task and the login are taken by value so that both
// stay alive in the coroutine frame after the submitting function has returned.
QCoro::Task<> SorvaneAuthController::finish(QCoro::Task<bool> call, QString login) {
    QPointer<SorvaneAuthController> self(this);
    m_running = true;
    const bool ok = co_await std::move(call);
    // This test must come before any member access, since the controller may have been destroyed
    // during the wait.
    if (!self) co_return;
    // Cleared before the visibility test, so a dialog hidden during the call can submit again when
    // it is reopened. While hidden, it emits neither success nor error.
    m_running = false;
    if (!m_shown) co_return;
    if (ok) {
        Q_EMIT succeeded();
        co_return;
    }
    m_error = accountService().errorText();
    Q_EMIT changed();
    // A ban is an extra signal on top of the ordinary error: m_error is already set and announced.
    // The login travels along so that banHelp can quote it.
    if (account::isDeviceBanError(m_error)) Q_EMIT banned(m_error, login);
}

QString SorvaneAuthController::banReason(const QString& error) {
    return error.isEmpty() ? QStringLiteral("Нарушение правил сообщества и условий обслуживания") : error;
}

QString SorvaneAuthController::banHelp(const QString& login) {
    QString text = QStringLiteral(
        "Если вы считаете, что произошла ошибка, пожалуйста, напишите в службу поддержки, прикрепите скриншот "
        "этого окна и укажите имя вашей учетной записи");
    // With the login "anna" the sentence ends in " (@anna)."; without one, the bracket is left out
    // and only the full stop is added.
    if (!login.isEmpty()) text += QStringLiteral(" (@") + login + QLatin1Char(')');
    return text + QLatin1Char('.');
}

QUrl SorvaneAuthController::supportUrl() {
    // The same support channel the first-run setup names; a deployment setting with the real default.
    const QString stored =
        SettingsStore::instance().getString(QStringLiteral("sorvane_support_bot_url")).value_or(QString()).trimmed();
    const QUrl url(stored);
    // The stored setting counts only if it is a non-empty, valid https address. A plain http
    // value, for instance, falls through to the built-in default.
    if (!stored.isEmpty() && url.isValid() && url.scheme() == QLatin1String("https")) return url;
    return QUrl(QStringLiteral("https://t.me/sorvane_support_bot"));
}

bool SorvaneAuthController::openSupport() { return QDesktopServices::openUrl(supportUrl()); }

// ---- profile editor

SorvaneEditProfileController::SorvaneEditProfileController(QObject* parent)
    : QObject(parent),
      m_favoriteArtist(ListeningStatsService::instance().favoriteArtist()),
      m_favoriteTrack(ListeningStatsService::instance().favoriteTrack()) {
    // These connections do not refresh the two favourites, which were read once in the initialiser
    // list. The artist and track lists share entriesChanged, so a listener cannot tell which of
    // them changed.
    connect(&accountService(), &SorvaneAccountService::changed, this, &SorvaneEditProfileController::userChanged);
    connect(&FavoriteArtistsManager::instance(), &FavoriteArtistsManager::changed, this,
            &SorvaneEditProfileController::entriesChanged);
    connect(&FavoritesManager::instance(), &FavoritesManager::changed, this,
            &SorvaneEditProfileController::entriesChanged);
}

QString SorvaneEditProfileController::displayName() const {
    // The user is looked up afresh on every call and may be absent, in which case this getter and
    // its neighbours return an empty string.
    const auto& user = accountService().currentUser();
    return user ? user->displayName : QString();
}

QString SorvaneEditProfileController::username() const {
    const auto& user = accountService().currentUser();
    return user ? user->username : QString();
}

QString SorvaneEditProfileController::bio() const {
    const auto& user = accountService().currentUser();
    return user ? user->bio : QString();
}

QString SorvaneEditProfileController::avatarAddress() const {
    const auto& user = accountService().currentUser();
    if (!user) return {};
    const QString address = user->avatarUrl();
    // The prefix test accepts both http and https. Anything else is treated as a local path and
    // turned into a file URL, provided the file still exists; otherwise the result is empty.
    if (address.startsWith(QLatin1String("http"))) return address;
    return !address.isEmpty() && QFileInfo::exists(address) ? QUrl::fromLocalFile(address).toString() : QString();
}

void SorvaneEditProfileController::setShown(bool shown) {
    if (shown == m_shown) return;
    m_shown = shown;
    Q_EMIT changed();
}

QVariantList SorvaneEditProfileController::artistEntries() const {
    QVariantList entries;
    for (const SoundCloudUser& artist : FavoriteArtistsManager::instance().artists())
        entries.append(QVariantMap{{QStringLiteral("label"), artist.username}, {QStringLiteral("text"), artist.username}});
    return entries;
}

QVariantList SorvaneEditProfileController::trackEntries() const {
    QVariantList entries;
    const bool en = LocaleService::instance().isEn();
    // Both the player and its current track can be missing; then the list simply starts with the
    // liked tracks.
    if (AudioPlayerService* player = AudioPlayerService::instance(); player && player->currentTrack()) {
        const Track& track = *player->currentTrack();
        const QString text = track.artist + QStringLiteral(" - ") + track.title;
        // The label carries the "Now playing" prefix for display, while text holds the bare
        // "artist - title" value. A track that is both playing and liked appears twice.
        entries.append(QVariantMap{
            {QStringLiteral("label"), (en ? QStringLiteral("Now playing: ") : QStringLiteral("Сейчас играет: ")) + text},
            {QStringLiteral("text"), text}});
    }
    const QList<Track> liked = FavoritesManager::instance().favorites();
    // The limit applies to liked tracks alone, so the list can hold kLikedTrackEntries + 1 rows
    // when something is playing.
    for (qsizetype i = 0; i < liked.size() && i < kLikedTrackEntries; ++i) {
        const QString text = liked[i].artist + QStringLiteral(" - ") + liked[i].title;
        entries.append(QVariantMap{{QStringLiteral("label"), text}, {QStringLiteral("text"), text}});
    }
    return entries;
}

void SorvaneEditProfileController::save(const QString& displayName, const QString& username, const QString& bio,
                                        const QString& favoriteArtist, const QString& favoriteTrack) {
    if (m_saving) return;
    runSave(displayName, username, bio, favoriteArtist, favoriteTrack);
}

// The parameters are values on purpose: save() receives references, which could dangle once this
// coroutine suspends.
QCoro::Task<> SorvaneEditProfileController::runSave(QString displayName, QString username, QString bio,
                                                    QString artist, QString track) {
    const QString name = username.trimmed();
    const QString problem = account::profileProblem(name);
    // A rejected username ends the save before m_saving is set, so nothing is sent or stored and
    // the user can correct it and retry at once.
    if (!problem.isEmpty()) {
        m_error = problem;
        Q_EMIT changed();
        co_return;
    }
    QPointer<SorvaneEditProfileController> self(this);
    m_saving = true;
    m_error.clear();
    Q_EMIT changed();
    const bool ok = co_await accountService().updateProfile(displayName.trimmed(), name, bio.trimmed());
    // The favourites are this computer's own: kept whatever the server said.
    co_await ListeningStatsService::instance().setFavoriteArtist(artist);
    co_await ListeningStatsService::instance().setFavoriteTrack(track);
    // Between the first wait and this test only singletons and the coroutine's own copies are
    // used, which is why the favourites are stored even if the controller has gone.
    if (!self || !m_shown) co_return;
    m_saving = false;
    if (!ok) {
        const QString error = accountService().errorText();
        m_error = error.isEmpty() ? QStringLiteral("Не удалось сохранить профиль") : error;
    }
    Q_EMIT changed();
    if (ok) Q_EMIT saved();
}

bool SorvaneEditProfileController::isUnframed(const QString& path) {
    // Decided by the file name alone, ignoring case: "cat.GIF" counts, "gif.png" does not. The
    // content is not inspected.
    return path.endsWith(QLatin1String(".gif"), Qt::CaseInsensitive);
}

void SorvaneEditProfileController::pickAvatar() {
    if (m_uploading) return;
    runPick();
}

QCoro::Task<> SorvaneEditProfileController::runPick() {
    QPointer<SorvaneEditProfileController> self(this);
    try {
        QList<FilePicker::Filter> filters;
        filters.append(FilePicker::Filter{QStringLiteral("Images"),
                                          QStringList{QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"),
                                                      QStringLiteral("*.png"), QStringLiteral("*.webp"),
                                                      QStringLiteral("*.gif")}});
        const QString title =
            LocaleService::instance().isEn() ? QStringLiteral("Choose an avatar") : QStringLiteral("Выберите аватарку");
        const QStringList chosen = co_await FilePicker::instance().pickFiles(title, filters, false);
        // The dialog may have been closed while the picker was open, and the user may have chosen
        // nothing; both end quietly without an error message.
        if (!self || !m_shown || chosen.isEmpty()) co_return;
        const QString path = chosen.first();
        if (path.isEmpty() || !QFileInfo(path).isAbsolute()) co_return;
        // An animated avatar keeps its animation: GIFs are uploaded as they are.
        if (isUnframed(path)) {
            // The flag must be false here: this is the user's own file, and true would make
            // runUpload delete it.
            co_await runUpload(path, false);
        } else {
            // No upload starts on this branch. The framed picture has to come in later through
            // uploadPicked.
            Q_EMIT framingRequested(path);
        }
    } catch (const std::exception& error) {
        qDebug().noquote() << "[SorvaneAvatarCropperDialog] pickAndAdjust error: " + QString::fromUtf8(error.what());
    }
}

// Passing temporary as true hands the file over: it is deleted after the upload attempt, whether
// or not that succeeded.
void SorvaneEditProfileController::uploadPicked(const QString& path, bool temporary) {
    if (path.isEmpty()) return;
    runUpload(path, temporary);
}

QCoro::Task<> SorvaneEditProfileController::runUpload(QString path, bool temporary) {
    QPointer<SorvaneEditProfileController> self(this);
    m_picked = QUrl::fromLocalFile(path);
    m_uploading = true;
    m_error.clear();
    Q_EMIT changed();
    const bool ok = co_await accountService().uploadAvatar(path);
    // A framed export is ours alone; once sent (or refused) it has no further use.
    if (temporary) QFile::remove(path);
    // The temporary file is removed before this test, so it does not stay on disk when the dialog
    // was closed during the upload.
    if (!self || !m_shown) co_return;
    m_uploading = false;
    if (!ok) {
        const QString error = accountService().errorText();
        m_error = error.isEmpty() ? QStringLiteral("Не удалось загрузить аватар") : error;
    }
    Q_EMIT changed();
    if (ok) Q_EMIT avatarUploaded();
}

void SorvaneEditProfileController::signOut() {
    // The pointer is a parameter, not a capture: parameters are copied into the coroutine frame,
    // whereas captures would die with the temporary lambda at the end of this statement. The
    // logout itself goes on even if the controller is destroyed.
    [](QPointer<SorvaneEditProfileController> self) -> QCoro::Task<> {
        co_await accountService().logout();
        if (self) Q_EMIT self->signedOut();
    }(this);
}

// ---- framing dialog

void SorvaneAvatarCropperController::setExportFolderForTesting(const QString& folder) {
    exportFolderOverride() = folder;
}

SorvaneAvatarCropperController::SorvaneAvatarCropperController(QObject* parent) : QObject(parent) {}

void SorvaneAvatarCropperController::load(const QString& path) {
    m_loading = true;
    m_image = QImage();
    m_url = QUrl::fromLocalFile(path);
    // First of two signals: listeners see the loading state with the old image already gone. The
    // second follows decoding, whatever its outcome.
    Q_EMIT loaded();
    QImageReader reader(path);
    // Applies the orientation stored in the file before the size is measured. A 4000x3000 photo
    // marked as rotated by 90 degrees is read as 3000x4000, and m_drawn is computed from that.
    reader.setAutoTransform(true);
    QImage first = reader.read();  // the first frame of an animated file
    if (first.isNull()) {
        qDebug().noquote() << "[SorvaneAvatarCropperDialog] _loadImage error: " + reader.errorString();
    } else {
        m_image = std::move(first);
        m_drawn = avatar::coverSize(m_image.size());
    }
    m_loading = false;
    Q_EMIT loaded();
    // After a failed read m_image is null and reset() returns at once, so loaded is emitted but
    // framingChanged is not.
    reset();
}

void SorvaneAvatarCropperController::setFraming(const avatar::Framing& framing) {
    m_framing = framing;
    // The slider follows a pinch.
    if (const auto zoom = avatar::zoomFollowing(m_framing, m_zoom)) m_zoom = *zoom;
    Q_EMIT framingChanged();
}

void SorvaneAvatarCropperController::reset() {
    if (m_image.isNull()) return;
    m_zoom = 1.0;
    setFraming(avatar::centred(m_drawn));
}

void SorvaneAvatarCropperController::setSliderZoom(double value) {
    // Set before setFraming, because that call passes m_zoom to zoomFollowing along with the new
    // framing.
    m_zoom = std::clamp(value, avatar::kMinZoom, avatar::kMaxZoom);
    setFraming(avatar::withSliderZoom(m_framing, value));
}

void SorvaneAvatarCropperController::panBy(double x, double y) {
    // Without an image m_drawn may still describe the previous picture, so there is nothing valid
    // to move.
    if (m_image.isNull()) return;
    setFraming(avatar::pannedBy(m_framing, m_drawn, {x, y}));
}

void SorvaneAvatarCropperController::pinchBy(double factor, double centreX, double centreY) {
    // A zero or negative factor cannot describe a scale, so such a gesture is ignored.
    if (m_image.isNull() || factor <= 0) return;
    setFraming(avatar::pinchedBy(m_framing, m_drawn, factor, {centreX, centreY}));
}

void SorvaneAvatarCropperController::exportFrame() {
    if (m_exporting) return;
    runExport();
}

QCoro::Task<> SorvaneAvatarCropperController::runExport() {
    QPointer<SorvaneAvatarCropperController> self(this);
    m_exporting = true;
    Q_EMIT exportingChanged();
    // Rendering and writing below block the calling thread, so the busy state must get its chance
    // to be drawn now. The framing is read after the wait, so a pan made during these 60 ms is
    // part of the export.
    co_await pause(60);
    if (!self) co_return;
    QString error;
    const QString folder = exportFolderOverride().isEmpty() ? QDir::tempPath() : exportFolderOverride();
    const std::optional<QString> path = avatar::writeFrame(avatar::renderFrame(m_image, m_framing), folder,
                                                           QDateTime::currentMSecsSinceEpoch(), &error);
    // Cleared before the result is announced, so a handler of exported or exportFailed may start
    // another export right away.
    m_exporting = false;
    Q_EMIT exportingChanged();
    if (path) {
        Q_EMIT exported(*path);
        co_return;
    }
    qDebug().noquote() << "[SorvaneAvatarCropperDialog] export error: " + error;
    Q_EMIT exportFailed(QStringLiteral("Ошибка сохранения ракурса: ") + error);
}

}  // namespace sorvane
