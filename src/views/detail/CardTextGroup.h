#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

class CardText;

// The texts one text is shown in when it is too long for one (a transcript of megabytes): Select
// All in any of them selects all of them, also the parts still to come in, and a copy then gives
// the whole text, each text joined to the one before it as the whole was cut. A selection made in
// one of them is the only one.
class CardTextGroup : public QObject
{
    Q_OBJECT

public:
    explicit CardTextGroup(QObject *parent = nullptr);

    // `joinedBy` holds, for each text, what joins it to the one before it.
    void setTexts(const QList<CardText *> &texts, const QStringList &joinedBy);
    void selectAll();
    // Whether the texts are all selected by the last Select All, no selection made since.
    bool isAllSelected() const { return m_allSelected; }
    QString writtenText() const;

private:
    void keepOnlySelectionIn(const CardText *selected);

    QList<QPointer<CardText>> m_texts;
    QStringList m_joinedBy;
    bool m_allSelected = false;
    bool m_selecting = false;
};
