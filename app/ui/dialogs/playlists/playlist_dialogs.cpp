#include "playlist_dialogs.h"

#include "core/account/sorvane_account_service.h"
#include "core/localization/app_strings.h"
#include "core/platform/http_client.h"
#include "core/cloud_playlists/sorvane_playlist_service.h"
#include "core/file_picker/file_picker.h"
#include "core/library_services/universal_playlist_import_service.h"
#include "core/server_api/sorvane_api_config.h"
#include "ui/shell/navigation_service.h"
#include "ui/theme/shell_language.h"
#include "ui/widgets/track_views.h"

#include <QClipboard>
#include <QDebug>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>

#include <cmath>
#include <exception>

namespace sorvane {

namespace {

SorvanePlaylistService& playlists() { return SorvanePlaylistService::instance(); }
bool isSignedIn() { return SorvaneAccountService::instance().isAuthenticated(); }
QString pick(bool english, const char* russian, const char* englishText) {
    return english ? QString::fromUtf8(englishText) : QString::fromUtf8(russian);
}
QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// The generic playlist page of an imported playlist, its tracks already at hand.
void openImported(const UniversalImportedPlaylist& imported, const QString& sourceName) {
    ServicePlaylistRequest request;
    request.title = imported.title;
    request.subtitle = imported.author;
    request.coverUrl = imported.artworkUrl;
    request.sourceName = sourceName;
    request.source = imported.source;
    request.trackCount = static_cast<int>(imported.tracks.size());
    request.downloadJobId = imported.id;
    const TrackList tracks = imported.tracks;
    request.loadTracks = [tracks]() -> QCoro::Task<TrackList> {
        TrackList copy = tracks;  // a captured value would be moved out by co_return (GCC 12)
        co_return copy;
    };
    NavigationService::instance().openServicePlaylist(request);
}

}  // namespace

// ---- create, import, edit

CreatePlaylistController::CreatePlaylistController(QObject* parent) : QObject(parent) {
    // The kind options follow the account: after a sign-in the online kind is available at once.
    connect(&SorvaneAccountService::instance(), &SorvaneAccountService::changed, this, &CreatePlaylistController::changed);
}

void CreatePlaylistController::setShown(bool shown) {
    if (m_shown == shown) return;
    m_shown = shown;
    Q_EMIT changed();
}

void CreatePlaylistController::setPublic(bool value) {
    if (m_public == value) return;
    m_public = value;
    Q_EMIT changed();
}

bool CreatePlaylistController::signedIn() const { return isSignedIn(); }

QString CreatePlaylistController::detectedPlatform() const {
    return m_detected ? TrackSourceExtension::displayName(*m_detected, m_english) : QString();
}

QString CreatePlaylistController::pickedCoverName() const { return QFileInfo(m_pickedCover).fileName(); }

void CreatePlaylistController::configure(bool defaultOffline, const QString& editPlaylistId, int initialTab,
                                         const QString& initialTitle) {
    m_english = ShellLanguage::instance().isEn();
    m_edit = editPlaylistId.isEmpty() ? std::nullopt : playlists().playlist(editPlaylistId);
    m_tab = m_edit ? Scratch : (initialTab == Import ? Import : Scratch);
    m_saving = false;
    m_error.clear();
    m_detected.reset();
    m_pickedCover.clear();
    m_result.reset();
    if (m_edit) {
        m_startTitle = m_edit->title;
        m_startDescription = m_edit->description;
        m_startCover = m_edit->coverUrl();
        m_public = m_edit->isPublic;
        m_offline = m_edit->isOfflineOnly;
    } else {
        m_startTitle = initialTitle;
        m_startDescription.clear();
        m_startCover.clear();
        m_public = true;
        m_offline = defaultOffline || !isSignedIn();
    }
    Q_EMIT changed();
}

void CreatePlaylistController::selectTab(int tab) {
    if (m_edit) return;
    m_tab = tab == Import ? Import : Scratch;
    m_error.clear();
    Q_EMIT changed();
}

void CreatePlaylistController::chooseOffline() {
    if (m_offline) return;
    m_offline = true;
    Q_EMIT changed();
}

void CreatePlaylistController::chooseOnline() {
    if (!isSignedIn()) {
        Q_EMIT signInRequested();
        return;
    }
    if (!m_offline) return;
    m_offline = false;
    Q_EMIT changed();
}

void CreatePlaylistController::fail(const QString& text) {
    m_saving = false;
    m_error = text;
    Q_EMIT changed();
}

void CreatePlaylistController::submit(const QString& title, const QString& description, const QString& cover) {
    if (m_saving) return;
    const QString name = title.trimmed();
    if (name.isEmpty()) {
        m_error = pick(m_english, "Введите название плейлиста", "Please enter a playlist title");
        Q_EMIT changed();
        return;
    }
    runSubmit(name, description.trimmed(), cover.trimmed());
}

QCoro::Task<> CreatePlaylistController::runSubmit(QString title, QString description, QString cover) {
    QPointer<CreatePlaylistController> self(this);
    m_saving = true;
    m_error.clear();
    Q_EMIT changed();
    const std::optional<QString> coverUrl = cover.isEmpty() ? std::nullopt : std::optional<QString>(cover);
    try {
        if (m_edit) {
            const SorvanePlaylist edited = *m_edit;
            const bool ok = co_await playlists().updatePlaylist(edited.id, coverUrl, title, description,
                                                                 m_offline ? false : m_public);
            if (!self || !m_shown) co_return;
            if (!ok) {
                const QString error = playlists().errorText();
                fail(error.isEmpty() ? pick(m_english, "Не удалось обновить плейлист", "Failed to update playlist") : error);
                co_return;
            }
            m_saving = false;
            m_result = playlists().playlist(edited.id).value_or(edited);
            NavigationService::instance().reportPlaylistEdited(edited.id);
            Q_EMIT finished(QVariant::fromValue(edited));
            co_return;
        }
        if (m_offline) {
            const SorvanePlaylist made = co_await playlists().createOfflinePlaylist(title, description, coverUrl);
            if (!self || !m_shown) co_return;
            m_saving = false;
            m_result = made;
            Q_EMIT finished(QVariant::fromValue(made));
            co_return;
        }
        if (!isSignedIn()) {
            fail(pick(m_english, "Войдите в аккаунт или переключитесь на Оффлайн-плейлист",
                      "Sign in to create cloud playlists or switch to Offline Playlist"));
            co_return;
        }
        const std::optional<SorvanePlaylist> made = co_await playlists().createPlaylist(title, description, coverUrl, m_public);
        if (!self || !m_shown) co_return;
        if (!made) {
            const QString error = playlists().errorText();
            fail(error.isEmpty() ? pick(m_english, "Не удалось создать плейлист", "Failed to create playlist") : error);
            co_return;
        }
        m_saving = false;
        m_result = made;
        Q_EMIT finished(QVariant::fromValue(*made));
    } catch (const std::exception& error) {
        if (self && m_shown) fail(pick(m_english, "Ошибка: ", "Error: ") + QString::fromUtf8(error.what()));
    }
}

void CreatePlaylistController::detectLink(const QString& link) {
    const std::optional<TrackSource> detected = UniversalPlaylistImportService::detectPlatform(link);
    if (detected == m_detected) return;
    m_detected = detected;
    Q_EMIT changed();
}

QString CreatePlaylistController::pasteLink() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QString text = clipboard ? clipboard->text().trimmed() : QString();
    if (!text.isEmpty()) detectLink(text);
    return text;
}

