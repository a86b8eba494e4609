#pragma once

#include "platform/UrlOpener.h"

// Opens addresses with the desktop's default handler (xdg-open on X11).
class DesktopUrlOpener : public UrlOpener
{
public:
    void open(const QUrl &url) override;
};
