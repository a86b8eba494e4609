#pragma once

#include "views/common/ColorPair.h"

#include <QList>
#include <QTextEdit>

// Selectable, read-only text of the transcript card: as tall as its text at the width it is
// given, no frame, no scroll bars, no background. The text colour follows the appearance.
// Ranges can be struck through with a line of their own colour.
class CardText : public QTextEdit
{
    Q_OBJECT

public:
    struct Strike
    {
        int start = 0;
        int end = 0;
    };

    explicit CardText(QWidget *parent = nullptr);

    void setTextColor(const ColorPair &color);
    // Extra space between the lines of every paragraph, in pixels.
    void setLineSpacing(qreal spacing);
    void setStrikes(const QList<Strike> &strikes, const QColor &color);
    // The width of the longest line unwrapped, for boxes as wide as their content.
    int idealWidth() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyLineSpacing();
    void fitHeight();

    ColorPair m_color;
    qreal m_lineSpacing = 0;
    QList<Strike> m_strikes;
    QColor m_strikeColor;
};
