#pragma once

#include <QWidget>

class KitLabel;
class QBoxLayout;

// A media panel's heading: a symbol, a caption and a count. Where the panel is too narrow for
// the three on one line, the count moves under the caption and the caption breaks between its
// words; where even a word of it does not fit beside the symbol, the symbol, an ornament, stays
// out. So neither the caption nor the count is cut.
class CaptionHeader : public QWidget
{
    Q_OBJECT

public:
    CaptionHeader(QWidget *symbol, KitLabel *caption, QWidget *count, int spacing, QWidget *parent = nullptr);

    // As narrow as the narrowest shape: the caption's longest word or the count, whichever is wider.
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    enum class Shape { oneLine, countBelow, withoutSymbol };

    int longestWordWidth() const;
    int horizontalMargins() const;
    void fitWidth();
    void setShape(Shape shape);

    QWidget *m_symbol;
    KitLabel *m_caption;
    QWidget *m_count;
    QBoxLayout *m_row;
    QBoxLayout *m_captionAndCount;
    int m_spacing;
    Shape m_shape = Shape::withoutSymbol;
};
