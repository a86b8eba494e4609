#pragma once

#include <QCoroTask>

// Runs a store operation whose failure the views do not report (the store keeps its list
// as it was, and the user can try again). The task runs on by itself; nobody awaits it.
template<typename T>
QCoro::Task<> ignoringFailure(QCoro::Task<T> task)
{
    try {
        // A named task: GCC 12 can destroy temporaries of a co_await expression twice.
        co_await task;
    } catch (...) {
    }
}
