#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantMap>

namespace sorvane {

class AudioPlayerService;

// The few values of other services that the shell's frame shows (whether a track is loaded, the
// running downloads, the signed-in account). Other screens are reached through NavigationService.
class ShellServices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool hasCurrentTrack READ hasCurrentTrack NOTIFY hasCurrentTrackChanged)
    Q_PROPERTY(int activeDownloadsCount READ activeDownloadsCount NOTIFY activeDownloadsCountChanged)
    Q_PROPERTY(bool hasAccountService READ hasAccountService NOTIFY accountChanged)
    Q_PROPERTY(QVariantMap currentUser READ currentUser NOTIFY accountChanged)
    Q_PROPERTY(bool hasAccountToken READ hasAccountToken NOTIFY accountChanged)

public:
    static ShellServices* create(QQmlEngine*, QJSEngine*);
    static ShellServices& instance();

    bool hasCurrentTrack() const { return m_hasCurrentTrack; }
    int activeDownloadsCount() const;
    bool hasAccountService() const { return false; }
    QVariantMap currentUser() const { return m_user; }
    bool hasAccountToken() const { return m_hasToken; }

    // The signed-in account as the rail shows it: a user record (displayName, username, avatarUrl),
    // empty when signed out, and whether a token is held. Pushed by the account service.
    Q_INVOKABLE void setAccount(const QVariantMap& user, bool hasToken);
    // A user's avatar address resolved against the active API host (server-relative paths).
    Q_INVOKABLE QString resolveMediaUrl(const QString& address) const;
    // Re-reads the player (after the service tree made it).
    Q_INVOKABLE void refreshPlayer();

Q_SIGNALS:
    void hasCurrentTrackChanged();
    void activeDownloadsCountChanged();
    void accountChanged();

private:
    ShellServices();
    void attachPlayer(AudioPlayerService* player);
    void updateHasTrack();

    QPointer<AudioPlayerService> m_player;
    QMetaObject::Connection m_playerConnection;
    bool m_hasCurrentTrack = false;
    int m_lastDownloads = 0;
    QVariantMap m_user;
    bool m_hasToken = false;
};

}  // namespace sorvane
