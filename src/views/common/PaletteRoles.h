#pragma once

#include "views/common/ColorPair.h"

#include <QPalette>

#include <initializer_list>

class QWidget;

// Palette roles a view takes from its own colour pairs (a field's text, a sheet's
// background), kept in the current appearance: set now, and set again in place whenever the
// appearance changes, for as long as the widget lives.
namespace PaletteRoles {

struct Role
{
    QPalette::ColorRole role;
    ColorPair color;
    qreal opacity = 1.0;
};

void follow(QWidget *widget, std::initializer_list<Role> roles);

} // namespace PaletteRoles
