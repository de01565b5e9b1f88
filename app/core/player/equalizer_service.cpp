/*
 * Holds the equalizer state, persists it in the settings store and renders it as an mpv filter
 * string for the player. Setters clamp their input and end in commit(), which saves, hands the new
 * chain to the player and emits changed(). reload() goes the other way, from the settings to the
 * player, without saving. init() must run before the player receives any filter; until then
 * changes are only stored and signalled.
 */
#include "equalizer_service.h"

#include "core/platform/settings_store.h"
#include "core/player/audio_player_service.h"

#include <QStringList>

#include <cmath>

namespace sorvane {
namespace {

const QString kEnabledKey = QStringLiteral("sorvane_equalizer_enabled");
const QString kBandsKey = QStringLiteral("sorvane_equalizer_bands");
const QString kBassKey = QStringLiteral("sorvane_equalizer_bass_boost");
const QString kReverbKey = QStringLiteral("sorvane_equalizer_reverb");
const QString kPresetKey = QStringLiteral("sorvane_equalizer_preset");

// Full bass boost raises the low shelf by this much.
constexpr double kBassBoostMaxDb = 12.0;

QString number(double value) {
    // QString::number is locale-independent, as mpv's option parser needs.
    return QString::number(std::round(value * 100.0) / 100.0, 'g', 6);
}

}  // namespace

const QList<EqualizerPreset>& EqualizerPreset::presets() {
    // Gains follow the order of kFrequencies, in dB. The flat preset must stay first because
    // flat() returns the first entry.
    static const QList<EqualizerPreset> table{
        {QStringLiteral("Плоский"), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
        {QStringLiteral("Bass Boost"), {4.5, 3.8, 2.5, 1.0, 0, 0, 0, 0, 0.5, 1.0}, 0.35},
        {QStringLiteral("Электроника"), {5.0, 4.0, 2.0, 0, -1.5, 2.0, 1.0, 3.0, 4.5, 5.0}, 0.3},
        {QStringLiteral("Рок"), {4.5, 3.0, -1.0, -2.0, 1.0, 2.5, 4.0, 4.5, 4.0, 3.5}, 0.2},
        {QStringLiteral("Вокал"), {-2.0, -1.5, -1.0, 2.0, 4.5, 4.5, 3.5, 2.0, 0.5, -1.0}, 0},
        {QStringLiteral("Поп"), {-1.5, 1.5, 3.5, 4.0, 3.0, 0, -1.0, -1.5, 1.5, 2.0}, 0.2},
        {QStringLiteral("Джаз"), {3.0, 2.0, 0, 1.5, -1.5, -1.5, 0, 1.5, 3.0, 3.5}, 0.1},
        {QStringLiteral("Высокие частоты"), {0, 0, 0, 0, 0, 1.0, 3.0, 5.0, 6.0, 7.0}, 0},
    };
    return table;
}

const EqualizerPreset& EqualizerPreset::flat() { return presets().first(); }

EqualizerService& EqualizerService::instance() {
    static EqualizerService service;
    return service;
}

void EqualizerService::init(AudioPlayerService* player) {
    m_player = player;
    reload();
}

void EqualizerService::reload() {
    const SettingsStore& settings = SettingsStore::instance();
    m_enabled = settings.getBool(kEnabledKey).value_or(false);
    m_bassBoost = qBound(0.0, settings.getDouble(kBassKey).value_or(0.0), 1.0);
    m_reverb = qBound(0.0, settings.getDouble(kReverbKey).value_or(0.0), 1.0);
    m_preset = settings.getString(kPresetKey).value_or(EqualizerPreset::flat().name);
    // Cleared first, so a short list or an entry that fails to parse leaves its band at 0 dB
    // instead of the earlier gain.
    m_bands.fill(0.0);
    const QStringList stored = settings.getStringList(kBandsKey).value_or(QStringList());
    for (int i = 0; i < 10 && i < stored.size(); ++i) {
        bool ok = false;
        const double gain = stored[i].toDouble(&ok);
        if (ok && std::isfinite(gain)) m_bands[static_cast<size_t>(i)] = qBound(-12.0, gain, 12.0);
    }
    // The QPointer turns null when the player is destroyed, so this service may outlive it.
    if (m_player) m_player->setAudioFilter(filterChain());
    Q_EMIT changed();
}

QString EqualizerService::filterChain() const {
    if (!m_enabled) return {};
    QStringList filters;
    for (size_t i = 0; i < m_bands.size(); ++i) {
        // Bands this close to 0 dB get no filter, so a flat setting without bass boost ends in an
        // empty chain.
        if (std::abs(m_bands[i]) < 0.01) continue;
        // One peaking filter an octave wide per band.
        filters << QStringLiteral("equalizer=f=%1:t=o:w=1:g=%2").arg(kFrequencies[i]).arg(number(m_bands[i]));
    }
    // The boost is a fraction of the maximum: 0.35 gives 0.35 * 12 = 4.2, hence
    // "bass=g=4.2:f=100:w=0.6".
    if (m_bassBoost >= 0.01) filters << QStringLiteral("bass=g=%1:f=100:w=0.6").arg(number(m_bassBoost * kBassBoostMaxDb));
    if (filters.isEmpty()) return {};
    // The commas chain the filters in series inside one lavfi graph, bands first and bass last.
    return QStringLiteral("lavfi=[%1]").arg(filters.join(QLatin1Char(',')));
}

QString EqualizerService::formatFrequency(int hz) {
    if (hz < 1000) return QString::number(hz);
    // Integer division drops the remainder: 16000 becomes "16k", and 1500 would become "1k".
    return QString::number(hz / 1000) + QLatin1Char('k');
}

void EqualizerService::applyPreset(const EqualizerPreset& preset) {
    m_preset = preset.name;
    for (size_t i = 0; i < m_bands.size(); ++i) m_bands[i] = qBound(-12.0, preset.gains[i], 12.0);
    m_bassBoost = qBound(0.0, preset.bassBoost, 1.0);
    commit();
}

void EqualizerService::setBand(int index, double gain) {
    if (index < 0 || index >= static_cast<int>(m_bands.size())) return;
    // NaN has no order, so qBound could not clamp it; non-finite gains become 0 before the clamp.
    m_bands[static_cast<size_t>(index)] = qBound(-12.0, std::isfinite(gain) ? gain : 0.0, 12.0);
    m_preset = kCustomPreset;
    commit();
}

void EqualizerService::setBassBoost(double level) {
    m_bassBoost = qBound(0.0, std::isfinite(level) ? level : 0.0, 1.0);
    commit();
}

void EqualizerService::setReverb(double level) {
    m_reverb = qBound(0.0, std::isfinite(level) ? level : 0.0, 1.0);
    commit();
}

void EqualizerService::setEnabled(bool on) {
    m_enabled = on;
    commit();
}

void EqualizerService::reset() {
    // applyPreset() leaves reverb alone but commits, so zeroing it first covers both changes with
    // one save and one signal. The enabled flag keeps its value.
    m_reverb = 0;
    applyPreset(EqualizerPreset::flat());
}

void EqualizerService::commit() {
    // Saved before the signal, so a listener that reads the settings finds the new values.
    save();
    if (m_player) m_player->setAudioFilter(filterChain());
    Q_EMIT changed();
}

void EqualizerService::save() const {
    SettingsStore& settings = SettingsStore::instance();
    QStringList bands;
    for (double gain : m_bands) bands << QString::number(gain, 'g', 6);
    settings.setBool(kEnabledKey, m_enabled);
    settings.setStringList(kBandsKey, bands);
    settings.setDouble(kBassKey, m_bassBoost);
    settings.setDouble(kReverbKey, m_reverb);
    settings.setString(kPresetKey, m_preset);
}

}  // namespace sorvane
