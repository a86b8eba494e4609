#include "views/detail/CardTextGroup.h"

#include "views/detail/CardText.h"

#include <QScopedValueRollback>

CardTextGroup::CardTextGroup(QObject *parent)
    : QObject(parent)
{
}

void CardTextGroup::setTexts(const QList<CardText *> &texts, const QStringList &joinedBy)
{
    for (const QPointer<CardText> &text : std::as_const(m_texts)) {
        if (text)
            text->disconnect(this);
    }
    m_texts.clear();
    m_joinedBy = joinedBy;
    m_allSelected = false;
    for (CardText *text : texts) {
        m_texts.append(text);
        text->setGroup(this);
        connect(text, &CardText::selectionMade, this, [this, text] { keepOnlySelectionIn(text); });
    }
}

void CardTextGroup::selectAll()
{
    const QScopedValueRollback selecting(m_selecting, true);
    for (const QPointer<CardText> &text : std::as_const(m_texts)) {
        if (text)
            text->selectWhole();
    }
    m_allSelected = true;
}

// A copy gives what the text with the focus has selected: the others show no selection, or
// they would show what it does not give.
void CardTextGroup::keepOnlySelectionIn(const CardText *selected)
{
    if (m_selecting)
        return;
    m_allSelected = false;
    const QScopedValueRollback selecting(m_selecting, true);
    for (const QPointer<CardText> &text : std::as_const(m_texts)) {
        if (text && text != selected)
            text->clearSelection();
    }
}

QString CardTextGroup::writtenText() const
{
    QString written;
    for (qsizetype i = 0; i < m_texts.size(); ++i) {
        if (!m_texts[i])
            continue;
        if (i > 0)
            written += m_joinedBy.value(i);
        written += m_texts[i]->writtenText();
    }
    return written;
}
