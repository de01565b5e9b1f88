#pragma once

#include "core/models/local_import_summary.h"
#include "core/models/track.h"
#include "core/platform/observable_service.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QSet>
#include <QObject>
#include <QStringList>

#include <atomic>
#include <memory>

class QThreadPool;

namespace sorvane {

// The user's own audio files. Tags and embedded covers are read with TagLib on a few worker threads,
// each file within a read budget (bytes and time); covers are copied into the library's "covers"
// folder so that views never parse audio files. Whatever cannot be read is skipped and counted.
//
// "<app support>/local_library/library.json", version 1 (written atomically):
//   {"version": 1, "tracks": [{<Track JSON; sourceId is the normalised absolute file path>}, …],
//    "folders": [<folders the user added>], "removed": [<paths the user took out>]}
// in import order. The set of those paths is the imported-files manifest. A rescan looks through the
// folders again for new files, leaving out what the user removed (until the user adds it again).
class LocalLibraryManager : public sorvane::ObservableService {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY changed)

public:
    explicit LocalLibraryManager(QObject* parent = nullptr);
    ~LocalLibraryManager() override;

    static LocalLibraryManager& instance();
    static void resetInstance();

    static const QStringList& supportedExtensions();  // ".mp3", ".flac", …
    // Absolute and cleaned, the form the manifest keys paths by.
    static QString normalizePath(const QString& path);
    // The front cover embedded in an audio file, read within the import's budget; empty when none.
    // Blocks on the file: call it off the UI thread.
    static QByteArray embeddedCover(const QString& audioPath);

    QCoro::Task<> init();

    int count() const { return static_cast<int>(m_tracks.size()); }
    QList<Track> tracks() const { return m_tracks; }
    Q_INVOKABLE bool isImported(const QString& path) const;
    QString libraryFilePath() const;
    QString coversPath() const;

    QCoro::Task<LocalImportSummary> addFolder(QString folderPath);
    QCoro::Task<LocalImportSummary> addFiles(QStringList paths);
    // Ends the imports now running: files not read yet are left out (and not counted).
    Q_INVOKABLE void cancelImport();
    QCoro::Task<> removeTrack(QString path);
    // Reloads the library file, drops tracks whose file is gone and imports the files that have
    // appeared in the added folders since.
    QCoro::Task<LocalImportSummary> refresh();
    // Whether a folder is listed with its sub-folders (the user's switch; on by default).
    void setRecursiveScan(bool recursive) { m_recursive = recursive; }
    bool recursiveScan() const { return m_recursive; }
    QStringList folders() const { return m_folders; }

private:
    bool load();
    bool save();
    void reindex();
    QCoro::Task<LocalImportSummary> importFiles(QStringList paths, std::shared_ptr<std::atomic_bool> cancel);

    QList<Track> m_tracks;
    QHash<QString, int> m_indexByPath;
    QHash<QString, QByteArray> m_entries;  // each track's encoded entry of the library file, by sourceId
    QJsonArray m_unreadEntries;  // entries of the file this build cannot read, kept as they were
    QStringList m_folders;
    QSet<QString> m_removed;
    bool m_recursive = true;
    QCoro::Task<LocalImportSummary> scanAndImport(QString root, std::shared_ptr<std::atomic_bool> cancel);
    bool m_initialized = false;
    std::shared_ptr<std::atomic_bool> startImport();

    std::unique_ptr<QThreadPool> m_readers;
    QList<std::weak_ptr<std::atomic_bool>> m_running;  // cancel flags of the imports under way
};

}  // namespace sorvane
