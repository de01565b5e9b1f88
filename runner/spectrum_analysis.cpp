/*
 * Turns blocks of captured audio into 32 band levels from 0 to 1. mixToMono reduces interleaved
 * frames to the mono samples that append writes into a ring. analyse windows that ring, transforms
 * it in a work buffer, and maps the largest magnitude in each band's bin range to a level.
 * smoothBands and decayBands keep no state here; they update an array the caller holds between
 * rounds.
 */
#include "spectrum_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace sorvane::runner::spectrum {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The Hann window over the ring, computed once (a cosine per sample per packet showed in profiles).
const std::array<float, kRingLength>& hannWindow() {
    static const std::array<float, kRingLength> window = [] {
        std::array<float, kRingLength> w{};
        for (int j = 0; j < kRingLength; ++j) w[j] = static_cast<float>(0.5 * (1.0 - std::cos(2.0 * kPi * j / (kRingLength - 1))));
        return w;
    }();
    return window;
}

}  // namespace

void transformInPlace(std::span<std::complex<float>> a) {
    const std::size_t n = a.size();
    if (n < 2) return;
    // j tracks i with its bits reversed, and i < j swaps each pair once: for n = 8, index 1 swaps
    // with 4, and 4 is then left alone.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t length = 2; length <= n; length <<= 1) {
        const float angle = static_cast<float>(-2.0 * kPi / static_cast<double>(length));
        const std::complex<float> step(std::cos(angle), std::sin(angle));
        const std::size_t half = length / 2;
        for (std::size_t start = 0; start < n; start += length) {
            // Restarting at 1 for each block stops rounding error in the running product from
            // carrying over between blocks.
            std::complex<float> twiddle(1.0f, 0.0f);
            for (std::size_t k = 0; k < half; ++k) {
                const std::complex<float> u = a[start + k];
                const std::complex<float> v = a[start + k + half] * twiddle;
                a[start + k] = u + v;
                a[start + k + half] = u - v;
                twiddle *= step;
            }
        }
    }
}

// Below about 33.3 kHz the rate decides: 16000 Hz gives 7200 Hz, under the 8000 Hz Nyquist limit.
float upperEdgeHz(float sampleRate) { return std::min(0.45f * sampleRate, kHighestEdgeHz); }

std::pair<int, int> bandBinRange(int band, float sampleRate) {
    const float ratio = upperEdgeHz(sampleRate) / kLowestEdgeHz;
    const float binWidth = sampleRate / static_cast<float>(kRingLength);
    const float k = static_cast<float>(band);
    const float bands = static_cast<float>(kBandCount);
    // Edges are spaced geometrically and rounded outward, so low bands can share bins: at 48000 Hz
    // a bin is 46.875 Hz wide, and bands 0 and 1 both scan 1 to 2.
    int lo = static_cast<int>(std::floor(kLowestEdgeHz * std::pow(ratio, k / bands) / binWidth));
    lo = std::max(lo, kLowestBin);
    int hi = static_cast<int>(std::ceil(kLowestEdgeHz * std::pow(ratio, (k + 1.0f) / bands) / binWidth));
    hi = std::min(hi, kHighestBin);
    hi = std::max(hi, lo);
    return {lo, hi};
}

double bandLevel(float peak, int band) {
    // The small addend keeps the logarithm finite at zero peak, giving -140 dB.
    const float decibels = 20.0f * std::log10(peak / kLevelReference + 1e-7f);
    const float tilt = 1.0f + 0.35f * static_cast<float>(band) / static_cast<float>(kBandCount - 1);
    // -56 dB maps to 0 in every band, as the tilt scales after the offset. A peak of 25.6 is -20
    // dB: 0.72 in band 0, about 0.97 in band 31.
    const double level = (static_cast<double>(decibels) + 56.0) / 50.0 * static_cast<double>(tilt);
    return std::clamp(level, 0.0, 1.0);
}

void smoothBands(Bands& stored, const Bands& levels) {
    for (int k = 0; k < kBandCount; ++k) {
        const double next = levels[k];
        const double old = stored[k];
        stored[k] = next > old ? 0.75 * next + 0.25 * old : 0.35 * next + 0.65 * old;
    }
}

void decayBands(Bands& stored) {
    for (double& value : stored) {
        value *= kDecayFactor;
        // Multiplying alone would only creep toward zero; with the floor, a level of 1 reaches
        // exact 0 on the 39th call.
        if (value < kDecayFloor) value = 0.0;
    }
}

void mixToMono(const void* data, int frames, const SampleFormat& format, bool silent, float* mono) {
    if (frames <= 0) return;
    const int channels = format.channels;
    const bool isFloat = format.kind == SampleKind::Float && format.bitsPerSample == 32;
    const bool isInt16 = format.kind == SampleKind::Integer && format.bitsPerSample == 16;
    // Zeros are still written for every frame, so silence pushes older sound out of the ring once
    // appended.
    if (silent || !data || channels <= 0 || (!isFloat && !isInt16)) {
        std::fill(mono, mono + frames, 0.0f);
        return;
    }
    const auto* bytes = static_cast<const unsigned char*>(data);
    const float perChannel = 1.0f / static_cast<float>(channels);
    for (int f = 0; f < frames; ++f) {
        float sum = 0.0f;
        for (int c = 0; c < channels; ++c) {
            const std::size_t index = static_cast<std::size_t>(f) * channels + c;
            if (isFloat) {
                float value;
                std::memcpy(&value, bytes + index * sizeof(float), sizeof value);  // no alignment promise
                sum += value;
            } else {
                std::int16_t value;
                std::memcpy(&value, bytes + index * sizeof(std::int16_t), sizeof value);
                sum += static_cast<float>(value) * (1.0f / 32768.0f);
            }
        }
        mono[f] = sum * perChannel;
    }
}

Bands SpectrumAnalyzer::process(std::span<const float> samples, float sampleRate) {
    append(samples);
    return analyse(sampleRate);
}

void SpectrumAnalyzer::append(std::span<const float> samples) {
    for (const float sample : samples) {
        // After each write the index points at the oldest sample; of a longer input only the last
        // 1024 remain.
        m_ring[m_ringIndex] = sample;
        m_ringIndex = (m_ringIndex + 1) % kRingLength;
    }
}

Bands SpectrumAnalyzer::analyse(float sampleRate) {
    const auto& window = hannWindow();
    for (int j = 0; j < kRingLength; ++j) m_work[j] = {window[j] * m_ring[(m_ringIndex + j) % kRingLength], 0.0f};
    transformInPlace(m_work);

    Bands levels{};
    // Written as a negation so that NaN is rejected along with zero and negative rates.
    if (!(sampleRate > 0.0f)) return levels;
    for (int k = 0; k < kBandCount; ++k) {
        const auto [lo, hi] = bandBinRange(k, sampleRate);
        float peak = 0.0f;
        for (int bin = lo; bin <= hi; ++bin) peak = std::max(peak, std::abs(m_work[bin]));
        levels[k] = bandLevel(peak, k);
    }
    return levels;
}

void SpectrumAnalyzer::reset() {
    // m_work needs no clearing, since analyse overwrites it whole.
    m_ring.fill(0.0f);
    m_ringIndex = 0;
}

}  // namespace sorvane::runner::spectrum
