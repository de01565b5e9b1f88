/*
 * Holds the player's look and its playback and library switches in memory and mirrors them to the
 * settings store. init lays stored values over the defaults; from then on views read the fields
 * and setters write them. An awaited setter reports a failed write as an exception, raised after
 * the field has changed and listeners have heard of it. Views can also reach most switches by
 * stored key, through setSwitch and switchValue, which share one lookup table.
 */
#include "player_ui_service.h"

#include "core/platform/settings_store.h"

#include <QDebug>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace sorvane {
namespace {

std::unique_ptr<PlayerUiService>& globalService() {
    static std::unique_ptr<PlayerUiService> service;
    return service;
}

QString key(const char* name) { return QString::fromLatin1(name); }

// Yields the name of the key to read, not its value; the typed getters take that name afterwards.
QString readKey(const char* name) { return SettingsStore::instance().keyWithLegacyFallback(key(name)); }

// Thrown inside a setter's coroutine, the exception is kept in the task and surfaces where the
// task is awaited. The field is not rolled back, so memory keeps the new value.
void storeOrThrow(bool ok, const char* name) {
    if (!ok) throw std::runtime_error(std::string("the settings file could not be written (") + name + ")");
}

}  // namespace

PlayerUiService& PlayerUiService::instance() {
    auto& service = globalService();
    // The constructor is private, so std::make_unique could not call it; new works here because
    // this is a member.
    if (!service) service.reset(new PlayerUiService());
    return *service;
}

// Resets the fields in place instead of replacing the object, so references and signal connections
// held elsewhere stay valid. The values repeat the initialisers in the class, so a changed default
// has to be changed in both places. Emits nothing and leaves the stored settings alone.
void PlayerUiService::resetInstance() {
    PlayerUiService& s = instance();
    s.m_layout = QString::fromUtf8("large");
    s.m_sliderStyle = QString::fromUtf8("thin");
    s.m_hitmoFallback = s.m_volumeFade = s.m_crossfade = true;
    s.m_fadeDurationMs = 400;
    s.m_backgroundOpacity = 0.35;
    s.m_splitDualVocals = true;
    s.m_explicitBadge = false;
    s.m_highQuality = s.m_normalization = s.m_recursiveScan = s.m_autoRescan = true;
}

QCoro::Task<> PlayerUiService::init() {
    const SettingsStore& settings = SettingsStore::instance();
    // An empty optional leaves the field as it was, which is how a missing key keeps its default.
    auto readBool = [&](bool& field, const char* name) {
        if (const auto v = settings.getBool(readKey(name))) field = *v;
    };
    if (const auto v = settings.getString(readKey(kLayoutKey))) m_layout = *v;
    if (const auto v = settings.getString(readKey(kSliderStyleKey))) m_sliderStyle = *v;
    readBool(m_hitmoFallback, kHitmoFallbackKey);
    readBool(m_volumeFade, kVolumeFadeKey);
    readBool(m_crossfade, kCrossfadeKey);
    if (const auto v = settings.getInt(readKey(kVolumeFadeDurationKey))) m_fadeDurationMs = static_cast<int>(*v);
    if (const auto v = settings.getDouble(readKey(kPlayerBackgroundOpacityKey))) m_backgroundOpacity = *v;
    readBool(m_splitDualVocals, kSplitDualVocalsKey);
    readBool(m_explicitBadge, kExplicitBadgeKey);
    readBool(m_highQuality, kHighAudioQualityKey);
    readBool(m_normalization, kVolumeNormalizationKey);
    readBool(m_recursiveScan, kRecursiveFolderScanKey);
    readBool(m_autoRescan, kAutoRescanKey);
    // One signal after the last read, so listeners never see a half-loaded mix of old and stored
    // values.
    Q_EMIT changed();
    co_return;
}

QCoro::Task<> PlayerUiService::setLayout(QString value) {
    m_layout = value;
    Q_EMIT changed();
    storeOrThrow(SettingsStore::instance().setString(key(kLayoutKey), value), kLayoutKey);
    co_return;
}

QCoro::Task<> PlayerUiService::setSliderStyle(QString value) {
    m_sliderStyle = value;
    Q_EMIT changed();
    storeOrThrow(SettingsStore::instance().setString(key(kSliderStyleKey), value), kSliderStyleKey);
    co_return;
}

// The field comes by reference and the name as a bare pointer. With no co_await in the body, both
// are used up before the caller gets the task; a suspension added here would require them to
// outlive it.
QCoro::Task<> PlayerUiService::setFlag(bool& field, bool value, const char* name) {
    field = value;
    Q_EMIT changed();
    storeOrThrow(SettingsStore::instance().setBool(key(name), value), name);
    co_return;
}

