#pragma once

#include "services/text/RichTextDocument.h"
#include "views/common/ColorPair.h"

#include <QByteArrayView>
#include <QFont>
#include <QHash>
#include <QList>
#include <QTextBlock>
#include <QTextEdit>

#include <memory>
#include <optional>

class CardTextGroup;
class ReadingPlace;

// Selectable, read-only text of the transcript card: exactly as tall as its text at the width
// it is given, no frame, no scroll bars, no background. It never scrolls inside itself: the
// wheel, and a drag-select past what shows, scroll the area it sits in. The text colour
// follows the appearance. Ranges can be struck through with a line of their own colour.
//
// A transcript can run to megabytes: its content is taken a part at a time, some fifty
// thousand characters now and a hundred thousand in each later turn of the event loop, each
// part built and laid out on its own, so a long text never holds the window up. Until all of it is laid
// out, its height is the laid-out part's and an estimate of the rest; at a width it is not
// shown at, a long text's height is estimated rather than laid out again.
//
// A long text given a new width keeps its document, and with it the selection: its paragraphs
// are laid out again a few at a time, those the user reads first (see ReadingPlace), while the
// others are hidden and as tall as estimated. The pieces a long paragraph is laid out in join
// as one paragraph would: a piece goes on in the row where the piece before it ends.
class CardText : public QTextEdit
{
    Q_OBJECT

public:
    struct Strike
    {
        int start = 0;
        int end = 0;
    };

    // When a content begins to be shown: at once, or when the texts given theirs before it
    // are laid out whole (the later runs of a text of megabytes).
    enum class Start { now, inTurn };

    explicit CardText(const QFont &font, qreal lineSpacing = 0, QWidget *parent = nullptr);
    ~CardText() override;

    void setTextColor(const ColorPair &color);
    void setPlainContent(const QString &text, Start start = Start::now);
    // The same, laid out only once the text comes within a screen of the part of its scroll
    // area in view (or gets the focus): a megabyte takes a good part of a second. Until then
    // it is as tall as a sample of it says the whole will be, and it is the last thing in its
    // scroll area, so the height it then takes moves nothing the user sees.
    void setPlainContentWhenNear(const QString &text);
    bool isWaitingToBeSeen() const { return m_waitingForView; }
    // Whether part of the content is still to be laid out.
    bool isShowingInTurns() const { return !allShown(); }
    // Inline Markdown (see TranscriptText::inlineOnlyMarkdown).
    void setMarkdownContent(const QString &markdown, Start start = Start::now);
    // False, and the content left as it was, when the bytes do not read as RTF.
    bool setRichContent(QByteArrayView rtf);
    // `continued`: the paragraphs that are pieces of the one before them, in order.
    void setRichContent(const RichTextDocument &rich, Start start = Start::now,
                        const QList<qsizetype> &continued = {});
    // The blocks are pieces of one paragraph, cut where it had a blank so that a very long
    // one lays out fast: they show as one paragraph, and copied, or read back, they join with
    // that blank again. Set before the content.
    void setPiecesOfOneParagraph(bool pieces) { m_pieces = pieces; }
    // The text as written: what a copy of all of it gives.
    QString writtenText() const;
    // Ranges in ascending order.
    void setStrikes(const QList<Strike> &strikes, const QColor &color);
    // The width of the longest line unwrapped, for boxes as wide as their content; measured
    // no further than `limit`.
    int idealWidth(int limit) const;
    // Select All in this text selects the group's texts, and a copy of them all gives its text.
    void setGroup(CardTextGroup *group) { m_group = group; }
    // Selects all of the text, the parts still to come in too: each comes in selected, until
    // another selection is made.
    void selectWhole();
    void clearSelection();
    // Whether some of the text shows selected, or all of it will as its content comes in.
    bool holdsSelection() const;

    // The character at `point`, in the text's own coordinates; where the lines there are still
    // to be laid out, the one they are estimated to hold.
    int positionAt(QPoint point) const;
    // The top of the line that holds `position`, in the text's own coordinates; estimated where
    // that line is still to be laid out.
    int lineTop(int position) const;
    // Lays out at once the lines from the one that holds `position` down to `height` pixels
    // below it, those still to be laid out at the text's width; true when it laid out any.
    bool showLinesFrom(int position, int height);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

Q_SIGNALS:
    // A selection was made here: by the pointer, a key or a call, not by parts coming in.
    void selectionMade();

protected:
    void paintEvent(QPaintEvent *event) override;
    QMimeData *createMimeDataFromSelection() const override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Content
    {
        enum class Kind { plain, markdown, rich };
        Kind kind = Kind::plain;
        QString text;
        RichTextDocument rich;
        QList<qsizetype> continued; // of the rich text's paragraphs, pieces of the one before
    };
    friend class CardTextTurns;

