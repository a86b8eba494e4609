#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

class CardText;

// The texts one text is shown in when it is too long for one (a transcript of megabytes): Select
// All in any of them selects all of them, also the parts still to come in, and a copy then gives
// the whole text, each text joined to the one before it as the whole was cut. A selection made in
// one of them is the only one, also among the groups that share one selection.
class CardTextGroup : public QObject
{
    Q_OBJECT

public:
    explicit CardTextGroup(QObject *parent = nullptr);

    // `joinedBy` holds, for each text, what joins it to the one before it.
    void setTexts(const QList<CardText *> &texts, const QStringList &joinedBy);
    // One selection between this group and `other`: a selection made in either ends the other's,
    // and a copy from a text of either gives it, wherever it is.
    void shareSelectionWith(CardTextGroup *other);
    void selectAll();
    void clearSelection();
    // Whether the texts are all selected by the last Select All, no selection made since.
    bool isAllSelected() const { return m_allSelected; }
    // The text that holds the selection shown, in this group or one sharing its selection; null
    // when nothing is selected.
    const CardText *selectionHolder() const;
    QString writtenText() const;

Q_SIGNALS:
    // A selection was made in one of the texts, or all of them were selected.
    void selectionMade();

private:
    void keepOnlySelectionIn(const CardText *selected);
    const CardText *ownSelectionHolder() const;

    QList<QPointer<CardText>> m_texts;
    QList<QPointer<CardTextGroup>> m_sharing;
    QStringList m_joinedBy;
    bool m_allSelected = false;
    bool m_selecting = false;
};
