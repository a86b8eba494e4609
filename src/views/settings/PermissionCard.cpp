/*
 * Builds a settings card for one permission: an icon tile, a column with the title over the
 * status, and an action button, all owned by the card. The card holds no permission logic. Callers
 * push every visible state through setState and act on buttonClicked.
 */
#include "views/settings/PermissionCard.h"

#include "views/common/KitLabel.h"
#include "views/common/PaintedButton.h"
#include "views/common/ViewFont.h"
#include "views/settings/IconTile.h"
#include "views/settings/SettingsPalette.h"

#include <QVBoxLayout>

namespace {
constexpr qreal titleSize = 13;
constexpr qreal statusSize = 12;
constexpr qreal buttonSize = 11;
} // namespace

PermissionCard::PermissionCard(const QString &symbol, const QString &title, QWidget *parent)
    : SettingsCard(parent)
    , m_tile(new IconTile(symbol, this))
    , m_status(new KitLabel(QString(), ViewFont::font(statusSize), SettingsPalette::rowSubtitle, this))
    , m_button(new PaintedButton(QString(), this))
{
    // The title and status are stacked in their own widget so they take one place in the card's
    // row.
    auto *text = new QWidget(this);
    auto *column = new QVBoxLayout(text);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(new KitLabel(title, ViewFont::font(titleSize, ViewFont::Weight::bold),
                                   SettingsPalette::rowTitle, text));
    column->addWidget(m_status);
    m_button->setTextFont(ViewFont::font(buttonSize, ViewFont::Weight::bold));
    m_button->setContentColor(SettingsPalette::brandOrange);
    // Re-emits the button's click as the card's signal, so callers never reach into the button.
    connect(m_button, &PaintedButton::clicked, this, &PermissionCard::buttonClicked);
    addItems({m_tile, text, nullptr, m_button});
}

void PermissionCard::setState(const ColorPair &tileTint, const QString &statusText,
                              const ColorPair &statusColor, const QString &buttonTitle)
{
    m_tile->setTint(tileTint);
    m_status->setText(statusText);
    m_status->setColor(statusColor);
    m_button->setText(buttonTitle);
    // A card whose permission is granted is given no title, which hides its button.
    m_button->setVisible(!buttonTitle.isEmpty());
}

// Empty until setState is first called.
QString PermissionCard::statusText() const
{
    return m_status->text();
}
