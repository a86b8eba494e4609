#pragma once

#include "platform/FrontmostApplication.h"

#include <QHash>
#include <QList>
#include <QSemaphore>

#include <memory>

class FakeFrontmostApplication : public FrontmostApplication
{
public:
    std::optional<RunningApplication> frontmostApplication() override { return frontmost; }
    std::optional<QString> windowTitle(const RunningApplication &application) override
    {
        auto it = titles.constFind(application.windowId);
        if (it == titles.cend())
            return std::nullopt;
        return *it;
    }
    bool activate(const RunningApplication &application) override
    {
        activated.append(application);
        if (!activationSucceeds)
            return false;
        frontmost = application;
        return true;
    }

    // Called on a worker thread: it waits for nameGate when one is set, so a test can hold
    // the look-up while it watches the main thread.
    QString desktopEntryName(const RunningApplication &application) const override
    {
        if (nameGate)
            nameGate->acquire();
        return entryNames.value(application.applicationId);
    }

    std::optional<RunningApplication> frontmost;
    QHash<QString, QString> entryNames; // by application id
    std::shared_ptr<QSemaphore> nameGate;
    QHash<quint64, QString> titles;
    QList<RunningApplication> activated;
    bool activationSucceeds = true;
};
