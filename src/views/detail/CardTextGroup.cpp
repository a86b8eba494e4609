/*
 * Keeps the texts of a card in one selection: a selection made in one text clears the others,
 * Select All selects each text whole, and groups linked by shareSelectionWith clear theirs when
 * this one makes a selection. setTexts ties each text's selectionMade to keepOnlySelectionIn.
 * m_selecting marks the group's own selecting and clearing, so the selections those calls cause
 * are not taken as a new one.
 */
#include "views/detail/CardTextGroup.h"

#include "views/detail/CardText.h"

#include <QScopedValueRollback>

CardTextGroup::CardTextGroup(QObject *parent)
    : QObject(parent)
{
}

void CardTextGroup::setTexts(const QList<CardText *> &texts, const QStringList &joinedBy)
{
    // Texts already destroyed are null through QPointer and are skipped. The rest stop reporting
    // to this group.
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
        // The lambda keeps the text, so the group knows which one made the selection.
        connect(text, &CardText::selectionMade, this, [this, text] { keepOnlySelectionIn(text); });
    }
}

void CardTextGroup::shareSelectionWith(CardTextGroup *other)
{
    m_sharing.append(other);
    other->m_sharing.append(this);
    // Linked in both directions: a selection in either group clears the other.
    connect(this, &CardTextGroup::selectionMade, other, &CardTextGroup::clearSelection);
    connect(other, &CardTextGroup::selectionMade, this, &CardTextGroup::clearSelection);
}

const CardText *CardTextGroup::selectionHolder() const
{
    if (const CardText *holder = ownSelectionHolder())
        return holder;
    for (const QPointer<CardTextGroup> &group : m_sharing) {
        if (const CardText *holder = group ? group->ownSelectionHolder() : nullptr)
            return holder;
    }
    return nullptr;
}

const CardText *CardTextGroup::ownSelectionHolder() const
{
    for (const QPointer<CardText> &text : m_texts) {
        if (text && text->holdsSelection())
            return text;
    }
    return nullptr;
}

void CardTextGroup::selectAll()
{
    {
        const QScopedValueRollback selecting(m_selecting, true);
        for (const QPointer<CardText> &text : std::as_const(m_texts)) {
            if (text)
                text->selectWhole();
        }
    }
    m_allSelected = true;
    Q_EMIT selectionMade();
}

void CardTextGroup::clearSelection()
{
    m_allSelected = false;
    const QScopedValueRollback selecting(m_selecting, true);
    for (const QPointer<CardText> &text : std::as_const(m_texts)) {
        if (text)
            text->clearSelection();
    }
}

// A copy gives what the text with the focus has selected: the others show no selection, or
// they would show what it does not give.
void CardTextGroup::keepOnlySelectionIn(const CardText *selected)
{
    // Set while the group itself selects or clears, so those calls do not clear the texts again or
    // signal twice.
    if (m_selecting)
        return;
    m_allSelected = false;
    {
        const QScopedValueRollback selecting(m_selecting, true);
        for (const QPointer<CardText> &text : std::as_const(m_texts)) {
            if (text && text != selected)
                text->clearSelection();
        }
    }
    Q_EMIT selectionMade();
}

QString CardTextGroup::writtenText() const
{
    QString written;
    for (qsizetype i = 0; i < m_texts.size(); ++i) {
        if (!m_texts[i])
            continue;
        // The separator at index i goes before text i; index 0 is never used, and a missing entry
        // adds nothing. Texts A, B and joinedBy {"", "\n"} give "A\nB".
        if (i > 0)
            written += m_joinedBy.value(i);
        written += m_texts[i]->writtenText();
    }
    return written;
}
