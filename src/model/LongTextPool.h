#pragma once

#include <QThread>
#include <QThreadPool>

// A pool of one low-priority thread for work over a note's whole text, which takes seconds on
// a note of megabytes. Each user makes its own once and never destroys it: Qt's painting
// borrows threads of the global pool and waits for them, and a quitting process waits for the
// global pool, so a long job there would stall the window's repaints and the quit.
inline QThreadPool *newLongTextPool()
{
    auto *pool = new QThreadPool;
    pool->setMaxThreadCount(1);
    pool->setThreadPriority(QThread::LowPriority);
    return pool;
}
