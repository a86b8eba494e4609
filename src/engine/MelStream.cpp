/*
 * Produces the same log-mel values as LogMel::compute while holding only part of a recording,
 * reading a SampleSource in chunks. The constructor walks the whole source once to learn its
 * length and largest raw value, then rewinds. window() then computes blocks of kBlockFrames frames
 * on demand, caches them in m_blocks and drops the samples behind the current window. Blocks are
 * cut at the same boundaries and pass through LogMel::rawBlock and LogMel::scaled, so each value
 * matches the whole-recording path. Moving back past the held samples forces a re-read from the
 * source's start.
 */
#include "engine/MelStream.h"

#include "engine/LogMel.h"
#include "engine/SampleSource.h"
#include "engine/ThreadPool.h"

#include <algorithm>

namespace engine {

namespace {
constexpr size_t kReadSamples = 65536;
// Blocks computed together in the first walk (their samples held at once: about 2.6 s of audio).
constexpr int kBlocksPerBatch = 64;
} // namespace

MelStream::MelStream(SampleSource &source, const std::vector<float> &filters, int bandCount, ThreadPool *pool)
    : m_source(source)
    , m_filters(filters)
    , m_bandCount(bandCount)
    , m_pool(pool)
{
    // First walk: the number of samples and the loudest frame.
    restart();
    std::vector<Block> batch;
    // Each pass computes 64 blocks, folds their raw values into m_max and discards the samples
    // before the next batch.
    for (int first = 0;; first += kBlocksPerBatch) {
        computeBlocks(first, first + kBlocksPerBatch, batch);
        for (const Block &b : batch)
            for (float v : b.raw)
                m_max = std::max(m_max, v);
        // Drops the padded samples before the next batch's first block, so memory stays at about
        // one batch.
        discard(static_cast<size_t>(first + kBlocksPerBatch) * LogMel::kBlockFrames * LogMel::kHop);
        // Until the end is reached m_frameCount is not known, so the loop keeps going until the
        // source runs dry and the batches cover every frame.
        if (m_samplesKnown && (first + kBlocksPerBatch) * LogMel::kBlockFrames >= m_frameCount)
            break;
    }
    // Rewinds for window(); m_max, m_samples and the frame counts survive restart.
    restart();
}

void MelStream::restart()
{
    m_source.rewind();
    m_buffer.clear();
    m_blocks.clear();
    m_bufferStart = 0;
    m_sourceDone = false;
    // The reflected start needs the first 201 samples; a recording of n <= 200 samples reflects n - 1.
    std::vector<float> head(LogMel::kPadding + 1);
    // Reads up to kPadding + 1 samples, looping because read may return fewer than asked; a zero
    // read means the source is exhausted.
    size_t got = 0;
    while (got < head.size()) {
        const size_t n = m_source.read(head.data() + got, head.size() - got);
        if (n == 0) {
            m_sourceDone = true;
            break;
        }
        got += n;
    }
    m_pcmRead = got;
    // Same reflection as LogMel::compute: padded index kPadding - 1 - k takes sample 1 + k, so
    // m_buffer starts at padded index 0.
    const size_t reflect = got > LogMel::kPadding ? LogMel::kPadding : (got > 0 ? got - 1 : 0);
    m_buffer.assign(LogMel::kPadding, 0.0f);
    for (size_t k = 0; k < reflect; ++k)
        m_buffer[LogMel::kPadding - 1 - k] = head[1 + k];
    m_buffer.insert(m_buffer.end(), head.begin(), head.begin() + static_cast<long>(got));
    // A source shorter than the head reveals its length here; later restarts keep the length first
    // recorded.
    if (m_sourceDone && !m_samplesKnown) {
        m_samples = got;
        m_samplesKnown = true;
    }
}

void MelStream::fill(size_t end)
{
    // end is a padded index, which counts the kPadding reflected samples, not a source sample
    // count.
    while (m_bufferStart + m_buffer.size() < end) {
        if (m_sourceDone) {
            // After the source ends, everything up to end is zeros, matching the zero tail of
            // LogMel::compute.
            m_buffer.resize(end - m_bufferStart, 0.0f);
            break;
        }
        const size_t old = m_buffer.size();
        m_buffer.resize(old + kReadSamples);
        const size_t n = m_source.read(m_buffer.data() + old, kReadSamples);
        m_buffer.resize(old + n);
        m_pcmRead += n;
        // Only a zero read marks the end; m_pcmRead, which started with the head samples, is then
        // the length.
        if (n == 0) {
            m_sourceDone = true;
            if (!m_samplesKnown) {
                m_samples = m_pcmRead;
                m_samplesKnown = true;
            }
        }
    }
    // Recomputed on every fill once the length is known. For example, 16000 samples give 3100
    // frames, 99 of them audio.
    if (m_samplesKnown) {
        m_frameCount = LogMel::frameCount(m_samples);
        m_audioFrameCount = LogMel::audioFrameCount(m_samples);
    }
}

void MelStream::discard(size_t begin)
{
    if (begin <= m_bufferStart)
        return;
    // Capped at the buffer size, so a begin past the buffered samples just empties the buffer and
    // m_bufferStart moves by the amount dropped.
    const size_t drop = std::min(begin - m_bufferStart, m_buffer.size());
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<long>(drop));
    m_bufferStart += drop;
}

