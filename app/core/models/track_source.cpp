/*
 * Translates track sources to the member names used in stored data and to display names, some of
 * which depend on a language callback installed from outside.
 */
#include "core/models/track_source.h"

#include <QMetaEnum>

namespace sorvane {

namespace {
std::function<bool()>& englishProvider()
{
    // Created on the first call, so it is ready even for code that runs during static
    // initialisation. No lock guards its replacement: install the provider before other threads
    // ask for names.
    static std::function<bool()> provider;
    return provider;
}
}  // namespace

QString TrackSourceExtension::name(TrackSource source)
{
    const QMetaEnum meta = QMetaEnum::fromType<TrackSource>();
    const char* key = meta.valueToKey(static_cast<int>(source));
    return key ? QString::fromLatin1(key) : QStringLiteral("soundCloud");
}

std::optional<TrackSource> TrackSourceExtension::fromName(const QString& name)
{
    const QMetaEnum meta = QMetaEnum::fromType<TrackSource>();
    bool ok = false;
    // The match is case-sensitive: "yandex" is found, "Yandex" is not.
    const int value = meta.keyToValue(name.toLatin1().constData(), &ok);
    if (!ok || name.isEmpty())
        return std::nullopt;
    return static_cast<TrackSource>(value);
}

TrackSource TrackSourceExtension::fromNameOr(const QString& name, TrackSource fallback)
{
    return fromName(name).value_or(fallback);
}

QString TrackSourceExtension::displayName(TrackSource source)
{
    return displayName(source, isEnglish());
}

QString TrackSourceExtension::displayName(TrackSource source, bool english)
{
    // There is no default label, so a compiler can warn when a new member has no case. The return
    // after the switch serves values outside the enum.
    switch (source) {
    case TrackSource::soundCloud:
        return QStringLiteral("SoundCloud");
    case TrackSource::yandex:
        return english ? QStringLiteral("Yandex Music") : QStringLiteral("Яндекс Музыка");
    case TrackSource::spotify:
        return QStringLiteral("Spotify");
    case TrackSource::hitmo:
        return QStringLiteral("Hitmo");
    case TrackSource::local:
        return english ? QStringLiteral("Local File") : QStringLiteral("Локальный");
    case TrackSource::youtube:
        return QStringLiteral("YouTube Music");
    case TrackSource::vk:
        return english ? QStringLiteral("VK Music") : QStringLiteral("VK Музыка");
    case TrackSource::sorvySound:
        return QStringLiteral("Sorvy-sound");
    case TrackSource::sorvane:
    case TrackSource::radio:
        return QStringLiteral("Sorvane");
    }
    return QStringLiteral("Sorvane");
}

void TrackSourceExtension::setEnglishProvider(std::function<bool()> provider)
{
    englishProvider() = std::move(provider);
}

bool TrackSourceExtension::isEnglish()
{
    const auto& provider = englishProvider();
    // Asked on each call, so a language change shows in the next name. An empty std::function
    // would throw if called; here it means Russian.
    return provider ? provider() : false;
}

}  // namespace sorvane
