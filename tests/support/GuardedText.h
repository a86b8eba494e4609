#pragma once

#include <QString>

#include <sys/mman.h>
#include <unistd.h>

// A text of the given length of which only the first pages can be read (four unless told):
// reading past them ends the process. The readable pages hold the head, repeated to fill them.
class GuardedText
{
public:
    GuardedText(const QString &head, qsizetype length, qsizetype readablePages = 4)
    {
        const qsizetype page = sysconf(_SC_PAGESIZE);
        m_bytes = (length * qsizetype(sizeof(QChar)) + page - 1) / page * page;
        m_memory = mmap(nullptr, size_t(m_bytes), PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        mprotect(m_memory, size_t(readablePages * page), PROT_READ | PROT_WRITE);
        auto *characters = static_cast<QChar *>(m_memory);
        const qsizetype readable = readablePages * page / qsizetype(sizeof(QChar));
        for (qsizetype i = 0; i < readable; ++i)
            characters[i] = head.at(i % head.size());
        m_text = QString::fromRawData(characters, length);
    }
    ~GuardedText() { munmap(m_memory, size_t(m_bytes)); }
    GuardedText(const GuardedText &) = delete;
    GuardedText &operator=(const GuardedText &) = delete;

    const QString &text() const { return m_text; }

private:
    void *m_memory = nullptr;
    qsizetype m_bytes = 0;
    QString m_text;
};
