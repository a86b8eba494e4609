/*
 * Holds one instance of each fake platform service, together with the real system clock and the Qt
 * scheduler, and hands out an AppPlatform that points at them. The members own the services;
 * platform only copies their addresses. A FakeDesktop must therefore outlive every AppPlatform it
 * returns, and the settings and profile passed in must outlive that AppPlatform too.
 */
#pragma once

#include "app/AppPlatform.h"
#include "app/QtScheduler.h"
#include "platform/fake/FakeAudioInput.h"
#include "platform/fake/FakeClipboard.h"
#include "platform/fake/FakeEventSounds.h"
#include "platform/fake/FakeFrontmostApplication.h"
#include "platform/fake/FakeKeyGrabber.h"
#include "platform/fake/FakeKeyMonitor.h"
#include "platform/fake/FakeKeystrokeSender.h"
#include "platform/fake/FakePermissionsBackend.h"
#include "platform/fake/FakeScreenCaptureTool.h"
#include "platform/fake/FakeScreenInfo.h"
#include "platform/system/SystemClock.h"

// The desktop a view benchmark's coordinator runs on: fakes for everything but the clock and
// the main loop, so only the views' own work is measured.
struct FakeDesktop
{
    FakeAudioInput audio;
    FakePermissionsBackend permissions;
    FakeFrontmostApplication frontmost;
    FakeClipboard clipboard;
    FakeKeystrokeSender keystrokes;
    FakeEventSounds sounds;
    FakeScreenCaptureTool screenCapture;
    FakeKeyGrabber grabber;
    FakeKeyMonitor monitor;
    FakeScreenInfo screens;
    SystemClock clock;
    QtScheduler scheduler;

    // Each call returns a new AppPlatform over the same members, so every caller shares the fakes'
    // state.
    AppPlatform platform(Settings &settings, UserProfile &profile, const QString &databasePath)
    {
        AppPlatform platform;
        platform.audioInput = &audio;
        platform.permissions = &permissions;
        platform.frontmost = &frontmost;
        platform.clipboard = &clipboard;
        platform.keystrokes = &keystrokes;
        platform.sounds = &sounds;
        platform.screenCapture = &screenCapture;
        platform.keyGrabber = &grabber;
        platform.keyMonitor = &monitor;
        platform.screens = &screens;
        platform.clock = &clock;
        platform.scheduler = &scheduler;
        platform.settings = &settings;
        platform.profile = &profile;
        platform.databasePath = databasePath;
        return platform;
    }
};
