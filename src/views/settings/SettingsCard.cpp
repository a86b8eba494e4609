/*
 * Makes a card frame in the settings fill and outline that holds a single horizontal layout. The
 * parent-only constructor passes the default spacing and padding of 12 on to the other.
 */
#include "views/settings/SettingsCard.h"

#include "views/settings/SettingsPalette.h"

SettingsCard::SettingsCard(QWidget *parent)
    : SettingsCard(spacing, padding, parent)
{
}

SettingsCard::SettingsCard(int rowSpacing, int rowPadding, QWidget *parent)
    : CardFrame(parent)
    , m_row(new QHBoxLayout(this))
{
    setFill(SettingsPalette::cardFill);
    setOutline(SettingsPalette::cardOutline);
    setCornerRadius(cornerRadius);
    m_row->setSpacing(rowSpacing);
    m_row->setContentsMargins(rowPadding, rowPadding, rowPadding, rowPadding);
}

void SettingsCard::addItems(std::initializer_list<QWidget *> items)
{
    // Each nullptr adds a stretch of factor 1, so several of them share the free space equally
    // while the widgets keep their own size.
    for (QWidget *item : items) {
        if (item)
            m_row->addWidget(item, 0, Qt::AlignVCenter);
        else
            m_row->addStretch(1);
    }
}
