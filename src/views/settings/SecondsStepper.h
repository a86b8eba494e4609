#pragma once

#include <QWidget>

#include <functional>

class KitLabel;
class PaintedButton;

// The value of a Double seconds setting as whole seconds ("6s") and a stepper that moves it by
// exactly 1.0 within a closed range. A stored value that is not a finite number (or too large
// to count in whole seconds) is taken as the setting's default, for the text and for a press.
class SecondsStepper : public QWidget
{
    Q_OBJECT

public:
    struct Range
    {
        double lower;
        double upper;
        double defaultValue;
    };

    SecondsStepper(Range range, std::function<double()> read, std::function<void(double)> write,
                   QWidget *parent = nullptr);

    // What a value reads as, "4s" for 4.5; the default's text for a value that is not usable.
    static QString valueText(double value, double defaultValue);
    // The value a press works from.
    static double usableValue(double value, double defaultValue);

    QString text() const;
    PaintedButton *plusButton() const { return m_plus; }
    PaintedButton *minusButton() const { return m_minus; }
    void stepBy(int steps);
    void refresh();

private:
    Range m_range;
    std::function<double()> m_read;
    std::function<void(double)> m_write;
    KitLabel *m_value;
    PaintedButton *m_minus;
    PaintedButton *m_plus;
};
