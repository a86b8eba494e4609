#pragma once

#include <cstddef>
#include <new>
#include <utility>

namespace engine {

namespace detail {
void *allocateWeights(std::size_t bytes);
void releaseWeights(void *p, std::size_t bytes) noexcept;
} // namespace detail

// Storage for model weights, which the loader overwrites completely: elements are left
// uninitialised (zeroing hundreds of MB first would touch every page twice), and large blocks
// come on huge pages, since faulting in fresh memory page by page dominates a model load.
template<class T>
class WeightAllocator
{
public:
    using value_type = T;

    WeightAllocator() noexcept = default;
    template<class U>
    WeightAllocator(const WeightAllocator<U> &) noexcept
    {
    }

    T *allocate(std::size_t n) { return static_cast<T *>(detail::allocateWeights(n * sizeof(T))); }
    void deallocate(T *p, std::size_t n) noexcept { detail::releaseWeights(p, n * sizeof(T)); }

    template<class U>
    void construct(U *p) noexcept
    {
        ::new (static_cast<void *>(p)) U;
    }
    template<class U, class... Args>
    void construct(U *p, Args &&...args)
    {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }

    template<class U>
    bool operator==(const WeightAllocator<U> &) const noexcept
    {
        return true;
    }
};

} // namespace engine
