#pragma once

#include "platform/FileManager.h"

// The file manager named by the desktop's org.freedesktop.FileManager1 service on the session
// bus (Files, Dolphin, Thunar, Nemo all offer it). Without the service the folder itself is
// opened through the desktop's default handler.
class FreedesktopFileManager : public FileManager
{
public:
    void reveal(const QString &path) override;
};
