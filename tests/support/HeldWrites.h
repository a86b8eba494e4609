#pragma once

#include "storage/Database.h"
#include "storage/NoteStore.h"

#include <QSemaphore>

#include <memory>
#include <utility>

namespace testsupport {

// Holds the store's database worker from now until released, or the end of the scope: every
// write handed to it meanwhile is on its way and none has landed, as on a disk slowed to
// seconds, without a clock.
class HeldWrites
{
public:
    explicit HeldWrites(NoteStore &store)
        : m_gate(std::make_shared<QSemaphore>())
    {
        auto holding = store.database()->read([gate = m_gate](SQLite::Database &) { gate->acquire(); });
    }
    HeldWrites(const HeldWrites &) = delete;
    HeldWrites &operator=(const HeldWrites &) = delete;
    ~HeldWrites() { release(); }

    void release()
    {
        if (!std::exchange(m_released, true))
            m_gate->release();
    }

private:
    std::shared_ptr<QSemaphore> m_gate;
    bool m_released = false;
};

} // namespace testsupport