void CreatePlaylistController::submitImport(const QString& link) {
    if (m_saving) return;
    const QString trimmed = link.trimmed();
    if (trimmed.isEmpty()) {
        m_error = pick(m_english, "Вставьте ссылку на плейлист", "Please paste a playlist link");
        Q_EMIT changed();
        return;
    }
    runImport(trimmed);
}

QCoro::Task<> CreatePlaylistController::runImport(QString link) {
    QPointer<CreatePlaylistController> self(this);
    m_saving = true;
    m_error.clear();
    Q_EMIT changed();
    try {
        const NetworkFailureWatch network;
        const std::optional<UniversalImportedPlaylist> imported =
            co_await UniversalPlaylistImportService::instance().importPlaylist(link);
        if (!self || !m_shown) co_return;
        if ((!imported || imported->tracks.isEmpty()) && network.failed()) {
            fail(AppStrings::networkFailure());
            co_return;
        }
        if (!imported || imported->tracks.isEmpty()) {
            fail(pick(m_english, "Не удалось загрузить плейлист. Убедитесь, что ссылка публичная и поддерживается.",
                      "Failed to load playlist. Check if the link is public and supported."));
            co_return;
        }
        const QString sourceName = TrackSourceExtension::displayName(imported->source, m_english);
        const QString description = imported->description.isEmpty()
                                        ? pick(m_english, "Импортировано из ", "Imported from ") + sourceName
                                        : imported->description;
        const std::optional<QString> cover =
            imported->artworkUrl.isEmpty() ? std::nullopt : std::optional<QString>(imported->artworkUrl);
        const SorvanePlaylist made =
            co_await playlists().createOfflinePlaylist(imported->title, description, cover, imported->tracks);
        if (!self) co_return;
        m_saving = false;
        m_result = made;
        const bool english = m_english;
        Q_EMIT finished(QVariant::fromValue(made));

        openImported(*imported, sourceName);
        const QString count = QString::number(imported->tracks.size());
        Q_EMIT notice(english ? QStringLiteral("Successfully imported ") + quoted(imported->title) + QStringLiteral(" (") +
                                    count + QStringLiteral(" tracks)")
                              : QStringLiteral("Успешно импортирован ") + quoted(imported->title) + QStringLiteral(" (") +
                                    count + QStringLiteral(" треков)"));
    } catch (const std::exception& error) {
        if (self && m_shown) fail(pick(m_english, "Ошибка импорта: ", "Import error: ") + QString::fromUtf8(error.what()));
    }
}