// This and the setters below are plain functions that hand on setFlag's task, so awaiting them
// raises its write error.
QCoro::Task<> PlayerUiService::setEnableHitmoFallback(bool v) { return setFlag(m_hitmoFallback, v, kHitmoFallbackKey); }
QCoro::Task<> PlayerUiService::setEnableVolumeFade(bool v) { return setFlag(m_volumeFade, v, kVolumeFadeKey); }
QCoro::Task<> PlayerUiService::setEnableCrossfade(bool v) { return setFlag(m_crossfade, v, kCrossfadeKey); }
QCoro::Task<> PlayerUiService::setShowExplicitBadge(bool v) { return setFlag(m_explicitBadge, v, kExplicitBadgeKey); }
QCoro::Task<> PlayerUiService::setHighAudioQuality(bool v) { return setFlag(m_highQuality, v, kHighAudioQualityKey); }
QCoro::Task<> PlayerUiService::setVolumeNormalization(bool v) {
    return setFlag(m_normalization, v, kVolumeNormalizationKey);
}
QCoro::Task<> PlayerUiService::setRecursiveFolderScan(bool v) {
    return setFlag(m_recursiveScan, v, kRecursiveFolderScanKey);
}
QCoro::Task<> PlayerUiService::setAutoRescanOnLaunch(bool v) { return setFlag(m_autoRescan, v, kAutoRescanKey); }

QCoro::Task<> PlayerUiService::setVolumeFadeDurationMs(int value) {
    m_fadeDurationMs = value;
    Q_EMIT changed();
    storeOrThrow(SettingsStore::instance().setInt(key(kVolumeFadeDurationKey), value), kVolumeFadeDurationKey);
    co_return;
}

QCoro::Task<> PlayerUiService::setPlayerBackgroundOpacity(double value) {
    // The clamped value is what gets stored: 1.3 is kept and written as 1.0.
    m_backgroundOpacity = std::clamp(value, 0.0, 1.0);
    Q_EMIT changed();
    storeOrThrow(SettingsStore::instance().setDouble(key(kPlayerBackgroundOpacityKey), m_backgroundOpacity),
                 kPlayerBackgroundOpacityKey);
    co_return;
}

void PlayerUiService::toggleDualVocals() {
    m_splitDualVocals = !m_splitDualVocals;
    Q_EMIT changed();
    // Written after the current event: two quick toggles both store the final value.
    QTimer::singleShot(0, this, [this] { SettingsStore::instance().setBool(key(kSplitDualVocalsKey), m_splitDualVocals); });
}

// Maps a stored key to the field behind it, or null for a key without a row. The pointer leads
// into this object, so writing through it changes the live setting. The dual vocals key has no row
// and is answered as unknown; a new switch needs one to be reachable by key.
bool* PlayerUiService::flagForKey(const QString& name) {
    struct Row {
        const char* key;
        bool PlayerUiService::*field;
    };
    static const Row rows[] = {
        {kHitmoFallbackKey, &PlayerUiService::m_hitmoFallback},
        {kVolumeFadeKey, &PlayerUiService::m_volumeFade},
        {kCrossfadeKey, &PlayerUiService::m_crossfade},
        {kExplicitBadgeKey, &PlayerUiService::m_explicitBadge},
        {kHighAudioQualityKey, &PlayerUiService::m_highQuality},
        {kVolumeNormalizationKey, &PlayerUiService::m_normalization},
        {kRecursiveFolderScanKey, &PlayerUiService::m_recursiveScan},
        {kAutoRescanKey, &PlayerUiService::m_autoRescan},
    };
    for (const Row& row : rows)
        if (name == QLatin1String(row.key)) return &(this->*row.field);
    return nullptr;
}

bool PlayerUiService::setSwitch(const QString& name, bool value) {
    bool* field = flagForKey(name);
    if (!field) return false;
    // The lambda captures nothing and takes the bytes by value: parameters are copied into the
    // coroutine frame, while captures would stay in the temporary lambda object.
    const QByteArray latin = name.toLatin1();
    // setFlag finishes synchronously; a failed write is logged rather than lost in a dropped task.
    [](PlayerUiService* self, bool* f, bool v, QByteArray k) -> QCoro::Task<> {
        try {
            co_await self->setFlag(*f, v, k.constData());
        } catch (const std::exception& error) {
            qDebug().noquote() << "[PlayerUiService] save error: " + QString::fromUtf8(error.what());
        }
    }(this, field, value, latin);
    // True means the key was known, not that the write succeeded.
    return true;
}

bool PlayerUiService::switchValue(const QString& name) const {
    // flagForKey is non-const because setSwitch writes through its result; here the pointer is
    // only read. An unknown key reads as false, just like a switch that is off.
    bool* field = const_cast<PlayerUiService*>(this)->flagForKey(name);
    return field ? *field : false;
}

}  // namespace sorvane
