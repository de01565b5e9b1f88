#pragma once

#include "core/platform/observable_service.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>

namespace sorvane {

class AudioPlayerService;

struct EqualizerPreset {
    QString name;  // Russian for all but "Bass Boost"
    std::array<double, 10> gains{};
    double bassBoost = 0;

    // The eight presets in the order the sheet shows them; the first is the flat one.
    static const QList<EqualizerPreset>& presets();
    static const EqualizerPreset& flat();
};

// Ten bands, bass boost and reverb; saved in the settings and turned into the player's audio filter.
class EqualizerService : public sorvane::ObservableService {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
    Q_PROPERTY(double bassBoost READ bassBoost NOTIFY changed)
    Q_PROPERTY(double reverb READ reverb NOTIFY changed)
    Q_PROPERTY(QString currentPreset READ currentPreset NOTIFY changed)
    Q_PROPERTY(QList<double> bands READ bands NOTIFY changed)

public:
    static constexpr std::array<int, 10> kFrequencies{31, 62, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
    static inline const QString kCustomPreset = QStringLiteral("Пользовательский");

    static EqualizerService& instance();

    // Keeps the player and loads the stored state (applying it to the player).
    void init(AudioPlayerService* player);
    // Reloads the stored state (a restart in tests).
    void reload();

    QList<double> bands() const { return QList<double>(m_bands.begin(), m_bands.end()); }
    bool enabled() const { return m_enabled; }
    double bassBoost() const { return m_bassBoost; }
    double reverb() const { return m_reverb; }
    QString currentPreset() const { return m_preset; }

    void applyPreset(const EqualizerPreset& preset);
    void setBand(int index, double gain);
    void setBassBoost(double level);
    void setReverb(double level);
    void setEnabled(bool on);
    void reset();

    // The mpv audio filter chain for the current state ("" when off or flat).
    QString filterChain() const;
    Q_INVOKABLE static QString formatFrequency(int hz);

private:
    void commit();
    void save() const;

    QPointer<AudioPlayerService> m_player;
    std::array<double, 10> m_bands{};
    bool m_enabled = false;
    double m_bassBoost = 0;
    double m_reverb = 0;
    QString m_preset = QStringLiteral("Плоский");
};

}  // namespace sorvane