    void keepScrollBarsStill();
    // Select All as the keys and the menu ask it: of the whole group.
    void selectAllOfGroup();
    // Copies what shows selected, here or in a text sharing the selection: all of the group
    // after its Select All, also of texts whose content has not come in yet.
    void copySelection();
    const CardText *selectionHolder() const;
    void madeSelection();
    // Content that came in is selected too while the whole text is.
    void keepSelectedWhole();
    // The content that waited to be seen, shown now.
    void showWaiting();
    static void discard(QTextDocument *document);
    QTextDocument *newDocument();
    // `firstContinues`: whether the content's first block is a piece of a paragraph begun before.
    std::unique_ptr<QTextDocument> build(const Content &content, bool firstContinues) const;
    // Whether some blocks are pieces of one paragraph.
    bool hasPieces() const;
    void setContent(const Content &content, Start start);
    // Empties the shown document, to take the content from its start, the first `now`
    // characters at once and the rest in turns.
    void showFromStart(qsizetype now);
    // Builds the next part of about `length` characters and adds it to the shown document.
    void showPart(qsizetype length);
    struct Part
    {
        Content content;
        qsizetype next = 0;   // where the part after it starts
        qsizetype length = 0; // characters of the content it holds
        bool firstContinues = false;
    };
    // The part of the content from `from` on: the whole lines of a plain text, or paragraphs of
    // a Markdown or rich text, that fit in `length` characters, or the one that is longer.
    Part partAt(qsizetype from, qsizetype length) const;
    // One turn's part of what is still to be shown; false once all of it is.
    bool showNextPart();
    bool allShown() const;
    // Whether all of the content is in the shown document.
    bool allBuilt() const;
    // Whether the content is shown a part at a time.
    bool isLong() const;
    qsizetype remainingLength() const;

    // The blocks laid out at the text's width are those from m_windowStart up to m_windowEnd;
    // the others are hidden, and take no room in the document.
    bool hasHiddenBelow() const;
    bool hasHiddenAbove() const;
    // The blocks of the content in the shown document, and where their text ends: while content
    // is to come, the document ends with the hidden place of its next block.
    int builtBlocks() const;
    int builtEnd() const;
    // A long text given a new width lays out the block the user reads first.
    void layOutAgain();
    // Hides every block but the one numbered `first`, which is laid out (unless `showFirst` is
    // false); what is above it is as tall as estimated.
    void startWindowAt(int first, bool showFirst);
    void showBlockBelow();
    // The blocks above the shown ones, from the first that keeps within `budget` characters.
    void showBlocksAbove(qsizetype budget);
    void showBlock(QTextBlock block);
    void setTopSpace(int space);
    qsizetype charactersBelow() const;
    QTextBlock windowBlock(int number) const;
    ReadingPlace *readingPlace() const;

    // The next piece of a paragraph in the row where the piece before it ends, when its first
    // word fits there; true when its format changed.
    bool joinToPieceBefore(const QTextBlock &block);
    QTextBlockFormat joinedFormat(const QTextBlock &before, QTextBlockFormat format, QStringView text,
                                  const QFont &font) const;
    // The position at a point of the document, the row two pieces share included.
    int hitPosition(QPointF point) const;
    // After a click or a drag, the cursor goes where the pointer is in a piece's shared row.
    void followIntoPiece(QPointF point, bool keepAnchor);
    // The text from `from` to `to` of a document of this text as written.
    static QString written(const QTextDocument &document, int from, int to);
    static void keepShapes(const QTextBlock &block, int length);
    void paintStrikes(const QRect &exposed);
    void fitHeight();
    void watchAncestors(bool watch);
    void showIfNear();
    qreal estimatedHeight(int width, qsizetype characters) const;
    qreal sampleHeight(int width, const QString &sample) const;
    QString sampleText() const;

    QFont m_font;
    qreal m_lineSpacing = 0;
    ColorPair m_color;
    QList<Strike> m_strikes;
    QColor m_strikeColor;
    bool m_pieces = false;
    CardTextGroup *m_group = nullptr;
    Content m_source; // the whole content, as it was given
    qsizetype m_sourceLength = 0;
    // Where the next part starts: a character of the text, or a paragraph of the rich text.
    // Past the end once all of it is in the shown document.
    qsizetype m_next = 0;
    qsizetype m_shownSource = 0; // characters of the content shown
    bool m_waitingForView = false;
    bool m_selectedWhole = false;
    bool m_takingContent = false; // content comes in: a selection that changes moves with it
    int m_windowStart = 0;
    int m_windowEnd = 0;
    int m_topSpace = 0;                // the estimated height of the hidden blocks above the shown ones
    mutable QHash<int, int> m_heights; // by width, for the content shown
    mutable QHash<int, qreal> m_sampleHeights; // by width, for the content
};
