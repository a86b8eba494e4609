#pragma once

#include "views/settings/WrappingColumn.h"

class KitLabel;

// The title (13 bold, row title colour) over an optional subtitle (11 regular, row subtitle
// colour), leading-aligned, 2 apart.
class RowLabel : public WrappingColumn
{
    Q_OBJECT

public:
    explicit RowLabel(const QString &title, const QString &subtitle = QString(), QWidget *parent = nullptr);

    KitLabel *title() const { return m_title; }
    KitLabel *subtitle() const { return m_subtitle; }
    void setSubtitleText(const QString &text);

private:
    KitLabel *m_title;
    KitLabel *m_subtitle = nullptr;
};
