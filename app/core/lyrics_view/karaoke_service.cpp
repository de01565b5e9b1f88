/*
 * Converts karaoke modes to names and back, reads the stored mode at start, and keeps a
 * process-wide list of licence texts. Adding a collector only stores it; its files are opened when
 * enumerate runs it with a sink. A std::exception from the settings or from a collector is logged
 * and goes no further.
 */
#include "core/lyrics_view/karaoke_service.h"

#include "core/platform/settings_store.h"

#include <QDebug>
#include <QFile>
#include <QMetaEnum>

#include <array>
#include <stdexcept>
#include <vector>

namespace sorvane {

namespace {
// The position is the enum value, so this list must keep the order and length of KaraokeMode:
// "blurFocus" at index 5 is KaraokeMode(5).
constexpr std::array<const char*, 10> kModeNames = {"lineOnly",       "glowPop",    "gradientSweep", "bounceElastic",
                                                    "fadeReveal",     "blurFocus",  "underlineSweep", "colorPulse",
                                                    "neonOutline",    "typewriter"};
}

QString karaokeModeName(KaraokeMode mode) { return QString::fromLatin1(kModeNames[size_t(mode)]); }
QString karaokeModeText(KaraokeMode mode) { return QStringLiteral("KaraokeMode.") + karaokeModeName(mode); }

KaraokeMode karaokeModeFromName(const QString& name) {
    for (size_t i = 0; i < kModeNames.size(); ++i)
        if (name == QLatin1String(kModeNames[i])) return KaraokeMode(i);
    return KaraokeMode::glowPop;
}

KaraokeService& KaraokeService::instance() {
    static auto* service = new KaraokeService;
    return *service;
}

void KaraokeService::initNow() {
    try {
        const SettingsStore& settings = SettingsStore::instance();
        std::optional<QString> stored = settings.getString(QString::fromLatin1(kModeKey));
        // The older key is asked only when the newer one has no value; a stored empty string
        // counts as a value.
        if (!stored) stored = settings.getString(QString::fromLatin1(kLegacyModeKey));
        if (stored) (void)karaokeModeFromName(*stored);
    } catch (const std::exception& e) {
        qDebug().noquote() << "KaraokeService init error: " + QString::fromUtf8(e.what());
    }
    // Stands outside the try block, so listeners are told even when reading the settings failed.
    Q_EMIT changed();
}

QCoro::Task<> KaraokeService::init() {
    initNow();
    co_return;
}

namespace {
std::vector<LicenseRegistry::Collector>& collectors() {
    static std::vector<LicenseRegistry::Collector> list;
    return list;
}
}  // namespace

void LicenseRegistry::addCollector(Collector collector) { collectors().push_back(std::move(collector)); }
int LicenseRegistry::collectorCount() { return int(collectors().size()); }

void LicenseRegistry::enumerate(const Sink& sink) {
    // Nothing called from this loop may add a collector, since growing the vector would invalidate
    // the iterator and reference in use. A collector that stops because its sink returned false
    // does not keep the next one from running.
    for (const Collector& c : collectors()) {
        try {
            c(sink);
        } catch (const std::exception& e) {
            qDebug().noquote() << "licence entry failed: " + QString::fromUtf8(e.what());
        }
    }
}

void registerSpicyLyricsLicenses() {
    // Without this flag a second call would add the collector again and list the texts twice.
    static bool registered = false;
    if (registered) return;
    registered = true;
    LicenseRegistry::addCollector([](const LicenseRegistry::Sink& sink) {
        static const std::array<std::pair<const char*, const char*>, 4> assets = {{
            {"Spicy Lyrics", "licenses/Spicy-Lyrics-NOTICE.md"},
            {"Spicy Lyrics", "licenses/Spicy-Lyrics-AGPL-3.0.txt"},
            {"SpicyLyrics font", "licenses/SpicyLyrics-Font.txt"},
            {"Quorvel spr", "licenses/Quorvel-spr-MIT.txt"},
        }};
        // Each file is read just before it is handed over. If the third cannot be opened, the
        // first two entries have already reached the sink and the fourth is not tried.
        for (const auto& [package, key] : assets) {
            QFile file(QStringLiteral(":/sorvane/") + QString::fromLatin1(key));
            if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(std::string("missing licence asset ") + key);
            if (!sink({QString::fromLatin1(package), QString::fromUtf8(file.readAll())})) return;
        }
    });
}

}  // namespace sorvane
