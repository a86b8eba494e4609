#pragma once

#include "model/Settings.h"

#include <QDir>
#include <QString>
#include <QWidget>

// Pictures of the media views for review, in both looks.
inline void saveShot(QWidget &widget, const QString &name)
{
    const QString folder = QStringLiteral(VELLICOT_BINARY_DIR "/shots");
    QDir().mkpath(folder);
    widget.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Renders the widget once per look; `build` makes it afresh, as the window does on a change.
template<typename Build>
void saveShotsInBothLooks(const QString &name, Build build)
{
    for (const char *look : {"light", "dark"}) {
        Settings::shared().setValue(QStringLiteral("appAppearance"), QString::fromLatin1(look));
        auto widget = build();
        widget->ensurePolished();
        widget->adjustSize();
        saveShot(*widget, name + QLatin1Char('-') + QString::fromLatin1(look));
    }
    Settings::shared().setValue(QStringLiteral("appAppearance"), QStringLiteral("system"));
}