void CreatePlaylistController::pickCover() { runPick(); }

QCoro::Task<> CreatePlaylistController::runPick() {
    QPointer<CreatePlaylistController> self(this);
    QList<FilePicker::Filter> filters;
    filters.append(FilePicker::Filter{pick(m_english, "Изображения", "Images"),
                                      QStringList{QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.png"),
                                                  QStringLiteral("*.webp"), QStringLiteral("*.gif")}});
    const QString title = pick(m_english, "Выберите обложку", "Choose a cover");
    const QStringList chosen = co_await FilePicker::instance().pickFiles(title, filters, false);
    if (!self || !m_shown) co_return;
    if (chosen.isEmpty()) {
        if (!FilePicker::lastFailure().isEmpty())
            qDebug().noquote() << "[CreateSorvanePlaylistDialog] pick file error: " + FilePicker::lastFailure();
        co_return;
    }
    const QString path = chosen.first();
    if (path.isEmpty()) co_return;
    m_pickedCover = path;
    Q_EMIT changed();
    Q_EMIT coverPicked(path);
}

void CreatePlaylistController::clearPickedCover() {
    if (m_pickedCover.isEmpty()) return;
    m_pickedCover.clear();
    Q_EMIT changed();
    Q_EMIT coverPicked(QString());
}

void CreatePlaylistController::coverEdited(const QString& text) {
    if (m_pickedCover.isEmpty() || text == m_pickedCover) return;
    m_pickedCover.clear();
    Q_EMIT changed();
}

// ---- add to playlist

AddToPlaylistController::AddToPlaylistController(QObject* parent) : QObject(parent) {
    connect(&SorvaneAccountService::instance(), &SorvaneAccountService::changed, this, &AddToPlaylistController::changed);
    connect(&playlists(), &SorvanePlaylistService::changed, this, &AddToPlaylistController::changed);
}

void AddToPlaylistController::setShown(bool shown) {
    if (m_shown == shown) return;
    m_shown = shown;
    Q_EMIT changed();
}

QString AddToPlaylistController::percentOf(double fraction) {
    return QString::number(static_cast<int>(std::floor(fraction * 100.0 + 1e-9))) + QLatin1Char('%');
}

void AddToPlaylistController::start(const QVariantList& tracks, const QString& defaultTitle) {
    m_english = ShellLanguage::instance().isEn();
    m_tracks = TrackViews::toTracks(tracks);
    m_defaultTitle = defaultTitle;
    m_busy = false;
    m_workingId.clear();
    m_status.clear();
    m_progress = 0;
    Q_EMIT changed();
    playlists().fetchMyPlaylists();  // the list refreshes while it is shown
}

QString AddToPlaylistController::title() const {
    return m_tracks.size() >= 2 ? pick(m_english, "Сохранить в плейлист Sorvane", "Save to Playlist")
                                : pick(m_english, "Добавить в плейлист Sorvane", "Add to Playlist");
}

QString AddToPlaylistController::subtitle() const {
    if (m_tracks.size() >= 2)
        return QString::number(m_tracks.size()) + pick(m_english, " треков для сохранения", " tracks to save");
    if (m_tracks.size() == 1) return m_tracks.first().title;
    return pick(m_english, "Нет треков для сохранения", "No tracks to save");
}

bool AddToPlaylistController::showOfflineCard() const { return !isSignedIn() && playlists().myPlaylists().isEmpty(); }

QVariantList AddToPlaylistController::rows() const {
    QVariantList out;
    const SorvanePlaylistService& service = playlists();
    for (const SorvanePlaylist& p : service.myPlaylists()) {
        const bool added = m_tracks.size() == 1 && service.isTrackInPlaylist(p.id, m_tracks.first());
        QString cover = p.coverUrl();
        if (cover.isEmpty() && !p.previewArtworks().isEmpty()) cover = p.previewArtworks().first();
        if (!cover.isEmpty() && QFileInfo(cover).isAbsolute() && !cover.contains(QLatin1String("://")))
            cover = QUrl::fromLocalFile(cover).toString();
        const QString count = QString::number(p.trackCount);
        QString second;
        if (added) {
            second = count + pick(m_english, " треков • В плейлисте", " tracks • Added");
        } else {
            const QString kind = p.isOfflineOnly ? pick(m_english, "Оффлайн", "Offline")
                                 : p.isPublic    ? pick(m_english, "Публичный", "Public")
                                                 : pick(m_english, "Приватный", "Private");
            second = count + QLatin1Char(' ') + pick(m_english, "треков", "tracks") + QStringLiteral(" • ") + kind;
        }
        out.append(QVariantMap{{QStringLiteral("id"), p.id},
                               {QStringLiteral("title"), p.title},
                               {QStringLiteral("coverUrl"), cover},
                               {QStringLiteral("offline"), p.isOfflineOnly},
                               {QStringLiteral("added"), added},
                               {QStringLiteral("subtitle"), second},
                               {QStringLiteral("working"), m_busy && m_workingId == p.id}});
    }
    return out;
}

