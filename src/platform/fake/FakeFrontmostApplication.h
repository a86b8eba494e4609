#pragma once

#include "platform/FrontmostApplication.h"

#include <QHash>
#include <QList>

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

    std::optional<RunningApplication> frontmost;
    QHash<quint64, QString> titles;
    QList<RunningApplication> activated;
    bool activationSucceeds = true;
};
