/*
 * Shows a seconds setting as a whole-second label followed by minus and plus buttons. The value
 * itself lives behind the read and write callbacks. A press reads the value, moves it by one and
 * writes the clamped result. The label and the button states change only when refresh runs; the
 * constructor runs it once, after that the owner must call it. A value that is not finite, or is
 * 1e15 or more in size, is replaced by the range's default both for display and as the starting
 * point of a step.
 */
#include "views/settings/SecondsStepper.h"

#include "views/common/KitLabel.h"
#include "views/common/PaintedButton.h"
#include "views/common/ViewFont.h"
#include "views/settings/SettingsPalette.h"

#include <QHBoxLayout>

#include <cmath>

namespace {

constexpr qreal valueSize = 13;
constexpr int valueWidth = 30;
constexpr int rowSpacing = 6;
constexpr int stepButtonWidth = 22;
constexpr int stepButtonHeight = 20;
constexpr qreal stepButtonRadius = 5;
constexpr qreal stepSymbolSize = 11;
// Whole seconds are counted in a 64-bit integer; anything this large is no real duration.
constexpr double largestUsableSeconds = 1e15;

// With auto-repeat, holding a button emits clicked again and again, so each repeat steps one more
// second.
PaintedButton *makeStepButton(const QString &sign, const QString &name, QWidget *parent)
{
    auto *button = new PaintedButton(sign, parent);
    button->setTextFont(ViewFont::font(stepSymbolSize, ViewFont::Weight::semibold));
    button->setAccessibleName(name);
    button->setContentColor(SettingsPalette::rowTitle);
    button->setFill(SettingsPalette::neutralChipFill);
    button->setOutline(SettingsPalette::cardOutline);
    button->setShape(PaintedButton::Shape::roundedRect, stepButtonRadius);
    button->setDisabledOpacity(0.4);
    button->setFixedSize(stepButtonWidth, stepButtonHeight);
    button->setAutoRepeat(true);
    return button;
}

} // namespace

SecondsStepper::SecondsStepper(Range range, std::function<double()> read, std::function<void(double)> write,
                               QWidget *parent)
    : QWidget(parent)
    , m_range(range)
    , m_read(std::move(read))
    , m_write(std::move(write))
    , m_value(new KitLabel(QString(), ViewFont::monospaced(valueSize, ViewFont::Weight::bold),
                           SettingsPalette::rowTitle, this))
    , m_minus(makeStepButton(QStringLiteral("−"), QStringLiteral("Decrement"), this))
    , m_plus(makeStepButton(QStringLiteral("+"), QStringLiteral("Increment"), this))
{
    m_value->setFixedWidth(valueWidth);
    m_value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(rowSpacing);
    row->addWidget(m_value);
    auto *stepper = new QHBoxLayout;
    stepper->setSpacing(1);
    stepper->addWidget(m_minus);
    stepper->addWidget(m_plus);
    row->addLayout(stepper);
    connect(m_minus, &PaintedButton::clicked, this, [this] { stepBy(-1); });
    connect(m_plus, &PaintedButton::clicked, this, [this] { stepBy(1); });
    refresh();
}

// NaN or 2e15 with a default of 6 gives 6; 4.5 passes through unchanged.
double SecondsStepper::usableValue(double value, double defaultValue)
{
    return std::isfinite(value) && std::fabs(value) < largestUsableSeconds ? value : defaultValue;
}

QString SecondsStepper::valueText(double value, double defaultValue)
{
    // trunc rounds toward zero, so 4.5 shows as "4s" and -0.7 as "0s". The usable check keeps the
    // value well inside long long before the cast.
    const auto whole = static_cast<long long>(std::trunc(usableValue(value, defaultValue)));
    return QString::asprintf("%llds", whole);
}

QString SecondsStepper::text() const
{
    return m_value->text();
}

void SecondsStepper::stepBy(int steps)
{
    const double current = usableValue(m_read(), m_range.defaultValue);
    // With a range of 1 to 10, a current 10.5 stepped down writes 9.5. A current 0.5 stepped down
    // writes nothing, because it already sits at or below the lower bound.
    if ((steps > 0 && current >= m_range.upper) || (steps < 0 && current <= m_range.lower))
        return;
    // The clamp pulls out-of-range results back in: stepping up from 0.3 with a lower bound of 2
    // writes 2, not 1.3.
    m_write(std::clamp(current + steps, m_range.lower, m_range.upper));
}

void SecondsStepper::refresh()
{
    const double current = usableValue(m_read(), m_range.defaultValue);
    m_value->setText(valueText(current, m_range.defaultValue));
    // Each button is enabled only while stepBy would act in its direction, which mirrors the early
    // return there.
    m_plus->setEnabled(current < m_range.upper);
    m_minus->setEnabled(current > m_range.lower);
}
