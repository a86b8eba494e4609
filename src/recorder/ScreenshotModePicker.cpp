/*
 * Builds the screenshot popover's content: an access button above a row with one button per entry
 * of modes(). The access button shows only while the model's view state reports no screen-capture
 * access. Every click first runs the dismiss callback given at construction and then calls the
 * model. The access button requests access, and a mode button captures in its mode if access is
 * confirmed or requests access otherwise. The picker follows the model's changed signal, so the
 * access button appears or disappears while the popover is open.
 */
#include "recorder/ScreenshotModePicker.h"

#include "recorder/RecorderModel.h"
#include "recorder/RecorderStyle.h"
#include "recorder/SymbolPainter.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Layout metrics in pixels: the margin around the stack, the gap between the access button and the
// mode row, and the gap between mode buttons. The two sizes are the buttons' fixed sizes.
constexpr int padding = 10;
constexpr int stackSpacing = 8;
constexpr int modeSpacing = 6;
constexpr QSize modeButtonSize(62, 48);
constexpr QSize enableButtonSize(210, 34);
constexpr qreal cornerRadius = 8;

// The picker's accent colour at a given opacity, used by both button kinds for fill, symbol and
// text.
QColor yellow(qreal opacity = 1.0)
{
    return recorderstyle::color(u"ffc940", opacity);
}

// Fills box with a rounded rectangle of cornerRadius and no outline; it leaves antialiasing, pen
// and brush changed on the painter.
void paintRoundedFill(QPainter &painter, const QRectF &box, const QColor &fill)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, cornerRadius, cornerRadius);
}

