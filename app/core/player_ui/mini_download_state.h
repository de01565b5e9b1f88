#pragma once

#include "core/models/track.h"
#include "core/platform/observable_service.h"

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QVariant>

namespace sorvane {

class OfflineManager;

// The player bar's download button: its three looks follow the offline store (not downloaded,
// downloading with a ring, downloaded), a press downloads or, for a downloaded track, asks first.
class MiniDownloadState : public sorvane::ObservableService {
    Q_OBJECT
    // A Track; anything else (a view's null while it goes away) is no track.
    Q_PROPERTY(QVariant track READ trackVariant WRITE setTrackVariant NOTIFY trackChanged)
    Q_PROPERTY(bool downloaded READ downloaded NOTIFY changed)
    // A file of the user's own has no copy to download: the views hide the button for it.
    Q_PROPERTY(bool downloadable READ downloadable NOTIFY trackChanged)
    Q_PROPERTY(bool downloading READ downloading NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    // The ring shows the fraction only past 5 %, spinning without a value until then.
    Q_PROPERTY(bool ringDeterminate READ ringDeterminate NOTIFY changed)

public:
    explicit MiniDownloadState(QObject* parent = nullptr);
    // The store to follow (tests); the process-wide one by default.
    explicit MiniDownloadState(OfflineManager* store, QObject* parent = nullptr);

    Track track() const { return m_track; }
    void setTrack(const Track& track);
    QVariant trackVariant() const { return QVariant::fromValue(m_track); }
    void setTrackVariant(const QVariant& track) { setTrack(track.canConvert<Track>() ? track.value<Track>() : Track{}); }
    bool downloaded() const { return m_downloaded; }
    bool downloadable() const { return !m_track.id.isEmpty() && m_track.source != TrackSource::local; }
    bool downloading() const { return m_downloading; }
    double progress() const { return m_progress; }
    bool ringDeterminate() const { return m_downloading && m_progress > 0.05; }

    Q_INVOKABLE QString tooltip(bool english) const;
    static QString tooltipFor(bool english, bool downloading, bool downloaded, double progress);
    // The delete confirmation: title and two-line text.
    Q_INVOKABLE QString confirmTitle(bool english) const;
    Q_INVOKABLE QString confirmText(bool english) const;

    // A downloaded track asks before deleting (confirmDeleteRequested); otherwise the download starts
    // without waiting and the flight animation is asked for. Nothing while downloading.
    Q_INVOKABLE void press();
    Q_INVOKABLE void confirmDelete();

Q_SIGNALS:
    void trackChanged();
    void confirmDeleteRequested();
    void downloadStarted();

private:
    void refresh();

    OfflineManager* m_store;
    Track m_track;
    bool m_downloaded = false;
    bool m_downloading = false;
    double m_progress = 0;
};

}  // namespace sorvane
