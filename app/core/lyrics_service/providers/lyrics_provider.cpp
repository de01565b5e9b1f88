/*
 * Keeps the provider keys in one static list built on first use and finds a name by its index
 * there, so the list's order alone sets the positions.
 */
#include "lyrics_provider.h"

namespace sorvane {

const QStringList& lyricsProviderOrder() {
    using namespace LyricsProviderNames;
    static const QStringList order = {QLatin1String(kSpicy),  QLatin1String(kYandex), QLatin1String(kMusixmatch),
                                      QLatin1String(kLrcLib), QLatin1String(kNetEase), QLatin1String(kQQ),
                                      QLatin1String(kSoundCloud)};
    return order;
}

int lyricsProviderPosition(const QString& name) {
    return static_cast<int>(lyricsProviderOrder().indexOf(name));
}

}  // namespace sorvane
