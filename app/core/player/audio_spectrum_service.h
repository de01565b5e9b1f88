#pragma once

#include "core/platform/method_channel.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>

#include <memory>

namespace sorvane {

// The spectrum of the system's audio output, asked of the runner one request at a time.
class AudioSpectrumService : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<double> spectrum READ spectrum NOTIFY spectrumChanged)
    Q_PROPERTY(bool isUnavailable READ isUnavailable NOTIFY unavailableChanged)

public:
    static AudioSpectrumService& instance();

    // Asks for a new spectrum unless one is in flight, the last request began 14 ms ago or less, or
    // the runner has shown it has no spectrum.
    Q_INVOKABLE void poll();
    Q_INVOKABLE double sampleBand(int index, int count) const;

    QList<double> spectrum() const { return m_spectrum; }
    bool isUnavailable() const { return m_unavailable; }
    bool isRequestInFlight() const { return m_inFlight; }

    // Back to the first-use state (tests).
    void reset();

Q_SIGNALS:
    void spectrumChanged();
    void unavailableChanged();

private:
    AudioSpectrumService();
    void onReply(const MethodResult& result);

    std::unique_ptr<MethodChannel> m_channel;
    QList<double> m_spectrum;
    bool m_inFlight = false;
    bool m_unavailable = false;
    QElapsedTimer m_lastRequest;
};

}  // namespace sorvane
