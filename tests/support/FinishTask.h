#pragma once

#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

#include <memory>

namespace testsupport {

// What the awaiting coroutine reports. It lives on the heap, owned by that coroutine as well,
// because a wait that gives up returns while the coroutine may still be running: it must then
// write into this, never into a frame of the test that is gone.
struct TaskOutcome
{
    bool done = false;
    bool threw = false;
};

template<typename T>
QCoro::Task<> awaitInto(QCoro::Task<T> task, std::shared_ptr<TaskOutcome> outcome)
{
    try {
        co_await std::move(task);
    } catch (...) {
        outcome->threw = true;
    }
    outcome->done = true;
}

} // namespace testsupport

// Runs a task of the code under test to its end, turning the event loop meanwhile; true when
// it ended within the limit without throwing. The limit is that of waitUntil: a task over megabytes of text
// or many thousands of rows passes a limit sized by that work.
template<typename T>
[[nodiscard]] bool finishTask(QCoro::Task<T> &&task, int timeoutMs = 10000)
{
    auto outcome = std::make_shared<testsupport::TaskOutcome>();
    auto awaiting = testsupport::awaitInto(std::move(task), outcome);
    if (!waitUntil([&outcome] { return outcome->done; }, timeoutMs)) {
        ADD_FAILURE() << "the task did not end within " << timeoutMs << " ms";
        return false;
    }
    if (outcome->threw)
        ADD_FAILURE() << "the task threw";
    return !outcome->threw;
}
