#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QVariant>

namespace sorvane {

// The own playlists' membership for views (the player bar's and the now-playing view's "In playlist"
// mark). `revision` changes whenever the playlist service notifies, so a binding that reads it asks
// again.
class CloudPlaylistsView : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(CloudPlaylists)
    QML_SINGLETON
    Q_PROPERTY(int revision READ revision NOTIFY changed)

public:
    static CloudPlaylistsView* create(QQmlEngine*, QJSEngine*);
    static CloudPlaylistsView& instance();

    int revision() const { return m_revision; }
    // A Track or a map of its fields; false for anything else.
    Q_INVOKABLE bool isInAnyPlaylist(const QVariant& track) const;

Q_SIGNALS:
    void changed();

private:
    CloudPlaylistsView();
    int m_revision = 0;
};

}  // namespace sorvane
