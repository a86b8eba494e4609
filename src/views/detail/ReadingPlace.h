#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class CardText;
class QScrollArea;
class QWidget;

// What the user reads in a scroll area of texts: the character at the top of its view. While the
// texts are laid out again (at a new width, a long text a part at a time) the view follows that
// character, so its line stays where it was on screen; the layouts around a text that changed
// height settle at once, so that no paint shows them half done.
class ReadingPlace : public QObject
{
    Q_OBJECT

public:
    explicit ReadingPlace(QScrollArea *area);

    // The place of the scroll area `widget` sits in, if it has one.
    static ReadingPlace *of(const QWidget *widget);

    // The character read in `text`, or -1 when the place is not in it.
    int positionIn(const CardText *text) const;
    // A text with lines still to be laid out at its width: what the view reaches of it is laid
    // out before the rest.
    void watch(CardText *text);
    // After texts were laid out again: lays out what the view shows of them, lets the layouts
    // around them settle and moves the view back to the place.
    void keep();
    // The same, once the layout pass under way is over.
    void keepSoon();
    // A text laid out again in the layout pass under way: lays out what the view shows of it at
    // once, moves the view back to the place, and keeps the place soon.
    void showAtOnce(CardText *text);

private:
    void note();
    void restore();
    // Lays out what the view shows of a text with lines still to be laid out; true when it did.
    bool showInView(CardText *text);
    void showWatchedInView();
    int viewTop() const;
    int viewHeight() const;

    QScrollArea *m_area;
    QPointer<CardText> m_text;
    int m_position = -1;
    int m_offset = 0; // from the top of the view down to the top of the place's line
    QList<QPointer<CardText>> m_watched;
    bool m_restoring = false;
    bool m_keeping = false;
    bool m_keepPosted = false;
};
