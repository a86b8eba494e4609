#pragma once

#include "views/common/ColorPair.h"

#include <QByteArrayView>
#include <QFont>
#include <QHash>
#include <QList>
#include <QTextBlock>
#include <QTextEdit>

// Selectable, read-only text of the transcript card: exactly as tall as its text at the width
// it is given, no frame, no scroll bars, no background. It never scrolls inside itself: the
// wheel, and a drag-select past what shows, scroll the area it sits in. The text colour
// follows the appearance. Ranges can be struck through with a line of their own colour.
//
// A transcript can run to a megabyte: each content is built whole in a fresh document before
// it is shown, so it is laid out once, and its height is worked out once per width.
class CardText : public QTextEdit
{
    Q_OBJECT

public:
    struct Strike
    {
        int start = 0;
        int end = 0;
    };

    explicit CardText(const QFont &font, qreal lineSpacing = 0, QWidget *parent = nullptr);

    void setTextColor(const ColorPair &color);
    void setPlainContent(const QString &text);
    // The same, laid out only once the text comes within a screen of the part of its scroll
    // area in view (or gets the focus): a megabyte takes a good part of a second. Until then
    // it is as tall as a sample of it says the whole will be, and it is the last thing in its
    // scroll area, so the height it then takes moves nothing the user sees.
    void setPlainContentWhenNear(const QString &text);
    bool isWaitingToBeSeen() const { return m_waitingForView; }
    // Inline Markdown (see TranscriptText::inlineOnlyMarkdown).
    void setMarkdownContent(const QString &markdown);
    // False, and the content left as it was, when the bytes do not read as RTF.
    bool setRichContent(QByteArrayView rtf);
    // The blocks are pieces of one paragraph, cut where it had a blank so that a very long
    // one lays out fast: copied, or read back, they join with that blank again.
    void setPiecesOfOneParagraph(bool pieces) { m_pieces = pieces; }
    // The text as written: what a copy of all of it gives.
    QString writtenText() const;
    // Ranges in ascending order.
    void setStrikes(const QList<Strike> &strikes, const QColor &color);
    // The width of the longest line unwrapped, for boxes as wide as their content; measured
    // no further than `limit`.
    int idealWidth(int limit) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    QMimeData *createMimeDataFromSelection() const override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void keepScrollBarsStill();
    QTextDocument *newDocument();
    // Shows what the document holds; takes it over.
    void showDocument(QTextDocument *content);
    QString written(QString selected) const;
    static void keepShapes(const QTextBlock &block, int length);
    void paintStrikes(const QRect &exposed);
    void fitHeight();
    void watchAncestors(bool watch);
    void showIfNear();
    int estimatedHeight(int width) const;

    QFont m_font;
    qreal m_lineSpacing = 0;
    ColorPair m_color;
    QList<Strike> m_strikes;
    QColor m_strikeColor;
    bool m_pieces = false;
    QString m_waiting; // the text not laid out yet
    bool m_waitingForView = false;
    mutable QHash<int, int> m_heights; // by width, for the content shown
};
