#pragma once

#include "views/common/ColorPair.h"
#include "views/common/SymbolText.h"

#include <QMargins>
#include <QWidget>

// A short text, with an optional symbol before it, in one colour on an optional tinted rounded
// rectangle: a count beside a caption, or a note that something happened. It shows; it is no
// control: it takes neither clicks nor the keyboard focus, so no focus frame is ever drawn on
// it and the focus never lands on it when the control that had it goes away.
class PaintedBadge : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)

public:
    explicit PaintedBadge(const QString &text = QString(), QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_symbolText.text; }
    void setSymbol(const QString &symbolName, qreal fontPixelSize);
    void setTextFont(const QFont &font);
    void setContentColor(const ColorPair &color);
    void setFill(const ColorPair &color, qreal opacity = 1.0, qreal cornerRadius = 0);
    void setPadding(const QMargins &padding);
    // A fixed height; the width follows the content.
    void setContentHeight(int height);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SymbolText m_symbolText;
    ColorPair m_content;
    ColorPair m_fill;
    qreal m_fillOpacity = 1.0;
    qreal m_cornerRadius = 0;
    QMargins m_padding;
    int m_contentHeight = -1;
};
