/*
 * Returns whatever list a test put into applications, unchanged.
 */
#pragma once

#include "platform/RunningApplications.h"

class FakeRunningApplications : public RunningApplications
{
public:
    QList<RunningApplication> runningApplications() override { return applications; }

    QList<RunningApplication> applications;
};
