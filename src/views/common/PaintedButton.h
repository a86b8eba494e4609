#pragma once

#include "views/common/ColorPair.h"
#include "views/common/KeyboardFocusMark.h"
#include "views/common/SymbolText.h"

#include <QAbstractButton>
#include <QFont>
#include <QMargins>

// A plain button drawn by ourselves: an optional symbol and a text in one colour, on an
// optional fill and outline (capsule or rounded rectangle). The whole rectangle takes clicks.
// Colours are pairs, chosen when painting, so the button follows the appearance.
class PaintedButton : public QAbstractButton
{
    Q_OBJECT

public:
    enum class Shape { none, capsule, roundedRect };
    // Where the content sits: centred, or at the leading edge with the rest left empty.
    enum class ContentAlignment { centred, leading };

    explicit PaintedButton(const QString &text = QString(), QWidget *parent = nullptr);

    void setSymbol(const QString &symbolName);
    QString symbol() const { return m_symbol; }
    // The symbol's font size (the symbol is drawn a little larger than the capitals).
    void setSymbolPixelSize(qreal fontPixelSize);
    void setTextFont(const QFont &font);
    void setContentColor(const ColorPair &color);
    void setFill(const ColorPair &color, qreal opacity = 1.0);
    void setOutline(const ColorPair &color, qreal opacity = 1.0, qreal width = 1.0);
    void setShape(Shape shape, qreal cornerRadius = 0);
    void setPadding(const QMargins &padding);
    void setSpacing(int spacing);
    void setContentAlignment(ContentAlignment alignment);
    // Opacity of the whole button while disabled (1 keeps the enabled look).
    void setDisabledOpacity(qreal opacity);
    // A fixed height; the width follows the content unless fixed by the layout.
    void setContentHeight(int height);
    // Lets the button be narrower than its text, which then ends in an ellipsis (the whole
    // text becomes the tooltip), so a long label never pushes its row wider than the window.
    void setElidesText(bool elides);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The symbol and the text as they are drawn.
    SymbolText symbolText() const;
    QString shownText(qreal width) const;

    QString m_symbol;
    qreal m_symbolFontSize = 13;
    QFont m_font;
    ColorPair m_content;
    ColorPair m_fill;
    qreal m_fillOpacity = 1.0;
    ColorPair m_outline;
    qreal m_outlineOpacity = 1.0;
    qreal m_outlineWidth = 1.0;
    Shape m_shape = Shape::none;
    qreal m_cornerRadius = 0;
    QMargins m_padding;
    int m_spacing = 6;
    ContentAlignment m_alignment = ContentAlignment::centred;
    qreal m_disabledOpacity = 1.0;
    int m_contentHeight = -1;
    bool m_elidesText = false;
    KeyboardFocusMark m_focusMark{this};
};
