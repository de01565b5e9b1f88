#pragma once

#include "core/search/search_backend.h"
#include "core/search/unified_search.h"
#include "search_results_model.h"

#include <QObject>
#include <QQmlEngine>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace sorvane {

// The search screen's state for QML: the unified search over the clients of the service tree, its
// four result lists as QML values, and the view's actions (pills, retry, playing a hit; opening a
// playlist, an artist, a profile or the settings through NavigationService).
class SearchScreenController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isSearching READ isSearching NOTIFY changed)
    Q_PROPERTY(QVariantList tracks READ tracks NOTIFY changed)
    Q_PROPERTY(QVariantList artists READ artists NOTIFY changed)
    Q_PROPERTY(QVariantList communityUsers READ communityUsers NOTIFY changed)
    Q_PROPERTY(QVariantList playlists READ playlists NOTIFY changed)
    Q_PROPERTY(QVariantList sourceErrors READ sourceErrors NOTIFY changed)
    // The rows as list models: the track row's columns ({top, bottom}), artists, users, playlists.
    Q_PROPERTY(sorvane::SearchResultsModel* trackColumns READ trackColumns CONSTANT)
    Q_PROPERTY(sorvane::SearchResultsModel* artistRow READ artistRow CONSTANT)
    Q_PROPERTY(sorvane::SearchResultsModel* userRow READ userRow CONSTANT)
    Q_PROPERTY(sorvane::SearchResultsModel* playlistRow READ playlistRow CONSTANT)
    Q_PROPERTY(QString lastQuery READ lastQuery NOTIFY changed)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY changed)
    // "waiting", "results", "prompt" or "empty" (nothing found).
    Q_PROPERTY(QString resultState READ resultState NOTIFY changed)

public:
    using BackendFactory = std::function<std::shared_ptr<SearchBackend>()>;

    explicit SearchScreenController(QObject* parent = nullptr);
    ~SearchScreenController() override;

    // Tests and benchmarks hand in their own backend; null restores the service tree's clients.
    static void setBackendFactory(BackendFactory factory);
    // The clients of the service tree at this moment.
    static SearchClients serviceTreeClients();

    UnifiedSearch& search() { return *m_search; }

    bool isSearching() const { return m_search->isSearching(); }
    QVariantList tracks() const { return m_tracks; }
    QVariantList artists() const { return m_artists; }
    QVariantList communityUsers() const { return m_users; }
    QVariantList playlists() const { return m_playlists; }
    QVariantList sourceErrors() const { return m_errors; }
    QString lastQuery() const { return m_search->lastQuery(); }
    SearchResultsModel* trackColumns() { return &m_trackColumns; }
    SearchResultsModel* artistRow() { return &m_artistRow; }
    SearchResultsModel* userRow() { return &m_userRow; }
    SearchResultsModel* playlistRow() { return &m_playlistRow; }
    int selectedIndex() const;
    QString resultState() const;

    Q_INVOKABLE void attach(const QString& fieldText) { m_search->attach(fieldText); }
    Q_INVOKABLE void detach() { m_search->detach(); }
    Q_INVOKABLE void textChanged(const QString& text) { m_search->onSearchChanged(text); }
    // A pill at `index` of the bar was chosen; the bar reports only changes.
    Q_INVOKABLE void selectPill(int index, const QString& fieldText);
    Q_INVOKABLE void retry() { m_search->retry(); }
    Q_INVOKABLE QString formatFollowers(const QVariant& count) const;
    Q_INVOKABLE QString resolveUrl(const QString& address) const;
    // The pill bar's filter at a position (-1: all sources).
    Q_INVOKABLE static int pillSource(int index);
    // Opens the playlist page of a hit; the page reads its tracks through this search's backend.
    Q_INVOKABLE void openPlaylist(int index);
    Q_INVOKABLE void openArtist(int index);
    Q_INVOKABLE void openUser(int index);
    Q_INVOKABLE void openSettings();

Q_SIGNALS:
    void changed();

private:
    void rebuild();

    std::unique_ptr<UnifiedSearch> m_search;
    QVariantList m_tracks;
    QVariantList m_artists;
    QVariantList m_users;
    QVariantList m_playlists;
    QVariantList m_errors;
    SearchResultsModel m_trackColumns;
    SearchResultsModel m_artistRow;
    SearchResultsModel m_userRow;
    SearchResultsModel m_playlistRow;
};

}  // namespace sorvane
