#pragma once

#include "core/settings_window/storage_figures.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>

namespace sorvane {

// The storage page's figures and actions. The figures are measured on a worker thread, never while
// the page draws: the download folder's size whenever the offline store's tracks or folder change,
// the stream cache's when the window opens and when the storage, Yandex or performance page is
// opened from the rail, and both after a clearing. Lives as long as the settings window, so the
// figures stay while the user moves between pages.
class StoragePageController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the settings window")
    Q_PROPERTY(int downloadedCount READ downloadedCount NOTIFY changed)
    Q_PROPERTY(QString downloadsLine READ downloadsLine NOTIFY changed)
    Q_PROPERTY(QString cacheLine READ cacheLine NOTIFY changed)
    Q_PROPERTY(bool cacheKnown READ cacheKnown NOTIFY changed)
    Q_PROPERTY(QString downloadsPath READ downloadsPath NOTIFY changed)
    Q_PROPERTY(bool clearingDownloads READ clearingDownloads NOTIFY changed)
    Q_PROPERTY(bool clearingCache READ clearingCache NOTIFY changed)
    Q_PROPERTY(bool autoDownloadLikes READ autoDownloadLikes NOTIFY changed)
    Q_PROPERTY(bool autoDownloadPlaylists READ autoDownloadPlaylists NOTIFY changed)
    Q_PROPERTY(bool autoDownloadOnPlay READ autoDownloadOnPlay NOTIFY changed)
    Q_PROPERTY(bool autoCacheEnabled READ autoCacheEnabled NOTIFY changed)

public:
    explicit StoragePageController(QObject* parent = nullptr);

    const settings::StorageFigures& figures() const { return m_figures; }
    int downloadedCount() const { return m_figures.downloadedCount; }
    QString downloadsLine() const;
    QString cacheLine() const;
    bool cacheKnown() const { return m_figures.cacheBytes.has_value(); }
    QString downloadsPath() const;
    bool clearingDownloads() const { return m_clearingDownloads; }
    bool clearingCache() const { return m_clearingCache; }
    bool autoDownloadLikes() const;
    bool autoDownloadPlaylists() const;
    bool autoDownloadOnPlay() const;
    bool autoCacheEnabled() const;

    // Each completes once its figures are in (tests wait for them).
    QCoro::Task<> reloadCacheFigures();
    QCoro::Task<> measureDownloads();
    // Asked for after the user confirmed; reports what happened through message().
    QCoro::Task<> clearDownloads();
    QCoro::Task<> clearCache();
    // The folder picker (the desktop portal's, else the application's own), then the new folder.
    QCoro::Task<> changeFolder();
    Q_INVOKABLE void openFolder();
    Q_INVOKABLE void setAutoDownloadLikes(bool value);
    Q_INVOKABLE void setAutoDownloadPlaylists(bool value);
    Q_INVOKABLE void setAutoDownloadOnPlay(bool value);
    Q_INVOKABLE void setAutoCacheEnabled(bool value);
    // The QML side's fire-and-forget forms.
    Q_INVOKABLE void requestClearDownloads() { clearDownloads(); }
    Q_INVOKABLE void requestClearCache() { clearCache(); }
    Q_INVOKABLE void requestChangeFolder() { changeFolder(); }

Q_SIGNALS:
    void changed();
    // A floating message of the window; `ok` false for a failure.
    void message(const QString& text, bool ok);

private:
    void onStoreChanged();
    bool english() const;

    settings::StorageFigures m_figures;
    QString m_measuredFolder;
    quint64 m_downloadGeneration = 0;
    quint64 m_cacheGeneration = 0;
    bool m_clearingDownloads = false;
    bool m_clearingCache = false;
};

}  // namespace sorvane