int MelStream::blockCount(int index) const
{
    // Frames in block index. The last block is partial: with 3100 frames, block 12 holds 3100 -
    // 3072 = 28.
    return std::min(LogMel::kBlockFrames, m_frameCount - index * LogMel::kBlockFrames);
}

void MelStream::computeBlocks(int first, int last, std::vector<Block> &out)
{
    // The last frame of a block reads up to kFftSize samples past its start.
    fill(static_cast<size_t>(last * LogMel::kBlockFrames - 1) * LogMel::kHop + LogMel::kFftSize);
    if (!m_samplesKnown) {
        // Still inside the audio: every block is whole (the 30 s of padding follow the audio).
    } else {
        // Clamped to ceil(frameCount / kBlockFrames) blocks; out is empty when first already lies
        // past the end.
        last = std::min(last, (m_frameCount + LogMel::kBlockFrames - 1) / LogMel::kBlockFrames);
    }
    out.assign(static_cast<size_t>(std::max(0, last - first)), Block());
    auto body = [&](int b0, int b1) {
        std::vector<float> scratch;
        for (int b = b0; b < b1; ++b) {
            Block &block = out[static_cast<size_t>(b)];
            block.index = first + b;
            // While the length is unknown, the fill above did not reach the end of the source, so
            // each requested block is whole.
            const int count = m_samplesKnown ? blockCount(block.index) : LogMel::kBlockFrames;
            block.raw.resize(static_cast<size_t>(count) * m_bandCount);
            const size_t start = static_cast<size_t>(block.index) * LogMel::kBlockFrames * LogMel::kHop;
            // Needs start >= m_bufferStart; window() restarts when the samples it needs were
            // discarded. Workers only read the shared buffer, and each writes its own Block.
            LogMel::rawBlock(m_buffer.data() + (start - m_bufferStart), count, m_filters, m_bandCount,
                             block.raw.data(), scratch);
        }
    };
    if (m_pool)
        m_pool->parallelFor(static_cast<int>(out.size()), body);
    else
        body(0, static_cast<int>(out.size()));
}

void MelStream::window(int seek, int frames, float *out)
{
    std::fill(out, out + static_cast<size_t>(m_bandCount) * frames, 0.0f);
    // Clamped to the stored frames; an empty range leaves out all zeros.
    const int begin = std::max(0, seek), end = std::min(seek + frames, m_frameCount);
    if (begin >= end)
        return;
    // Blocks touching [begin, end). With seek 3000, 3000 frames and 3100 stored, end is 3100, so
    // blocks 11 and 12 are used and lastBlock is 13.
    const int firstBlock = begin / LogMel::kBlockFrames, lastBlock = (end - 1) / LogMel::kBlockFrames + 1;
    // Cached blocks wholly before this window are no longer needed.
    while (!m_blocks.empty() && m_blocks.front().index < firstBlock)
        m_blocks.pop_front();
    if (!m_blocks.empty() && m_blocks.front().index != firstBlock)
        m_blocks.clear(); // moved backwards past what is held: not how windows move
    const int computedUpTo = m_blocks.empty() ? firstBlock : m_blocks.back().index + 1;
    if (computedUpTo < lastBlock) {
        // The samples at computedUpTo were discarded, so the source is read again from its start.
        if (m_bufferStart > static_cast<size_t>(computedUpTo) * LogMel::kBlockFrames * LogMel::kHop)
            restart();
        std::vector<Block> fresh;
        computeBlocks(computedUpTo, lastBlock, fresh);
        for (Block &b : fresh)
            m_blocks.push_back(std::move(b));
    }
    // Copies only frames inside [begin, end), scaled against the whole recording's maximum, into
    // the band-major out offset by seek.
    for (const Block &block : m_blocks) {
        const int blockStart = block.index * LogMel::kBlockFrames;
        const int count = static_cast<int>(block.raw.size()) / m_bandCount;
        for (int i = std::max(0, begin - blockStart); i < count && blockStart + i < end; ++i)
            for (int m = 0; m < m_bandCount; ++m)
                out[static_cast<size_t>(m) * frames + (blockStart + i - seek)] =
                    LogMel::scaled(block.raw[static_cast<size_t>(i) * m_bandCount + m], m_max);
    }
    // Samples before this window's first block are dropped, so a later window that starts earlier
    // needs a restart.
    discard(static_cast<size_t>(firstBlock) * LogMel::kBlockFrames * LogMel::kHop);
}

} // namespace engine
