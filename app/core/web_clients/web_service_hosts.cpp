#include "core/web_clients/web_service_hosts.h"

#include "core/service_http/service_http.h"

namespace sorvane {

QString WebServiceHosts::read(const char* key, const QString& fallback) {
    return servicehttp::configuredBaseUrl(QString::fromLatin1(key), fallback);
}

QString WebServiceHosts::soundCloudApi() { return read(kSoundCloudApiKey, QStringLiteral("https://api-v2.soundcloud.com")); }
QString WebServiceHosts::soundCloudWeb() { return read(kSoundCloudWebKey, QStringLiteral("https://soundcloud.com")); }
QString WebServiceHosts::youTube() { return read(kYouTubeKey, QStringLiteral("https://www.youtube.com")); }
QString WebServiceHosts::youTubeMusic() { return read(kYouTubeMusicKey, QStringLiteral("https://music.youtube.com")); }
QString WebServiceHosts::youTubePlayer() {
    return read(kYouTubePlayerKey, QStringLiteral("https://youtubei.googleapis.com"));
}
QString WebServiceHosts::hitmo() { return read(kHitmoKey, QStringLiteral("https://rus.hitmotop.com")); }

}  // namespace sorvane
