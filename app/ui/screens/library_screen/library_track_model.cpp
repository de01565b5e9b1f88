#include "library_track_model.h"

#include "core/shell/service_tree.h"
#include "core/player/audio_player_service.h"

#include <QRandomGenerator>

#include <algorithm>

namespace sorvane {
namespace {

AudioPlayerService* player() {
    ServiceTree* tree = ServiceTree::current();
    return tree ? tree->get<AudioPlayerService>(QStringLiteral("AudioPlayerService")) : nullptr;
}

void playList(const TrackList& list) {
    AudioPlayerService* p = player();
    if (!p || list.isEmpty()) return;
    PlayOptions options;
    options.queue = list;
    options.index = 0;
    p->playTrack(list.first(), options);
}

}  // namespace

void LibraryTrackModel::setTracks(TrackList tracks) {
    m_all = std::move(tracks);
    m_keys.clear();
    m_keys.reserve(m_all.size());
    for (const Track& t : std::as_const(m_all)) m_keys.append(library::keysOf(t));
    recompute();
}

void LibraryTrackModel::setView(std::optional<TrackSource> filter, const QString& query, const QString& sort) {
    const QString q = library::normalizedQuery(query);
    if (filter == m_filter && q == m_query && sort == m_sort) return;
    m_filter = filter;
    m_query = q;
    m_sort = sort;
    recompute();
}

void LibraryTrackModel::recompute() {
    const int before = count();
    QList<int> shown = m_kind == Kind::localFiles
                           ? library::matchingRows(m_keys, m_query)
                           : library::shownOrder(m_keys, m_filter, m_query, m_sort, m_kind == Kind::likes);
    beginResetModel();
    m_shown = std::move(shown);
    endResetModel();
    if (before != count()) Q_EMIT countChanged();
}

int LibraryTrackModel::countOf(TrackSource source) const {
    return static_cast<int>(std::count_if(m_keys.cbegin(), m_keys.cend(),
                                          [source](const library::TrackKeys& k) { return k.source == source; }));
}

TrackList LibraryTrackModel::shownTracks() const {
    TrackList out;
    out.reserve(m_shown.size());
    for (int i : m_shown) out.append(m_all[i]);
    return out;
}

void LibraryTrackModel::tapRow(int row) {
    if (row < 0 || row >= count()) return;
    const Track& track = m_all[m_shown[row]];
    AudioPlayerService* p = player();
    if (!p) return;
    if (p->currentTrack() && p->currentTrack()->id == track.id) {
        p->playOrPause();
        return;
    }
    PlayOptions options;
    options.queue = shownTracks();
    options.index = row;
    p->playTrack(track, options);
}

void LibraryTrackModel::playAll() { playList(shownTracks()); }

void LibraryTrackModel::shuffleAll() {
    TrackList list = shownTracks();
    std::shuffle(list.begin(), list.end(), *QRandomGenerator::global());
    playList(list);
}

QVariant LibraryTrackModel::trackAt(int row) const {
    return row >= 0 && row < count() ? QVariant::fromValue(m_all[m_shown[row]]) : QVariant();
}

QVariant LibraryTrackModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count()) return {};
    const Track& t = m_all[m_shown[index.row()]];
    if (role == TrackRole) return QVariant::fromValue(t);
    if (role == IdRole) return t.id;
    return {};
}

QHash<int, QByteArray> LibraryTrackModel::roleNames() const {
    return {{TrackRole, "track"}, {IdRole, "trackId"}};
}

}  // namespace sorvane
