#pragma once

#include "core/models/track.h"
#include "core/player/audio_player_service.h"
#include "core/player_ui/player_bar_actions.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantMap>

namespace sorvane {

// What the player bar reaches of the application: the player of the service tree, the like and
// dislike actions with the service clients, the clipboard, the artwork choice and the seek-slider
// rules. Sheets, dialogs and the artist page are reached through NavigationService.
class PlayerBarServices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(sorvane::AudioPlayerService* player READ player NOTIFY playerChanged)

public:
    static PlayerBarServices* create(QQmlEngine*, QJSEngine*);
    static PlayerBarServices& instance();

    AudioPlayerService* player() const { return m_player; }
    // Re-reads the player (after the service tree made it), or uses the one given (previews, tests).
    Q_INVOKABLE void refreshPlayer();
    void setPlayer(AudioPlayerService* player);

    Q_INVOKABLE void toggleLike(const sorvane::Track& track);
    // Skips to the next track when the track is now disliked and `view` is still shown.
    Q_INVOKABLE void toggleDislike(const sorvane::Track& track, QObject* view);
    // Puts "title - artist" on the clipboard.
    Q_INVOKABLE void copyTrack(const sorvane::Track& track);
    Q_INVOKABLE QString artistNameFor(const sorvane::Track& track) const { return PlayerBarActions::artistNameFor(track); }
    // {kind: "local"|"url"|"custom"|"placeholder", source, customIsGif, fallbackToCustom, customPath, headers}
    // With the background service's custom cover.
    Q_INVOKABLE QVariantMap artwork(const sorvane::Track& track) const;
    // With the cover given: views pass BackgroundService's, so that they follow it.
    Q_INVOKABLE QVariantMap artworkWith(const sorvane::Track& track, const QString& customPath, bool overrideAll) const;
    Q_INVOKABLE void openArtist(const sorvane::Track& track);

    Q_INVOKABLE QString formatDuration(double ms) const;
    Q_INVOKABLE QString progressControlKind(const QString& style) const;
    Q_INVOKABLE double studioTouchHeight(const QString& style) const;
    Q_INVOKABLE double studioThumbLeft(double v, double width, double diameter) const;
    Q_INVOKABLE double capsuleShownFraction(double v, double sweep) const;
    Q_INVOKABLE double snapToPixels(double fraction, double pixels) const;
    Q_INVOKABLE double pacedProgress(double positionMs, double durationMs, double pixels) const;
    Q_INVOKABLE bool capsuleEdgeMarkVisible(double fill, double width) const;
    Q_INVOKABLE double capsuleHoverBubbleLeft(double hover, double width) const;
    Q_INVOKABLE double capsuleEndInset(double x0, double x1, double width, double height) const;
    Q_INVOKABLE QColor onAccent(const QColor& accent) const;

Q_SIGNALS:
    void playerChanged();

private:
    PlayerBarServices();
    void wireClients();

    QPointer<AudioPlayerService> m_player;
    bool m_playerGiven = false;
    PlayerBarActions m_actions;
};

}  // namespace sorvane
