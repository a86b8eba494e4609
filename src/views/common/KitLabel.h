#pragma once

#include "views/common/ColorPair.h"

#include <QLabel>

// A label in a colour pair and a kit font. The colour is chosen again whenever the label is
// painted, so it follows the appearance without being rebuilt.
class KitLabel : public QLabel
{
    Q_OBJECT

public:
    KitLabel(const QString &text, const QFont &font, const ColorPair &color, QWidget *parent = nullptr);

    void setColor(const ColorPair &color, qreal opacity = 1.0);
    ColorPair colorPair() const { return m_color; }
    // Extra space between wrapped lines, in pixels.
    void setLineSpacing(int spacing);
    // At most this many lines, the last one ending in an ellipsis when the text is longer
    // (0: no limit, the label wraps freely). A label with a limit measures and lays out only
    // the start of its text that the lines can show: it may be handed a text of any length.
    // One line shortened shows the whole text as its tooltip, unless the label was given one.
    void setMaximumLines(int lines);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    // A change of the appearance changes the palette: the pair's colour is taken again.
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool isPlainWrapped() const;
    // The start of the text that the lines can show at this width.
    QString shownText(int width) const;
    QStringList layoutLines(int width) const;
    void applyPalette();
    void updateShortenedTip(const QStringList &lines);

    ColorPair m_color;
    qreal m_opacity = 1.0;
    int m_lineSpacing = 0;
    int m_maximumLines = 0;
    // The tooltip the label set itself for a shortened text.
    QString m_shortenedTip;
};
