/*
 * A one-line label holding its text in several forms; whenever the forms or its size change, it
 * shows the first form that fits the contents width whole, or the last form when none fits.
 */
#include "views/detail/FittingTextLabel.h"

#include "views/common/WholeTextWidth.h"

FittingTextLabel::FittingTextLabel(const QFont &font, const ColorPair &color, QWidget *parent)
    : KitLabel(QString(), font, color, parent)
{
    setMaximumLines(1);
}

void FittingTextLabel::setForms(const QStringList &forms)
{
    if (forms == m_forms)
        return;
    m_forms = forms;
    updateGeometry();
    showFittingForm();
}

QSize FittingTextLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    // Asks for the whole full text, the first form, plus the side margins; the height is the base
    // label's.
    return {wholeTextWidth(font(), fullText()) + margins.left() + margins.right(),
            KitLabel::sizeHint().height()};
}

QSize FittingTextLabel::minimumSizeHint() const
{
    const QMargins margins = contentsMargins();
    // Asks for the last form's width; with no forms value gives an empty string, so only the
    // margins remain.
    return {wholeTextWidth(font(), m_forms.value(m_forms.size() - 1)) + margins.left() + margins.right(),
            KitLabel::sizeHint().height()};
}

void FittingTextLabel::resizeEvent(QResizeEvent *event)
{
    KitLabel::resizeEvent(event);
    showFittingForm();
}

// Chosen by the measure the label draws by (elidedToWidth): the form chosen shows whole.
void FittingTextLabel::showFittingForm()
{
    const int width = contentsRect().width();
    QString shown = m_forms.isEmpty() ? QString() : m_forms.last();
    for (const QString &form : std::as_const(m_forms)) {
        if (wholeTextWidth(font(), form) <= width) {
            shown = form;
            break;
        }
    }
    if (shown != text())
        setText(shown);
    // A tooltip only while a shorter form stands in for the full text.
    setToolTip(shown == fullText() ? QString() : fullText());
}
