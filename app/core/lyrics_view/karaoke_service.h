#pragma once

#include "core/platform/observable_service.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

namespace sorvane {

enum class KaraokeMode {
    lineOnly, glowPop, gradientSweep, bounceElastic, fadeReveal, blurFocus, underlineSweep, colorPulse,
    neonOutline, typewriter,
};
QString karaokeModeName(KaraokeMode mode);
// "KaraokeMode." and the member name.
QString karaokeModeText(KaraokeMode mode);
// The member of that name; glowPop for any other name.
KaraokeMode karaokeModeFromName(const QString& name);

// The stored karaoke mode is read at start and dropped: the lyrics panel always draws as it does.
// The settings window listens to it.
class KaraokeService : public sorvane::ObservableService {
    Q_OBJECT
public:
    static constexpr const char* kModeKey = "sorvane_karaoke_mode";
    static constexpr const char* kLegacyModeKey = "tavrine_karaoke_mode";
    static KaraokeService& instance();
    QCoro::Task<> init();
    // The step of init that does the work, for callers without an event loop.
    void initNow();
};

// The licences of the shipped components, listed by whoever shows them (no page does yet).
struct LicenseEntry {
    QString package;
    QString text;
};
class LicenseRegistry {
public:
    // Yields each entry as it loads; returning false stops the collector. A collector throws
    // std::runtime_error for a text it cannot load.
    using Sink = std::function<bool(const LicenseEntry&)>;
    using Collector = std::function<void(const Sink&)>;
    static void addCollector(Collector collector);
    static int collectorCount();
    // Runs every collector; an entry that fails ends that collector only.
    static void enumerate(const Sink& sink);
};

// Adds the lyrics rendering's four licence texts (once per process).
void registerSpicyLyricsLicenses();

}  // namespace sorvane
