#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

// An application window that was in front: where a paste goes back to.
struct RunningApplication
{
    quint64 windowId = 0;
    qint64 processId = 0;  // 0 when the window does not say
    QString applicationId; // reverse-DNS id or lower-cased window class; empty when unknown
    QString name;          // the window class; the desktop entry's name once it is known
    QString windowClass{}; // the window's class as it gives it (WM_CLASS); empty when unknown
    // Further ids the same application goes by: its desktop entry's file id, the entry's
    // StartupWMClass and the window class, lower-cased; without applicationId.
    QStringList otherIds = {};

    bool operator==(const RunningApplication &other) const = default;
};

Q_DECLARE_METATYPE(RunningApplication)
