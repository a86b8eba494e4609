#include "engine/WeightAllocator.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace engine::detail {

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kPage = 4096;

std::size_t mappedBytes(std::size_t bytes)
{
    return (bytes + kPage - 1) / kPage * kPage;
}

} // namespace

void *allocateWeights(std::size_t bytes)
{
    if (bytes < kHugePage) {
        void *p = std::malloc(bytes ? bytes : 1);
        if (!p)
            throw std::bad_alloc();
        return p;
    }
    // Over-map by one huge page and trim, so the block starts on a huge-page boundary and the
    // kernel can back all of it but the tail with huge pages; the tail stays small pages, so
    // no more is resident than the weights need.
    const std::size_t size = mappedBytes(bytes);
    void *raw = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
    if (aligned > start)
        munmap(raw, aligned - start);
    const std::uintptr_t end = start + size + kHugePage;
    if (end > aligned + size)
        munmap(reinterpret_cast<void *>(aligned + size), end - (aligned + size));
    void *p = reinterpret_cast<void *>(aligned);
    madvise(p, size, MADV_HUGEPAGE); // only advice: without huge pages the block still works
    return p;
}

void releaseWeights(void *p, std::size_t bytes) noexcept
{
    if (bytes < kHugePage)
        std::free(p);
    else
        munmap(p, mappedBytes(bytes));
}

} // namespace engine::detail
