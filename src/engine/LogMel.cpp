/*
 * Computes the log-mel front end for a whole recording. It pads the samples, cuts them into
 * overlapping frames, and turns each block of frames into log10 mel energies with two BLAS matrix
 * products. compute() splits the frames into blocks of kBlockFrames, runs rawBlock on them in
 * parallel and stores the results band-major. It then clamps and scales every value against the
 * recording's largest. window() copies a range of frames out for the encoder.
 */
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
    // Built once on first use and shared. Rows are sample positions n, so a row-major frames
    // matrix times this basis gives every bin's cosine and sine sums.
    static const std::vector<float> basis = [] {
        std::vector<float> b(static_cast<size_t>(LogMel::kFftSize) * LogMel::kBins * 2);
        for (int n = 0; n < LogMel::kFftSize; ++n) {
            // Periodic Hann window (divides by kFftSize, not kFftSize - 1), folded into the basis
            // so the frames need no separate windowing step.
            const double w = 0.5 * (1.0 - std::cos(2.0 * std::numbers::pi * n / LogMel::kFftSize));
            for (int k = 0; k < LogMel::kBins; ++k) {
                // k * n is reduced modulo kFftSize first, keeping the angle below 2π so cos and
                // sin get small arguments.
                const double angle = 2.0 * std::numbers::pi *
                    ((static_cast<long>(k) * n) % LogMel::kFftSize) / LogMel::kFftSize;
                b[static_cast<size_t>(n) * LogMel::kBins * 2 + 2 * k] =
                    static_cast<float>(w * std::cos(angle));
                b[static_cast<size_t>(n) * LogMel::kBins * 2 + 2 * k + 1] =
                    static_cast<float>(w * std::sin(angle));
            }
        }
        return b;
    }();
    return basis;
}

} // namespace

void LogMel::rawBlock(const float *padded, int count, const std::vector<float> &filters, int bandCount,
                      float *out, std::vector<float> &scratch)
{
    const size_t framesSize = static_cast<size_t>(kBlockFrames) * kFftSize;
    const size_t spectrumSize = static_cast<size_t>(kBlockFrames) * kBins * 2;
    const size_t powerSize = static_cast<size_t>(kBlockFrames) * kBins;
    // scratch is split into four consecutive regions: frames, interleaved spectra, power and mel
    // bands. Each is sized for a full block even when count is smaller.
    scratch.resize(framesSize + spectrumSize + powerSize + static_cast<size_t>(kBlockFrames) * bandCount);
    float *frames = scratch.data(), *spectrum = frames + framesSize, *power = spectrum + spectrumSize;
    float *bands = power + powerSize;
    // Frames overlap (400 samples every 160), so each one is copied into its own row to form a
    // dense count x kFftSize matrix.
    for (int i = 0; i < count; ++i)
        std::copy_n(padded + static_cast<size_t>(i) * kHop, kFftSize,
                    frames + static_cast<size_t>(i) * kFftSize);
    // One product gives all count spectra: (count x 400) times (400 x 2*201), leaving a re, im
    // pair per bin.
    cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, count, kBins * 2, kFftSize, 1.0f, frames, kFftSize,
                dftBasis().data(), kBins * 2, 0.0f, spectrum, kBins * 2);
    for (int i = 0; i < count * kBins; ++i) {
        const float re = spectrum[2 * static_cast<size_t>(i)], im = spectrum[2 * static_cast<size_t>(i) + 1];
        power[i] = re * re + im * im;
    }
    // filters is read as bandCount rows of kBins weights, hence the transpose; bands becomes count
    // x bandCount.
    cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasTrans, count, bandCount, kBins, 1.0f, power, kBins,
                filters.data(), kBins, 0.0f, bands, bandCount);
    // The 1e-10 floor keeps log10 finite on silent frames, so raw values are never below -10.
    for (int i = 0; i < count * bandCount; ++i)
        out[i] = std::log10(std::max(bands[i], 1e-10f));
}

LogMelEnergies LogMel::compute(const std::vector<float> &pcm, const std::vector<float> &filters,
                               int bandCount, ThreadPool *pool)
{
    const size_t n = pcm.size();
    LogMelEnergies mel;
    mel.bandCount = bandCount;
    // frameCount includes 30 s of silence. One second of 16000 samples gives (16000 + 480000) /
    // 160 = 3100 frames, while audioFrameCount gives 1 + (16000 + 200 - 400) / 160 = 99.
    mel.frameCount = frameCount(n);
    mel.audioFrameCount = audioFrameCount(n);

    // Reflected start, the audio, then zeros.
    std::vector<float> padded(n + kChunkSamples + kFftSize, 0.0f);
    // Mirrors without repeating sample 0: padded[199 - k] = pcm[1 + k]. A recording of n <= 200
    // samples can mirror only n - 1, which leaves the earliest slots zero; an empty one mirrors
    // nothing.
    const size_t reflect = n > kPadding ? kPadding : (n > 0 ? n - 1 : 0);
    for (size_t k = 0; k < reflect; ++k)
        padded[kPadding - 1 - k] = pcm[1 + k];
    std::copy(pcm.begin(), pcm.end(), padded.begin() + kPadding);

    const int frames = mel.frameCount;
    mel.data.assign(static_cast<size_t>(bandCount) * frames, 0.0f);
    // Rounded up: 3100 frames make 13 blocks, and the last one holds 28 frames.
    const int blocks = (frames + kBlockFrames - 1) / kBlockFrames;
    // Each worker keeps its own scratch and raw buffers. Blocks write disjoint frame columns of
    // mel.data, so no locking is needed.
    auto body = [&](int b0, int b1) {
        std::vector<float> scratch, raw(static_cast<size_t>(kBlockFrames) * bandCount);
        for (int block = b0; block < b1; ++block) {
            const int start = block * kBlockFrames;
            const int count = std::min(kBlockFrames, frames - start);
            rawBlock(padded.data() + static_cast<size_t>(start) * kHop, count, filters, bandCount, raw.data(),
                     scratch);
            // raw is frame-major, so it is transposed into the band-major layout of
            // LogMelEnergies.
            for (int i = 0; i < count; ++i)
                for (int m = 0; m < bandCount; ++m)
                    mel.data[static_cast<size_t>(m) * frames + start + i] =
                        raw[static_cast<size_t>(i) * bandCount + m];
        }
    };
    if (pool)
        pool->parallelFor(blocks, body);
    else
        body(0, blocks);
    // Clamping needs the maximum over the whole recording, so it waits until every block is done.
    float largest = -1e30f;
    for (float v : mel.data)
        largest = std::max(largest, v);
    for (float &v : mel.data)
        v = scaled(v, largest);
    return mel;
}

void LogMel::window(const LogMelEnergies &mel, int seek, int frames, float *out)
{
    for (int m = 0; m < mel.bandCount; ++m) {
        const float *src = mel.data.data() + static_cast<size_t>(m) * mel.frameCount;
        float *dst = out + static_cast<size_t>(m) * frames;
        for (int t = 0; t < frames; ++t) {
            const int f = seek + t;
            // Out-of-range frames become 0, not the scaled value of silence.
            dst[t] = (f >= 0 && f < mel.frameCount) ? src[f] : 0.0f;
        }
    }
}

} // namespace engine
