#pragma once

#include "core/models/soundcloud_track.h"
#include "core/models/track.h"
#include "core/player/audio_player_service.h"

#include <QColor>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantMap>

#include <functional>

namespace sorvane {

// What the now-playing view computes and does beyond its QML: the layout for its size, the desktop
// geometry, the drag-to-close decision, the next-up entry, the track menu's actions and the
// similar-tracks search. Sheets and dialogs are opened through NavigationService.
class NowPlayingController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(sorvane::AudioPlayerService* player READ player WRITE setPlayer NOTIFY playerChanged)
    Q_PROPERTY(bool loadingSimilar READ loadingSimilar NOTIFY loadingSimilarChanged)
    // The player-interface settings (vocal parts, the view's background opacity).
    Q_PROPERTY(QObject* playerUi READ playerUi CONSTANT)

public:
    using SearchFn = std::function<QCoro::Task<QList<SoundCloudTrack>>(QString query, int limit)>;

    explicit NowPlayingController(QObject* parent = nullptr);

    AudioPlayerService* player() const { return m_player; }
    void setPlayer(AudioPlayerService* player);
    bool loadingSimilar() const { return m_loadingSimilar; }
    QObject* playerUi() const;

    // The SoundCloud search used for similar tracks (tests); the service tree's client by default.
    static void setSearchOverride(SearchFn search);

    // "desktop", "portrait" or "landscape".
    Q_INVOKABLE QString layoutFor(double width, double height) const;
    // scale, canvasWidth, canvasHeight, contentWidth, halfWidth, artwork, leftWidth.
    Q_INVOKABLE QVariantMap desktopGeometry(double width, double height, double lyricsValue) const;
    // "snapBack", "dismiss" or "closeLyrics".
    Q_INVOKABLE QString dragEnd(double distance, double velocity, bool lyricsOpen) const;
    Q_INVOKABLE double dragStep(double value, double dy, double screenHeight) const;
    Q_INVOKABLE double cornerRadius(double slide) const;
    Q_INVOKABLE double portraitArtwork(double width, double height, bool underCover) const;
    Q_INVOKABLE double miniLyricsHeight(double height) const;
    Q_INVOKABLE double landscapeArtwork(double height) const;
    Q_INVOKABLE QColor accentColor(bool backdropBright) const;
    Q_INVOKABLE QColor backgroundColor(bool solidBackdrop, double playerOpacity) const;
    Q_INVOKABLE double slideCurve(double t) const;

    // {has, title, line} of the next-up card, or the texts of an empty one, in the current language.
    Q_INVOKABLE QVariantMap nextUp() const;
    Q_INVOKABLE QString queueLinkText(int count) const;
    Q_INVOKABLE bool isSoundCloud(const sorvane::Track& track) const { return track.source == TrackSource::soundCloud; }
    Q_INVOKABLE bool isLocal(const sorvane::Track& track) const { return track.source == TrackSource::local; }

    // The track menu's items for `track` ({value, label, icon, color, labelColor}) and their actions.
    Q_INVOKABLE QVariantList menuItems(const sorvane::Track& track) const;
    // Runs one item; `view` is the menu's view (its later steps skip once it is gone).
    Q_INVOKABLE void menuAction(const QString& value, const sorvane::Track& track, QObject* view);
    // The like of the desktop controls: stored locally, not sent to the track's service.
    Q_INVOKABLE void toggleLikeLocal(const sorvane::Track& track);
    // The mobile layouts' like, mirrored to the track's service.
    Q_INVOKABLE void toggleLikeMirrored(const sorvane::Track& track);

    Q_INVOKABLE void fetchSimilar(const sorvane::Track& track);
    QCoro::Task<> fetchSimilarTask(Track track);

Q_SIGNALS:
    void playerChanged();
    void loadingSimilarChanged();
    // A floating note for the user; `dark` picks the darker background of the similar-tracks note.
    void snack(const QString& text, int ms, bool dark);

private:
    static bool english();
    QCoro::Task<> runMenuAction(QString value, Track track, QPointer<QObject> view);

    QPointer<AudioPlayerService> m_player;
    bool m_loadingSimilar = false;
};

}  // namespace sorvane
