#include "core/api/web_service_hosts.h"

#include "core/platform/settings_store.h"

#include <QUrl>

namespace sorvane {

QString WebServiceHosts::read(const char* key, const QString& fallback) {
    QString value = SettingsStore::instance().getString(QString::fromLatin1(key)).value_or(QString()).trimmed();
    while (value.endsWith(QLatin1Char('/'))) value.chop(1);
    const QUrl url(value);
    if (value.isEmpty() || !url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")) ||
        url.host().isEmpty())
        return fallback;
    return value;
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
