#pragma once

#include "library_logic.h"

#include <QAbstractListModel>
#include <QQmlEngine>

#include <optional>

namespace sorvane {

// The rows of a library track list (likes, downloads, local files): the store's tracks with their
// search keys read once, and the shown rows as indexes into them. A keystroke or a chip recomputes the
// indexes only and changes the rows in place, so the view keeps the delegates it has.
class LibraryTrackModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the library screen's controller")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { TrackRole = Qt::UserRole + 1, IdRole };
    enum class Kind { likes, downloads, localFiles };

    explicit LibraryTrackModel(Kind kind, QObject* parent = nullptr) : QAbstractListModel(parent), m_kind(kind) {}

    void setTracks(TrackList tracks);
    // Recomputes the shown rows; `sort` is ignored for local files.
    void setView(std::optional<TrackSource> filter, const QString& query, const QString& sort);

    int count() const { return static_cast<int>(m_shown.size()); }
    int totalCount() const { return static_cast<int>(m_all.size()); }
    int countOf(TrackSource source) const;
    const TrackList& allTracks() const { return m_all; }
    TrackList shownTracks() const;

    // A row's tap: pauses or resumes the current track, else plays the shown list from the row.
    Q_INVOKABLE void tapRow(int row);
    Q_INVOKABLE void playAll();
    Q_INVOKABLE void shuffleAll();
    Q_INVOKABLE QVariant trackAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : count(); }
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    QList<int> computeShown() const;
    void recompute();
    void applyShown(QList<int> next);
    void rewriteInPlace(QList<int> next);

    Kind m_kind;
    TrackList m_all;
    QList<library::TrackKeys> m_keys;
    QList<int> m_shown;
    std::optional<TrackSource> m_filter;
    QString m_query;
    QString m_sort = QStringLiteral("newest");
};

}  // namespace sorvane
