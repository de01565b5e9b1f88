/*
 * Answers the library screen's loads with lists a test has filled in, and can hold Spotify's
 * answers back so that loads overlap. A held load counts itself, adds a gate and waits; release()
 * opens that gate, and the load then returns the lists as they are at that moment.
 */
#pragma once

#include "ui/screens/library_screen/library_sources.h"

#include <QCoroSignal>

namespace sorvane::test {

class LoadGate : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void opened();
};

// Scripted service libraries: while `holdSpotify` is set, each Spotify load waits at a gate of its
// own until release(n) opens the n-th.
class FakeLibrarySources : public LibrarySources {
    Q_OBJECT
public:
    SignIns state;
    bool holdSpotify = false;
    int spotifyLoads = 0;
    int cloudLoads = 0;
    QList<QJsonObject> spotifyPlaylists;
    TrackList spotifyLikes;
    QList<SoundCloudPlaylist> soundCloudPlaylists;
    QList<QJsonObject> yandexPlaylists;
    QList<YouTubePlaylistItem> youTubePlaylistItems;  // listed while YouTube counts as signed in

    // Stores the new state before the signal, so a listener asking signIns() already gets it. The
    // signal goes out even when nothing changed.
    void setSignIns(SignIns s) {
        state = s;
        Q_EMIT signInNotified();
    }
    // Gates are numbered from 0 in the order the loads started; the n-th held load must have
    // begun.
    void release(int n) { Q_EMIT gates.at(n)->opened(); }
    QList<LoadGate*> gates;

    SignIns signIns() const override { return state; }
    QCoro::Task<SoundCloudLibrary> loadSoundCloud() override { co_return SoundCloudLibrary{{}, soundCloudPlaylists}; }
    QCoro::Task<JsonLibrary> loadYandex() override { co_return JsonLibrary{{}, yandexPlaylists}; }
    QCoro::Task<JsonLibrary> loadSpotify() override {
        ++spotifyLoads;
        if (holdSpotify) {
            auto* gate = new LoadGate;
            gate->setParent(this);
            gates.append(gate);
            co_await qCoro(gate, &LoadGate::opened);
        }
        co_return JsonLibrary{spotifyLikes, spotifyPlaylists};
    }
    QCoro::Task<TrackList> loadYouTubeLikes() override { co_return {}; }
    QCoro::Task<> loadCloudPlaylists() override {
        ++cloudLoads;
        co_return;
    }
    QCoro::Task<TrackList> yandexPlaylistTracks(QString, QString) override { co_return {}; }
    QCoro::Task<TrackList> spotifyPlaylistTracks(QString) override { co_return {}; }
    QList<YouTubePlaylistItem> youTubePlaylists() const override { return state.youTube ? youTubePlaylistItems : QList<YouTubePlaylistItem>(); }
};

}  // namespace sorvane::test
