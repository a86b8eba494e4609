/*
 * Records every paste shortcut and runs the optional onSend hook, then returns available, so a
 * shortcut is recorded even when sending reports failure.
 */
#pragma once

#include "platform/KeystrokeSender.h"

#include <QList>

#include <functional>

class FakeKeystrokeSender : public KeystrokeSender
{
public:
    bool sendPasteKeystroke(PasteShortcut shortcut) override
    {
        sent.append(shortcut);
        if (onSend)
            onSend(shortcut);
        return available;
    }

    QList<PasteShortcut> sent;
    std::function<void(PasteShortcut)> onSend;
    bool available = true;
};
