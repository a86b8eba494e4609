#pragma once

#include <TestPaths.h>

#include <QByteArray>
#include <QFile>
#include <QString>

// The engine's fixtures, shared with its own tests.
inline QString engineFixture(const char *name)
{
    return QString::fromStdString(testpaths::data(std::string("engine/") + name));
}

inline QByteArray readFixture(const char *name)
{
    QFile file(engineFixture(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
