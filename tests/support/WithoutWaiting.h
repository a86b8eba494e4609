#pragma once

#include <gtest/gtest.h>

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <future>

// Runs work on a thread of its own. When it is still waiting after a while, whatever it waits
// for is let go by unblock, so a failing test ends instead of hanging.
template<typename Work, typename Unblock>
auto withoutWaiting(Work work, Unblock unblock)
{
    using namespace std::chrono_literals;
    auto result = std::async(std::launch::async, work);
    if (result.wait_for(5s) == std::future_status::timeout) {
        ADD_FAILURE() << "the reader waited on the file";
        unblock();
    }
    return result.get();
}

// Opening a FIFO's write end lets a reader that waits on it go on.
inline void releaseFifo(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0)
        ::close(fd);
}
