#pragma once

#include "views/common/ColorPair.h"
#include "views/settings/SettingsCard.h"

class IconTile;
class KitLabel;
class PaintedButton;

// One permission: a symbol tile, the title over the state in words and colour, and, while the
// permission is missing, one button that asks for it or opens the desktop's settings.
class PermissionCard : public SettingsCard
{
    Q_OBJECT

public:
    PermissionCard(const QString &symbol, const QString &title, QWidget *parent = nullptr);

    // tileTint invalid: the neutral tile. An empty buttonTitle hides the button.
    void setState(const ColorPair &tileTint, const QString &statusText, const ColorPair &statusColor,
                  const QString &buttonTitle);

    QString statusText() const;
    PaintedButton *button() const { return m_button; }

Q_SIGNALS:
    void buttonClicked();

private:
    IconTile *m_tile;
    KitLabel *m_status;
    PaintedButton *m_button;
};
