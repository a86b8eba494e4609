#pragma once

class QUrl;

// The desktop's handler for web addresses: the user's browser.
class UrlOpener
{
public:
    virtual ~UrlOpener() = default;
    virtual void open(const QUrl &url) = 0;
};
