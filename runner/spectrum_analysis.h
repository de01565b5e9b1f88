#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <span>
#include <utility>

namespace sorvane::runner::spectrum {

inline constexpr int kBandCount = 32;
inline constexpr int kRingLength = 1024;
inline constexpr int kLowestBin = 1;
inline constexpr int kHighestBin = 511;
inline constexpr float kLowestEdgeHz = 40.0f;
inline constexpr float kHighestEdgeHz = 15000.0f;
inline constexpr float kLevelReference = 256.0f;
inline constexpr double kDecayFactor = 0.85;
inline constexpr double kDecayFloor = 0.002;

using Bands = std::array<double, kBandCount>;

// Forward DFT (exponent -2πi/n) in place, iterative radix 2; the length must be a power of two.
void transformInPlace(std::span<std::complex<float>> values);

// The upper edge of the highest band: 0.45 × rate, at most 15 kHz.
float upperEdgeHz(float sampleRate);
// Inclusive FFT bin range [lo, hi] that band `band` scans at `sampleRate`.
std::pair<int, int> bandBinRange(int band, float sampleRate);
// 0..1 level of a band whose largest bin magnitude is `peak`, with the tilt that lifts the high bands.
double bandLevel(float peak, int band);
// Rise fast (0.75 new), fall slower (0.35 new) toward `levels`.
void smoothBands(Bands& stored, const Bands& levels);
// One wait without captured audio: ×0.85, and what falls under 0.002 becomes 0.
void decayBands(Bands& stored);

// How a captured packet's samples are stored.
enum class SampleKind { Float, Integer, Other };
struct SampleFormat {
    SampleKind kind = SampleKind::Other;
    int channels = 0;
    int bitsPerSample = 0;
    int sampleRate = 0;
};
// Mean of the channels of each frame: 32-bit floats as they are, 16-bit integers scaled by 2^-15;
// silence (no data, the silent flag, any other format) gives zeros.
void mixToMono(const void* data, int frames, const SampleFormat& format, bool silent, float* mono);

// The last kRingLength mono samples and the raw band levels computed over them.
class SpectrumAnalyzer {
public:
    // Appends `samples`, then windows the ring (Hann, oldest to newest), transforms it and returns the
    // unsmoothed level of each band.
    Bands process(std::span<const float> samples, float sampleRate);
    // The two halves of process(): a capture that drains several packets at once transforms once.
    void append(std::span<const float> samples);
    Bands analyse(float sampleRate);
    void reset();

private:
    std::array<float, kRingLength> m_ring{};
    int m_ringIndex = 0;
    std::array<std::complex<float>, kRingLength> m_work{};
};

}  // namespace sorvane::runner::spectrum
