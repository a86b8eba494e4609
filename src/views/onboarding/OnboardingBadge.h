#pragma once

#include <QWidget>

#include <functional>

// A 100 × 100 circle with a symbol on it, at the top of most onboarding pages. The colours are
// functions so they follow a change of appearance.
class OnboardingBadge : public QWidget
{
    Q_OBJECT
public:
    using ColorFunction = std::function<QColor()>;
    static constexpr int diameter = 100;

    OnboardingBadge(const QString &symbol, int symbolPixelSize, ColorFunction fill, ColorFunction symbolColor,
                    QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }
    QColor fillColor() const { return m_fill(); }
    QColor symbolColor() const { return m_symbolColor(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    int m_symbolPixelSize;
    ColorFunction m_fill;
    ColorFunction m_symbolColor;
};
