#pragma once

#include "core/models/sorvane_playlist.h"
#include "core/models/track.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <optional>

namespace sorvane {

// The create, import and edit dialog's logic: the tab, the playlist kind, the visibility, the picked
// cover and the two submissions. The dialog's texts are read in the language of the moment it opens.
// A result that arrives after the dialog closed is dropped.
class CreatePlaylistController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int selectedTab READ selectedTab NOTIFY changed)
    Q_PROPERTY(bool editMode READ editMode NOTIFY changed)
    Q_PROPERTY(bool isOffline READ isOffline NOTIFY changed)
    Q_PROPERTY(bool isPublic READ isPublic WRITE setPublic NOTIFY changed)
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    Q_PROPERTY(QString detectedPlatform READ detectedPlatform NOTIFY changed)
    Q_PROPERTY(QString pickedCover READ pickedCover NOTIFY changed)
    Q_PROPERTY(QString pickedCoverName READ pickedCoverName NOTIFY changed)
    // The fields' values when the dialog opens.
    Q_PROPERTY(QString startTitle READ startTitle NOTIFY changed)
    Q_PROPERTY(QString startDescription READ startDescription NOTIFY changed)
    Q_PROPERTY(QString startCover READ startCover NOTIFY changed)
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY changed)

public:
    enum Tab { Scratch = 0, Import = 1 };
    Q_ENUM(Tab)

    explicit CreatePlaylistController(QObject* parent = nullptr);

    int selectedTab() const { return m_tab; }
    bool editMode() const { return m_edit.has_value(); }
    bool isOffline() const { return m_offline; }
    bool isPublic() const { return m_public; }
    void setPublic(bool value);
    bool isSaving() const { return m_saving; }
    QString errorText() const { return m_error; }
    bool signedIn() const;
    QString detectedPlatform() const;
    QString pickedCover() const { return m_pickedCover; }
    QString pickedCoverName() const;
    QString startTitle() const { return m_startTitle; }
    QString startDescription() const { return m_startDescription; }
    QString startCover() const { return m_startCover; }
    bool shown() const { return m_shown; }
    void setShown(bool shown);

    // A fresh start. `editPlaylistId` names an own playlist to edit (edit mode), empty otherwise.
    Q_INVOKABLE void configure(bool defaultOffline, const QString& editPlaylistId, int initialTab,
                               const QString& initialTitle);
    Q_INVOKABLE void selectTab(int tab);
    Q_INVOKABLE void chooseOffline();
    // Without an account this asks for the sign-in (signInRequested) and changes nothing.
    Q_INVOKABLE void chooseOnline();
    Q_INVOKABLE void submit(const QString& title, const QString& description, const QString& cover);
    Q_INVOKABLE void submitImport(const QString& link);
    Q_INVOKABLE void detectLink(const QString& link);
    // The clipboard's plain text, trimmed (detected as a link when not empty).
    Q_INVOKABLE QString pasteLink();
    Q_INVOKABLE void pickCover();
    Q_INVOKABLE void clearPickedCover();
    // The cover text changed by hand: a typed address replaces the picked file.
    Q_INVOKABLE void coverEdited(const QString& text);

    // What a completed submission hands back (tests and the add-to dialog read it).
    std::optional<SorvanePlaylist> result() const { return m_result; }

Q_SIGNALS:
    void changed();
    // Closes the dialog with the playlist made or edited (a SorvanePlaylist value).
    void finished(const QVariant& playlist);
    void signInRequested();
    // A picked cover's path, for the cover field.
    void coverPicked(const QString& path);
    // A floating message after a successful import.
    void notice(const QString& text);

private:
    QCoro::Task<> runSubmit(QString title, QString description, QString cover);
    QCoro::Task<> runImport(QString link);
    QCoro::Task<> runPick();
    void fail(const QString& text);
    bool english() const { return m_english; }

    int m_tab = Scratch;
    std::optional<SorvanePlaylist> m_edit;
    bool m_offline = false;
    bool m_public = true;
    bool m_saving = false;
    bool m_shown = false;
    bool m_english = false;
    QString m_error;
    std::optional<TrackSource> m_detected;
    QString m_pickedCover;
    QString m_startTitle;
    QString m_startDescription;
    QString m_startCover;
    std::optional<SorvanePlaylist> m_result;
};

// The add-to-playlist dialog's logic: the tracks it saves, the own playlists as rows with their state
// for a single track, and one add or remove at a time with its progress.
class AddToPlaylistController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString defaultTitle READ defaultTitle NOTIFY changed)
    Q_PROPERTY(int trackCount READ trackCount NOTIFY changed)
    Q_PROPERTY(bool showOfflineCard READ showOfflineCard NOTIFY changed)
    // [{id, title, coverUrl, offline, added, subtitle, working}] in the order of the own playlists.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString workingId READ workingId NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString percentText READ percentText NOTIFY changed)
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY changed)

public:
    explicit AddToPlaylistController(QObject* parent = nullptr);

    QString title() const;
    QString subtitle() const;
    QString defaultTitle() const { return m_defaultTitle; }
    int trackCount() const { return static_cast<int>(m_tracks.size()); }
    bool showOfflineCard() const;
    QVariantList rows() const;
    bool busy() const { return m_busy; }
    QString workingId() const { return m_workingId; }
    QString status() const { return m_status; }
    double progress() const { return m_progress; }
    QString percentText() const { return percentOf(m_progress); }
    bool shown() const { return m_shown; }
    void setShown(bool shown);

    // Starts afresh with these tracks (Track values or maps) and refreshes the account's playlists.
    Q_INVOKABLE void start(const QVariantList& tracks, const QString& defaultTitle);
    // A row tapped: the single track out of a playlist that holds it, else the tracks into it.
    Q_INVOKABLE void tapRow(const QString& playlistId);
    // The tracks into a playlist the create dialog just made (a SorvanePlaylist value).
    Q_INVOKABLE void addToCreated(const QVariant& playlist);

    // "99%" for 0.999: the whole percentage, truncated.
    static QString percentOf(double fraction);
    TrackList tracks() const { return m_tracks; }

Q_SIGNALS:
    void changed();
    // The dialog closes with its floating message.
    void done(const QString& message, bool ok);

private:
    QCoro::Task<> runAdd(QString playlistId);
    QCoro::Task<> runRemove(QString playlistId);
    QString playlistTitle(const QString& id) const;
    // Hands a step's status and share to the dialog while it is open.
    static std::function<void(const QString&, double)> progressInto(AddToPlaylistController* controller);

    TrackList m_tracks;
    QString m_defaultTitle;
    bool m_busy = false;
    bool m_shown = false;
    bool m_english = false;
    QString m_workingId;
    QString m_status;
    double m_progress = 0;
};

}  // namespace sorvane
