#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace sorvane {

// The enum lives in its own namespace so that its meta-object does not clash with other Q_NAMESPACEs
// declared in `sorvane`; everybody uses it through the alias below.
namespace TrackSourceMeta {
Q_NAMESPACE

// Member names are stored in JSON and settings as they stand; keep their spelling and order.
enum class TrackSource {
    soundCloud,
    yandex,
    spotify,
    hitmo,
    radio,
    local,
    youtube,
    sorvane,
    sorvySound,
    vk,
};
Q_ENUM_NS(TrackSource)
}  // namespace TrackSourceMeta

using TrackSource = TrackSourceMeta::TrackSource;

struct TrackSourceExtension {
    // "soundCloud", "yandex", … — the member's own name.
    static QString name(TrackSource source);
    // Reads a member name; std::nullopt for anything else.
    static std::optional<TrackSource> fromName(const QString& name);
    // As fromName, with soundCloud for an unknown or missing name (the tolerant read of stored records).
    static TrackSource fromNameOr(const QString& name, TrackSource fallback = TrackSource::soundCloud);

    // The display name in the interface language.
    static QString displayName(TrackSource source);
    static QString displayName(TrackSource source, bool english);

    // The language service tells the records which language is active; Russian until it does.
    static void setEnglishProvider(std::function<bool()> provider);
    static bool isEnglish();
};

}  // namespace sorvane
