/*
 * Records each path passed to reveal, in call order and with duplicates, for a test to read back.
 */
#pragma once

#include "platform/FileManager.h"

#include <QStringList>

// Records what would have been revealed.
class FakeFileManager : public FileManager
{
public:
    void reveal(const QString &path) override { m_revealed.append(path); }
    const QStringList &revealed() const { return m_revealed; }

private:
    QStringList m_revealed;
};
