/*
 * Notes the first leaving widget that holds its window's focus and clears that focus early. Later
 * it gives an heir the focus with a Tab reason, only if one had it.
 */
#include "views/common/FocusHandOver.h"

#include <QWidget>

FocusHandOver::FocusHandOver(const QList<QWidget *> &leaving)
{
    // The loop stops at the first match; null entries are skipped.
    for (qsizetype i = 0; i < leaving.size() && m_index < 0; ++i) {
        QWidget *root = leaving.at(i);
        QWidget *focused = root ? root->window()->focusWidget() : nullptr;
        if (focused && (focused == root || root->isAncestorOf(focused))) {
            m_index = i;
            m_from = focused;
        }
    }
    // Hidden with the focus, the control would hand it to one elsewhere first.
    if (m_from)
        m_from->clearFocus();
}

void FocusHandOver::to(QWidget *heir) const
{
    if (held() && heir)
        give(heir);
}

void FocusHandOver::give(QWidget *heir)
{
    heir->setFocus(Qt::TabFocusReason);
}
