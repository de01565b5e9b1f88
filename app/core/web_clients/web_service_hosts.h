#pragma once

#include <QString>

namespace sorvane {

// The addresses of the outside music services. Each one is a setting whose default is the real service,
// read at every use so that a changed setting applies to the next request (tests point them at loopback
// fakes). Values are scheme and host, optionally with a port, without a trailing "/".
class WebServiceHosts {
public:
    static constexpr const char* kSoundCloudApiKey = "sorvane_soundcloud_api_host";
    static constexpr const char* kSoundCloudWebKey = "sorvane_soundcloud_web_host";
    static constexpr const char* kYouTubeKey = "sorvane_youtube_host";
    static constexpr const char* kYouTubeMusicKey = "sorvane_youtube_music_host";
    static constexpr const char* kYouTubePlayerKey = "sorvane_youtube_player_host";
    static constexpr const char* kHitmoKey = "sorvane_hitmo_host";

    static QString soundCloudApi();    // https://api-v2.soundcloud.com
    static QString soundCloudWeb();    // https://soundcloud.com
    static QString youTube();          // https://www.youtube.com
    static QString youTubeMusic();     // https://music.youtube.com
    static QString youTubePlayer();    // https://youtubei.googleapis.com
    static QString hitmo();            // https://rus.hitmotop.com

    // The setting under `key`, else `fallback`; an address that is not http(s) is ignored.
    static QString read(const char* key, const QString& fallback);
};

}  // namespace sorvane
