/*
 * Fetches audio levels over a method channel and resamples the latest set to the number of bands a
 * caller wants. Each request sent by poll() is answered in onReply(), which stores the levels and
 * signals them. A failed or unusable reply keeps the previous levels, while a NotImplemented one
 * blocks further requests until reset().
 */
#include "audio_spectrum_service.h"

#include <QVariantList>

#include <cmath>

namespace sorvane {

AudioSpectrumService& AudioSpectrumService::instance() {
    static AudioSpectrumService service;
    return service;
}

AudioSpectrumService::AudioSpectrumService()
    : m_channel(std::make_unique<MethodChannel>(QString::fromLatin1(kAudioSpectrumChannel), ChannelSide::Application)) {}

void AudioSpectrumService::reset() {
    m_spectrum.clear();
    m_inFlight = false;
    m_unavailable = false;
    m_lastRequest.invalidate();
}

void AudioSpectrumService::poll() {
    if (m_unavailable || m_inFlight) return;
    if (m_lastRequest.isValid() && m_lastRequest.elapsed() <= 14) return;
    m_lastRequest.restart();
    // Set before the call, so a reply that arrived during it would still leave the flag cleared.
    m_inFlight = true;
    m_channel->invokeMethod(QStringLiteral("getSpectrum"), {}, [this](MethodResult result) { onReply(result); });
}

void AudioSpectrumService::onReply(const MethodResult& result) {
    m_inFlight = false;
    if (result.kind == MethodResult::Kind::NotImplemented) {
        // No capture on the runner side (or no runner): stop asking for good.
        m_unavailable = true;
        Q_EMIT unavailableChanged();
        return;
    }
    if (!result.isSuccess()) return;
    const QVariant& value = result.value;
    QList<double> levels;
    if (value.metaType() == QMetaType::fromType<QList<double>>()) {
        levels = value.value<QList<double>>();
    } else if (value.canConvert<QVariantList>() && value.typeId() != QMetaType::QString &&
               value.typeId() != QMetaType::QByteArray && value.typeId() != QMetaType::QVariantMap &&
               value.typeId() != QMetaType::QVariantHash) {
        const QVariantList list = value.toList();
        levels.reserve(list.size());
        for (const QVariant& item : list) levels.append(item.toDouble());
    } else {
        return;  // not a list
    }
    m_spectrum = levels;
    Q_EMIT spectrumChanged();
}

double AudioSpectrumService::sampleBand(int index, int count) const {
    const int length = static_cast<int>(m_spectrum.size());
    if (length == 0 || count < 1) return 0.0;
    if (count == length) return m_spectrum[qBound(0, index, length - 1)];
    // Maps the band onto the stored levels so that first meets first and last meets last, then
    // interpolates linearly. With 4 levels and 3 bands, index 1 gives p = 1.5, halfway between
    // levels 1 and 2. The max() prevents division by zero for a single band.
    const double p = static_cast<double>(index) / std::max(count - 1, 1) * (length - 1);
    const int lo = qBound(0, static_cast<int>(std::floor(p)), length - 1);
    const int hi = qBound(0, static_cast<int>(std::ceil(p)), length - 1);
    const double fraction = p - std::floor(p);
    return m_spectrum[lo] + (m_spectrum[hi] - m_spectrum[lo]) * fraction;
}

}  // namespace sorvane
