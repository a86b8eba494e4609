#pragma once

#include <QString>

// The desktop's file manager.
class FileManager
{
public:
    virtual ~FileManager() = default;
    // Opens the folder of the file with the file selected.
    virtual void reveal(const QString &path) = 0;
};
