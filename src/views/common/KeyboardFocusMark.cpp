#include "views/common/KeyboardFocusMark.h"

#include "views/common/ViewColors.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace {
constexpr qreal markOpacity = 0.6;
constexpr qreal lineWidth = 1;

bool movesTheFocus(const QEvent *event)
{
    const int key = static_cast<const QKeyEvent *>(event)->key();
    return key == Qt::Key_Tab || key == Qt::Key_Backtab;
}

// Whether the user's last press was on the keyboard. A control that hides with the focus (a
// page that leaves after a click on its button) hands it on with the reason a Tab gives, so the
// reason alone does not tell that the keyboard brought it.
class LastPress : public QObject
{
public:
    static bool wasKey()
    {
        static QPointer<LastPress> watch;
        if (!watch && qApp) {
            watch = new LastPress(qApp);
            qApp->installEventFilter(watch);
        }
        return watch && watch->m_key;
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            m_key = true;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
            m_key = false;
            break;
        default:
            break;
        }
        return false;
    }

private:
    using QObject::QObject;
    bool m_key = false;
};
} // namespace

QColor KeyboardFocusMark::defaultColor()
{
    return ViewColors::brandOrange.color(markOpacity);
}

KeyboardFocusMark::KeyboardFocusMark(QWidget *control)
    : m_control(control)
{
    control->installEventFilter(this);
    LastPress::wasKey(); // watching from now on
}

bool KeyboardFocusMark::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_control)
        return false;
    // Tab where no other control takes the focus leaves it here: the keyboard holds it now.
    if (event->type() == QEvent::KeyPress && movesTheFocus(event) && m_control->hasFocus() &&
        !m_fromKeyboard) {
        m_fromKeyboard = true;
        m_control->update();
        return false;
    }
    if (event->type() != QEvent::FocusIn)
        return false;
    switch (static_cast<QFocusEvent *>(event)->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
        m_fromKeyboard = LastPress::wasKey();
        break;
    case Qt::ShortcutFocusReason:
        m_fromKeyboard = true;
        break;
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
        // The window or a popup gives back the focus it had: its mark comes back with it.
        break;
    default:
        // A window that opens with the focus here, or the application handing it on, is no
        // move of the user's keyboard, which the platform's own buttons mark alone.
        m_fromKeyboard = false;
        break;
    }
    return false;
}

bool KeyboardFocusMark::shows() const
{
    return m_control->hasFocus() && m_fromKeyboard;
}

void KeyboardFocusMark::paint(QPainter &painter, const QRectF &bounds, qreal cornerRadius,
                              const QColor &color) const
{
    if (!shows())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, lineWidth, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    const qreal inset = lineWidth / 2;
    painter.drawRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), cornerRadius, cornerRadius);
    painter.restore();
}
