#pragma once

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

// The result of work done on another thread, or the exception it threw, carried back as it is
// (QtConcurrent and QFuture would wrap anything that is not a QException).
template<typename R>
struct WorkerOutcome
{
    using Stored = std::conditional_t<std::is_void_v<R>, std::monostate, R>;
    std::optional<Stored> value;
    std::exception_ptr error;

    // Runs work and keeps its result or its exception.
    template<typename Work>
    static WorkerOutcome capture(Work &&work)
    {
        WorkerOutcome outcome;
        try {
            if constexpr (std::is_void_v<R>) {
                work();
                outcome.value.emplace();
            } else {
                outcome.value.emplace(work());
            }
        } catch (...) {
            outcome.error = std::current_exception();
        }
        return outcome;
    }

    // The result, or the exception thrown again on this thread.
    R take()
    {
        if (error)
            std::rethrow_exception(error);
        if constexpr (!std::is_void_v<R>)
            return std::move(*value);
    }
};