std::function<void(const QString&, double)> AddToPlaylistController::progressInto(AddToPlaylistController* controller) {
    QPointer<AddToPlaylistController> self(controller);
    return [self](const QString& status, double fraction) {
        if (!self || !self->m_shown) return;
        self->m_status = status;
        self->m_progress = fraction;
        Q_EMIT self->changed();
    };
}

QString AddToPlaylistController::playlistTitle(const QString& id) const {
    const std::optional<SorvanePlaylist> p = playlists().playlist(id);
    return p ? p->title : QString();
}

void AddToPlaylistController::tapRow(const QString& playlistId) {
    if (m_busy || m_tracks.isEmpty()) return;
    if (m_tracks.size() == 1 && playlists().isTrackInPlaylist(playlistId, m_tracks.first())) runRemove(playlistId);
    else runAdd(playlistId);
}

void AddToPlaylistController::addToCreated(const QVariant& value) {
    if (!m_shown || !value.canConvert<SorvanePlaylist>()) return;
    const SorvanePlaylist made = value.value<SorvanePlaylist>();
    if (m_busy || m_tracks.isEmpty() || made.id.isEmpty()) return;
    runAdd(made.id);
}

QCoro::Task<> AddToPlaylistController::runAdd(QString playlistId) {
    QPointer<AddToPlaylistController> self(this);
    const TrackList tracks = m_tracks;
    const QString listTitle = playlistTitle(playlistId);
    m_busy = true;
    m_workingId = playlistId;
    m_status = pick(m_english, "Подготовка треков...", "Preparing tracks...");
    m_progress = 0.05;
    Q_EMIT changed();
    // Local files reach a cloud playlist through the audio storage; the service refuses them otherwise.
    SorvanePlaylistService::ProgressCallback onProgress = progressInto(this);
    const bool ok = co_await playlists().uploadAndAddTracksToPlaylist(playlistId, tracks, onProgress);
    if (!self || !m_shown) co_return;
    m_busy = false;
    m_workingId.clear();
    Q_EMIT changed();
    QString message;
    if (!ok) {
        const QString error = playlists().errorText();
        message = error.isEmpty()
                      ? pick(m_english, "Не удалось сохранить треки в плейлист", "Failed to save tracks to playlist")
                      : error;
    } else if (tracks.size() == 1) {
        message = m_english ? QStringLiteral("Track ") + quoted(tracks.first().title) + QStringLiteral(" saved to ") +
                                  quoted(listTitle)
                            : QStringLiteral("Трек ") + quoted(tracks.first().title) + QStringLiteral(" сохранен в ") +
                                  quoted(listTitle);
    } else {
        message = m_english ? QString::number(tracks.size()) + QStringLiteral(" tracks saved to ") + quoted(listTitle)
                            : QStringLiteral("В ") + quoted(listTitle) + QStringLiteral(" сохранено ") +
                                  QString::number(tracks.size()) + QStringLiteral(" треков");
    }
    Q_EMIT done(message, ok);
}

QCoro::Task<> AddToPlaylistController::runRemove(QString playlistId) {
    QPointer<AddToPlaylistController> self(this);
    const Track track = m_tracks.first();
    const QString listTitle = playlistTitle(playlistId);
    m_busy = true;
    m_workingId = playlistId;
    m_status = pick(m_english, "Удаление из плейлиста...", "Removing track...");
    m_progress = 0.5;
    Q_EMIT changed();
    const bool ok = co_await playlists().removeTrackFromPlaylistByTrack(playlistId, track);
    if (!self || !m_shown) co_return;
    m_busy = false;
    m_workingId.clear();
    Q_EMIT changed();
    const QString message =
        !ok ? pick(m_english, "Не удалось удалить трек из плейлиста", "Failed to remove track from playlist")
        : m_english ? QStringLiteral("Track ") + quoted(track.title) + QStringLiteral(" removed from ") + quoted(listTitle)
                    : QStringLiteral("Трек ") + quoted(track.title) + QStringLiteral(" удален из ") + quoted(listTitle);
    Q_EMIT done(message, ok);
}

}  // namespace sorvane
