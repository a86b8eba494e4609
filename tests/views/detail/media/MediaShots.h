#pragma once

#include "model/Settings.h"
#include "views/common/ViewColors.h"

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

// Renders the widget once per look, `width` wide on the window's background; `build` makes it
// afresh, as the window does on a change of look.
template<typename Build>
void saveShotsInBothLooks(const QString &name, int width, Build build)
{
    for (const char *look : {"light", "dark"}) {
        Settings::shared().setValue(QStringLiteral("appAppearance"), QString::fromLatin1(look));
        QWidget backdrop;
        backdrop.setAutoFillBackground(true);
        QPalette palette = backdrop.palette();
        palette.setColor(QPalette::Window, ViewColors::windowBackground.color());
        backdrop.setPalette(palette);
        auto widget = build();
        widget->setParent(&backdrop);
        widget->ensurePolished();
        const int height =
            widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
        widget->setGeometry(0, 0, width, height);
        backdrop.resize(width, height);
        saveShot(backdrop, name + QLatin1Char('-') + QString::fromLatin1(look));
        widget.release(); // the backdrop owns it now
    }
    Settings::shared().setValue(QStringLiteral("appAppearance"), QStringLiteral("system"));
}
