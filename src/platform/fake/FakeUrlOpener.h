#pragma once

#include "platform/UrlOpener.h"

#include <QList>
#include <QUrl>

// Records the addresses that would have been opened.
class FakeUrlOpener : public UrlOpener
{
public:
    void open(const QUrl &url) override { opened.append(url); }

    QList<QUrl> opened;
};
