#pragma once

#include "platform/FrontmostApplication.h"

#include <QHash>
#include <QList>
#include <QSemaphore>
#include <QStringList>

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
    RunningApplication withDesktopEntry(RunningApplication application) const override
    {
        if (nameGate)
            nameGate->acquire();
        if (const QString name = entryNames.value(application.applicationId); !name.isEmpty())
            application.name = name;
        application.otherIds += entryIds.value(application.applicationId);
        return application;
    }

    std::optional<RunningApplication> frontmost;
    QHash<QString, QString> entryNames;   // by application id
    QHash<QString, QStringList> entryIds; // by application id
    std::shared_ptr<QSemaphore> nameGate;
    QHash<quint64, QString> titles;
    QList<RunningApplication> activated;
    bool activationSucceeds = true;
};
