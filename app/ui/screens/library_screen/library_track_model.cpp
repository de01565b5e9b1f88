#include "library_track_model.h"

#include "core/service_tree/service_tree.h"
#include "core/player/audio_player_service.h"

#include <QRandomGenerator>

#include <algorithm>
#include <vector>

namespace sorvane {
namespace {

AudioPlayerService* player() {
    ServiceTree* tree = ServiceTree::current();
    return tree ? tree->get<AudioPlayerService>() : nullptr;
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
    // The shown indexes pointed into the former list: nothing of them carries over.
    const int before = count();
    beginResetModel();
    m_all = std::move(tracks);
    m_keys.clear();
    m_keys.reserve(m_all.size());
    for (const Track& t : std::as_const(m_all)) m_keys.append(library::keysOf(t));
    m_shown = computeShown();
    endResetModel();
    if (before != count()) Q_EMIT countChanged();
}

void LibraryTrackModel::setView(std::optional<TrackSource> filter, const QString& query, const QString& sort) {
    const QString q = library::normalizedQuery(query);
    if (filter == m_filter && q == m_query && sort == m_sort) return;
    m_filter = filter;
    m_query = q;
    m_sort = sort;
    recompute();
}

QList<int> LibraryTrackModel::computeShown() const {
    return m_kind == Kind::localFiles
               ? library::matchingRows(m_keys, m_query)
               : library::shownOrder(m_keys, m_filter, m_query, m_sort, m_kind == Kind::likes);
}

void LibraryTrackModel::recompute() {
    const int before = count();
    applyShown(computeShown());
    if (before != count()) Q_EMIT countChanged();
}

// A keystroke or a chip narrows or widens the same order, and the rows on screen should keep their
// delegates. A few runs of leaving and coming rows are announced as such; many scattered runs cost the
// view more one by one than making its rows again, so then the rows are rewritten where they stand
// (the view refreshes the delegates it has) and only the end grows or shrinks. A new order resets.
void LibraryTrackModel::applyShown(QList<int> next) {
    constexpr int kMaxRuns = 16;
    const qsizetype total = m_all.size();
    std::vector<char> inNext(total, 0), inNow(total, 0);
    for (int i : std::as_const(next)) inNext[i] = 1;
    for (int i : std::as_const(m_shown)) inNow[i] = 1;

    // The rows kept must come in the same order in both lists; count the runs on the way.
    qsizetype k = 0;
    int runs = 0;
    bool sameOrder = true, inRun = false;
    for (int i : std::as_const(m_shown)) {
        if (!inNext[i]) {
            runs += inRun ? 0 : 1;
            inRun = true;
            continue;
        }
        inRun = false;
        while (k < next.size() && !inNow[next[k]]) ++k;
        if (k == next.size() || next[k] != i) {
            sameOrder = false;
            break;
        }
        ++k;
    }
    if (!sameOrder) {
        beginResetModel();
        m_shown = std::move(next);
        endResetModel();
        return;
    }
    inRun = false;
    for (int i : std::as_const(next)) {
        if (inNow[i]) {
            inRun = false;
        } else {
            runs += inRun ? 0 : 1;
            inRun = true;
        }
    }
    if (runs > kMaxRuns) {
        rewriteInPlace(std::move(next));
        return;
    }

    // Leaving rows, from the end so the earlier positions hold.
    for (qsizetype end = m_shown.size(); end > 0;) {
        if (inNext[m_shown[end - 1]]) {
            --end;
            continue;
        }
        qsizetype first = end - 1;
        while (first > 0 && !inNext[m_shown[first - 1]]) --first;
        beginRemoveRows({}, int(first), int(end - 1));
        m_shown.remove(first, end - first);
        endRemoveRows();
        end = first;
    }
    // Coming rows, in runs at their places among the kept ones.
    for (qsizetype pos = 0; pos < next.size();) {
        if (inNow[next[pos]]) {
            ++pos;
            continue;
        }
        qsizetype last = pos;
        while (last + 1 < next.size() && !inNow[next[last + 1]]) ++last;
        beginInsertRows({}, int(pos), int(last));
        m_shown.insert(pos, last - pos + 1, 0);
        std::copy(next.cbegin() + pos, next.cbegin() + last + 1, m_shown.begin() + pos);
        endInsertRows();
        pos = last + 1;
    }
}

void LibraryTrackModel::rewriteInPlace(QList<int> next) {
    const qsizetype now = m_shown.size(), after = next.size();
    if (after < now) {
        beginRemoveRows({}, int(after), int(now - 1));
        m_shown.resize(after);
        endRemoveRows();
    }
    qsizetype first = -1, last = -1;
    for (qsizetype row = 0; row < std::min(now, after); ++row) {
        if (m_shown[row] == next[row]) continue;
        m_shown[row] = next[row];
        if (first < 0) first = row;
        last = row;
    }
    if (first >= 0) Q_EMIT dataChanged(index(int(first)), index(int(last)));
    if (after > now) {
        beginInsertRows({}, int(now), int(after - 1));
        m_shown = std::move(next);
        endInsertRows();
    }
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
