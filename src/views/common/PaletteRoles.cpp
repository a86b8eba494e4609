/*
 * Sets each role's colour, at its opacity, on the widget's palette now and again at every
 * appearance change; the connection ends when the widget, its context object, is destroyed.
 */
#include "views/common/PaletteRoles.h"

#include "app/Appearance.h"

#include <QList>
#include <QWidget>

namespace PaletteRoles {

void follow(QWidget *widget, std::initializer_list<Role> roles)
{
    const auto apply = [widget, roles = QList<Role>(roles)] {
        QPalette palette = widget->palette();
        for (const Role &entry : roles)
            palette.setColor(entry.role, entry.color.color(entry.opacity));
        widget->setPalette(palette);
    };
    apply();
    QObject::connect(&Appearance::shared(), &Appearance::changed, widget, apply);
}

} // namespace PaletteRoles
