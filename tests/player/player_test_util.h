#pragma once

#include "audio_fixtures.h"
#include "core/models/track.h"
#include "core/platform/settings_store.h"
#include "core/player/audio_player_service.h"

#include <QCryptographicHash>
#include <QDir>
#include <QString>

namespace sorvane::test {

// A real engine without a sound card: timed, silent.
inline AudioPlayerOptions nullOutput() {
    AudioPlayerOptions options;
    options.engine.audioOutput = QStringLiteral("null");
    options.engine.networkTimeoutSeconds = 3;
    return options;
}

// Fades off, so positions and play states follow the engine at once.
inline void disableFades() { SettingsStore::instance().setBool(QStringLiteral("sorvane_enable_volume_fade"), false); }

inline Track localTrack(const QString& path, const QString& title, qint64 durationMs = 0) {
    return Track(Track::localId(path), path, TrackSource::local, title, QStringLiteral("Tester"), durationMs);
}

// A generated WAV file of `seconds` in `dir`, as a local track.
inline Track wavTrack(const QString& dir, const QString& name, double seconds, double frequency = 440.0) {
    const QString path = QDir(dir).filePath(name + QStringLiteral(".wav"));
    ToneSpec spec;
    spec.seconds = seconds;
    spec.frequency = frequency;
    writeBytes(path, makeWav(spec));
    return localTrack(path, name, static_cast<qint64>(seconds * 1000));
}

// A silent track of `seconds` at `path`, small enough for any length (8 kHz, one channel): for views that
// need a real timeline rather than sound.
inline Track quietTrack(const QString& path, const QString& title, int seconds) {
    ToneSpec spec;
    spec.sampleRate = 8000;
    spec.channels = 1;
    spec.seconds = seconds;
    spec.frequency = 0;
    writeBytes(path, makeWav(spec));
    return localTrack(path, title, qint64(seconds) * 1000);
}

inline Track flacTrack(const QString& dir, const QString& name, double seconds) {
    const QString path = QDir(dir).filePath(name + QStringLiteral(".flac"));
    ToneSpec spec;
    spec.seconds = seconds;
    writeFlac(path, spec, AudioTags{name, QStringLiteral("Tester"), {}, {}, 0, 0});
    return localTrack(path, name, static_cast<qint64>(seconds * 1000));
}

}  // namespace sorvane::test
