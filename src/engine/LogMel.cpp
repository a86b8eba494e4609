#include "engine/LogMel.h"

#include "engine/ThreadPool.h"

#include <cblas.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {

// Hann-windowed DFT basis: column 2k is the cosine of bin k, column 2k+1 the sine.
const std::vector<float> &dftBasis()
{
    static const std::vector<float> basis = [] {
        std::vector<float> b(static_cast<size_t>(LogMel::kFftSize) * LogMel::kBins * 2);
        for (int n = 0; n < LogMel::kFftSize; ++n) {
            const double w = 0.5 * (1.0 - std::cos(2.0 * std::numbers::pi * n / LogMel::kFftSize));
            for (int k = 0; k < LogMel::kBins; ++k) {
                const double angle = 2.0 * std::numbers::pi * ((static_cast<long>(k) * n) % LogMel::kFftSize)
                    / LogMel::kFftSize;
                b[static_cast<size_t>(n) * LogMel::kBins * 2 + 2 * k] = static_cast<float>(w * std::cos(angle));
                b[static_cast<size_t>(n) * LogMel::kBins * 2 + 2 * k + 1] = static_cast<float>(w * std::sin(angle));
            }
        }
        return b;
    }();
    return basis;
}

} // namespace

MelSpectrogram LogMel::compute(const std::vector<float> &pcm, const std::vector<float> &filters, int nMel,
                               ThreadPool *pool)
{
    const size_t n = pcm.size();
    MelSpectrogram mel;
    mel.nMel = nMel;
    mel.nLen = static_cast<int>((n + kChunkSamples) / kHop);
    // Truncating division, as the reference front end counts the frames of the audio.
    mel.nLenOrg = static_cast<int>(1 + (static_cast<long long>(n) + 200 - 400) / kHop);

    // Reflected start, the audio, then zeros.
    std::vector<float> padded(n + kChunkSamples + kFftSize, 0.0f);
    const size_t reflect = n > 200 ? 200 : (n > 0 ? n - 1 : 0);
    for (size_t k = 0; k < reflect; ++k)
        padded[199 - k] = pcm[1 + k];
    std::copy(pcm.begin(), pcm.end(), padded.begin() + 200);

    const std::vector<float> &basis = dftBasis();
    const int nLen = mel.nLen;
    mel.data.assign(static_cast<size_t>(nMel) * nLen, 0.0f);
    constexpr int kBlock = 256;
    const int blocks = (nLen + kBlock - 1) / kBlock;
    auto body = [&](int b0, int b1) {
        std::vector<float> frames(static_cast<size_t>(kBlock) * kFftSize);
        std::vector<float> spectrum(static_cast<size_t>(kBlock) * kBins * 2);
        std::vector<float> power(static_cast<size_t>(kBlock) * kBins);
        std::vector<float> bands(static_cast<size_t>(kBlock) * nMel);
        for (int block = b0; block < b1; ++block) {
            const int start = block * kBlock;
            const int count = std::min(kBlock, nLen - start);
            for (int i = 0; i < count; ++i)
                std::copy_n(padded.begin() + static_cast<long>(start + i) * kHop, kFftSize,
                            frames.begin() + static_cast<long>(i) * kFftSize);
            cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, count, kBins * 2, kFftSize, 1.0f, frames.data(),
                        kFftSize, basis.data(), kBins * 2, 0.0f, spectrum.data(), kBins * 2);
            for (int i = 0; i < count * kBins; ++i) {
                const float re = spectrum[2 * static_cast<size_t>(i)], im = spectrum[2 * static_cast<size_t>(i) + 1];
                power[static_cast<size_t>(i)] = re * re + im * im;
            }
            cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasTrans, count, nMel, kBins, 1.0f, power.data(), kBins,
                        filters.data(), kBins, 0.0f, bands.data(), nMel);
            for (int i = 0; i < count; ++i)
                for (int m = 0; m < nMel; ++m)
                    mel.data[static_cast<size_t>(m) * nLen + start + i]
                        = std::log10(std::max(bands[static_cast<size_t>(i) * nMel + m], 1e-10f));
        }
    };
    if (pool)
        pool->parallelFor(blocks, body);
    else
        body(0, blocks);
    float mx = -1e30f;
    for (float v : mel.data)
        mx = std::max(mx, v);
    for (float &v : mel.data)
        v = (std::max(v, mx - 8.0f) + 4.0f) / 4.0f;
    return mel;
}

void LogMel::window(const MelSpectrogram &mel, int seek, int frames, float *out)
{
    for (int m = 0; m < mel.nMel; ++m) {
        const float *src = mel.data.data() + static_cast<size_t>(m) * mel.nLen;
        float *dst = out + static_cast<size_t>(m) * frames;
        for (int t = 0; t < frames; ++t) {
            const int f = seek + t;
            dst[t] = (f >= 0 && f < mel.nLen) ? src[f] : 0.0f;
        }
    }
}

} // namespace engine
