#pragma once

#include "views/common/KeyboardFocusMark.h"

#include <QAbstractButton>

// One navigation row of the sidebar: a symbol, a title and (except for the dashboard row) a
// count; orange with a tinted rounded background while selected.
class SidebarRow : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int rowHeight = 36;

    SidebarRow(const QString &symbol, const QString &title, bool showsCount, QWidget *parent = nullptr);

    void setCount(int count);
    int count() const { return m_count; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    bool m_showsCount;
    int m_count = 0;
    bool m_selected = false;
    KeyboardFocusMark m_focusMark{this};
};