// One mode: its symbol over its label.
class ModeButton : public QAbstractButton
{
public:
    // A fixed size, a pointing cursor and no focus, so the button reacts to the pointer only and
    // never takes keyboard focus.
    ModeButton(const QString &symbol, const QString &label, QWidget *parent)
        : QAbstractButton(parent)
        , m_symbol(symbol)
    {
        setText(label);
        setFixedSize(modeButtonSize);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    // Centres the symbol and the label as one block vertically: the symbol box is 1.2 × 15 = 18
    // high, then 5 of spacing, then the label's line height. In a 48-pixel button with, say, a
    // 13-pixel line, top = (48 - 18 - 5 - 13) / 2 = 6.
    void paintEvent(QPaintEvent *) override
    {
        constexpr qreal symbolSize = 15;
        constexpr qreal labelSize = 10;
        constexpr qreal spacing = 5;
        QPainter painter(this);
        paintRoundedFill(painter, QRectF(rect()), yellow(0.08));
        const QFont labelFont = recorderstyle::font(labelSize, recorderstyle::semibold);
        const qreal labelHeight = QFontMetricsF(labelFont).height();
        const qreal symbolHeight = symbolSize * 1.2;
        const qreal top = (height() - symbolHeight - spacing - labelHeight) / 2;
        symbolpainter::paint(painter, m_symbol, QRectF(0, top, width(), symbolHeight), symbolSize,
                             recorderstyle::semibold, yellow());
        painter.setFont(labelFont);
        painter.setPen(yellow(0.65));
        painter.drawText(QRectF(0, top + symbolHeight + spacing, width(), labelHeight), Qt::AlignCenter,
                         text());
    }

private:
    QString m_symbol;
};

// "Enable Screen Recording" with a lock symbol.
class EnableButton : public QAbstractButton
{
public:
    explicit EnableButton(QWidget *parent)
        : QAbstractButton(parent)
    {
        setText(QStringLiteral("Enable Screen Recording"));
        setFixedSize(enableButtonSize);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    // Centres the lock symbol and the text as one block horizontally: the symbol box is 13 × 1.2 =
    // 15.6 wide, then 8 of spacing, then the measured text advance. The text box gets one pixel of
    // slack over that advance.
    void paintEvent(QPaintEvent *) override
    {
        constexpr qreal symbolSize = 13;
        constexpr qreal textSize = 11;
        constexpr qreal spacing = 8;
        QPainter painter(this);
        paintRoundedFill(painter, QRectF(rect()), yellow(0.1));
        const QFont font = recorderstyle::font(textSize, recorderstyle::bold);
        const qreal symbolWidth = symbolSize * 1.2;
        const qreal textWidth = QFontMetricsF(font).horizontalAdvance(text());
        const qreal left = (width() - symbolWidth - spacing - textWidth) / 2;
        symbolpainter::paint(painter, QStringLiteral("lock.open.display"),
                             QRectF(left, 0, symbolWidth, height()), symbolSize, recorderstyle::semibold,
                             yellow());
        painter.setFont(font);
        painter.setPen(yellow());
        painter.drawText(QRectF(left + symbolWidth + spacing, 0, textWidth + 1, height()),
                         Qt::AlignLeft | Qt::AlignVCenter, text());
    }
};

} // namespace

// The order here is the order of the buttons in the row. Each button's object name is "mode-"
// followed by the mode's raw value, and its symbol and label are read as Latin-1.
QList<ScreenshotModePicker::ModeLook> ScreenshotModePicker::modes()
{
    return {{ScreenshotMode::fullScreen, "display", "Screen"},
            {ScreenshotMode::window, "macwindow", "Window"},
            {ScreenshotMode::region, "crop", "Region"}};
}

// dismiss may be empty; each action checks it before calling it.
ScreenshotModePicker::ScreenshotModePicker(RecorderModel &model, std::function<void()> dismiss,
                                           QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_dismiss(std::move(dismiss))
{
    setObjectName(QStringLiteral("screenshotModePicker"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(padding, padding, padding, padding);
    stack->setSpacing(stackSpacing);
    // SetFixedSize sizes the picker to its layout's hint, so hiding the access button shrinks the
    // popover's content.
    stack->setSizeConstraint(QLayout::SetFixedSize);
    auto *enable = new EnableButton(this);
    enable->setObjectName(QStringLiteral("enableScreenRecording"));
    connect(enable, &QAbstractButton::clicked, this, &ScreenshotModePicker::enableScreenRecording);
    m_enable = enable;
    stack->addWidget(m_enable, 0, Qt::AlignLeft);
    auto *row = new QHBoxLayout;
    row->setSpacing(modeSpacing);
    for (const ModeLook &look : modes()) {
        auto *button =
            new ModeButton(QString::fromLatin1(look.symbol), QString::fromLatin1(look.label), this);
        button->setObjectName(QStringLiteral("mode-") + rawValue(look.mode));
        // The mode is captured by value, so each button keeps its own mode after the loop variable
        // is gone.
        connect(button, &QAbstractButton::clicked, this, [this, mode = look.mode] { captureAction(mode); });
        row->addWidget(button);
    }
    stack->addLayout(row);
    // The access can be granted or taken back while the picker is open.
    connect(&model, &RecorderModel::changed, this, &ScreenshotModePicker::refresh);
    // Sets the access button's first visibility; the connection above only covers later changes.
    refresh();
}

// Reads screenCaptureGranted from the model's current view state on every call.
void ScreenshotModePicker::refresh()
{
    m_enable->setVisible(!m_model.viewState().screenCaptureGranted);
}

// Requests access, then closes the popover through dismiss when one was given.
void ScreenshotModePicker::enableScreenRecording()
{
    m_model.requestScreenCaptureAccess();
    if (m_dismiss)
        m_dismiss();
}

// Access is checked again at click time, not taken from the state refresh last saw. Without
// access, this click only asks for it and takes no screenshot.
void ScreenshotModePicker::captureAction(ScreenshotMode mode)
{
    // The popover goes first, so that it is not in the picture nor in the way of a click.
    if (m_dismiss)
        m_dismiss();
    if (m_model.checkScreenCaptureAccess())
        m_model.captureScreenshot(mode);
    else
        m_model.requestScreenCaptureAccess();
}

// Paints the dark background as one antialiased rounded rectangle of radius 10 over the whole
// widget.
void ScreenshotModePicker::paintEvent(QPaintEvent *)
{
    // Fills the whole popover, corners included.
    constexpr qreal popoverRadius = 10;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(recorderstyle::color(u"1a1200"));
    painter.drawRoundedRect(QRectF(rect()), popoverRadius, popoverRadius);
}
