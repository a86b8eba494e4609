/*
 * Builds a placeholder page: a centred column with a large symbol, a wrapped title, a subtitle and
 * a stack of tip rows. Equal stretches above and below keep the group vertically centred.
 * SymbolView is a small fixed-size widget that paints one tinted symbol; it is used both for the
 * large mark and for each tip's icon. Each tip row is a rounded frame holding a symbol and a
 * word-wrapped label, and the whole tip stack is capped at 320 pixels wide.
 */
#include "views/detail/DetailEmptyState.h"

#include "views/common/CardFrame.h"
#include "views/common/KitLabel.h"
#include "views/common/SymbolIcon.h"
#include "views/common/ViewColors.h"
#include "views/common/ViewFont.h"
#include "views/detail/DetailColors.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int padding = 32;
constexpr int spacing = 20;
constexpr int markSize = 40;
constexpr qreal markOpacity = 0.6;
constexpr int tipsMaxWidth = 320;
constexpr int tipSymbolFrame = 22;
constexpr qreal tipSymbolOpacity = 0.7;

struct Tip
{
    const char *symbol;
    const char *text;
};

// Each entry becomes one tip row, in this order.
const Tip tips[] = {
    {"keyboard", "Press shortcut to start \u00b7 press again to stop"},
    {"doc.on.clipboard", "Text pastes at the cursor in any app"},
    {"sparkles", "Auto-saved with category \u00b7 undo within 6 s"},
};

// A symbol drawn in a fixed colour at a fixed size, centred in its frame.
class SymbolView : public QWidget
{
public:
    SymbolView(const QString &symbol, int size, const ColorPair &color, qreal opacity, QSize frame,
               QWidget *parent)
        : QWidget(parent)
        , m_symbol(symbol)
        , m_size(size)
        , m_color(color)
        , m_opacity(opacity)
    {
        // The widget's size is the frame, which may be larger than the symbol it paints.
        setFixedSize(frame);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The symbol square is centred in the widget, so a frame wider than the symbol leaves
        // equal space on either side.
        const QRectF square((width() - m_size) / 2.0, (height() - m_size) / 2.0, m_size, m_size);
        // The colour is resolved from the pair at each paint, with the stored opacity applied.
        SymbolIcon::paint(painter, square, m_symbol, m_size, m_color.color(m_opacity));
    }

private:
    QString m_symbol;
    int m_size;
    ColorPair m_color;
    qreal m_opacity;
};

QWidget *tipRow(const Tip &tip, QWidget *parent)
{
    auto *frame = new CardFrame(parent);
    frame->setFill(DetailColors::tipFill);
    frame->setCornerRadius(7);
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(10);
    // The symbol's frame is tipSymbolFrame wide and only as tall as the symbol, so the wrapped
    // text sets the row's height.
    const int symbol = SymbolIcon::pixelSizeForFont(12);
    row->addWidget(new SymbolView(QString::fromLatin1(tip.symbol), symbol, ViewColors::brandOrange,
                                  tipSymbolOpacity, QSize(tipSymbolFrame, symbol), frame));
    auto *text =
        new KitLabel(QString::fromUtf8(tip.text), ViewFont::font(12), ViewColors::secondaryText, frame);
    // In the narrowest pane a tip takes more lines rather than run past its row.
    text->setWordWrap(true);
    // Stretch 1 gives the text all the width the symbol leaves.
    row->addWidget(text, 1);
    return frame;
}

} // namespace

DetailEmptyState::DetailEmptyState(QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(spacing);
    // Matched by the stretch at the end, so the content sits in the vertical middle of the pane.
    column->addStretch(1);

    // The large mark is sized from a 40-point font size and framed exactly to its own size.
    const int mark = SymbolIcon::pixelSizeForFont(markSize);
    column->addWidget(new SymbolView(QStringLiteral("waveform.and.mic"), mark, ViewColors::brandOrange,
                                     markOpacity, QSize(mark, mark), this),
                      0, Qt::AlignHCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(8);
    auto *title = new KitLabel(QStringLiteral("Press your shortcut, speak, press again"),
                               ViewFont::font(18, ViewFont::Weight::bold), ViewColors::primaryText, this);
    // Centred lines across the pane's width, as many as the pane needs: the narrowest window
    // a new user meets first shows it whole.
    title->setAlignment(Qt::AlignHCenter);
    title->setWordWrap(true);
    // The subtitle's break comes from the U+2028 line separator in its text; it is not
    // word-wrapped and sits centred at its natural width.
    auto *subtitle = new KitLabel(
        QStringLiteral(
            "Vellicot transcribes, pastes at the cursor,\u2028and saves the note \u2014 all at once."),
        ViewFont::font(13), ViewColors::secondaryText, this);
    subtitle->setAlignment(Qt::AlignHCenter);
    subtitle->setLineSpacing(4);
    // The title is added without an alignment, so it spans the column and wraps within it.
    texts->addWidget(title);
    texts->addWidget(subtitle, 0, Qt::AlignHCenter);
    column->addLayout(texts);

    auto *tipBox = new QWidget(this);
    tipBox->setMaximumWidth(tipsMaxWidth);
    auto *tipColumn = new QVBoxLayout(tipBox);
    tipColumn->setContentsMargins(0, 0, 0, 0);
    tipColumn->setSpacing(8);
    for (const Tip &tip : tips)
        tipColumn->addWidget(tipRow(tip, tipBox));
    // Expanding, with a stretch factor of 100 against two stretches of 1, the tip box takes nearly
    // all the width up to its 320-pixel maximum. The two stretches then share the rest equally,
    // which centres the box.
    tipBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *centring = new QHBoxLayout;
    centring->addStretch(1);
    centring->addWidget(tipBox, 100);
    centring->addStretch(1);
    column->addLayout(centring);
    column->addStretch(1);
}
