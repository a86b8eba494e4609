#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>

class QTextLayout;

// The colours of the onboarding pages: text and neutral shapes in one ink colour at varying
// opacities, with the orange accent. Each call reads the current appearance, so a widget that
// resolves its colours while painting follows a change of appearance.
namespace OnboardingLook {

bool isDark();
// "1f252c" in light, white in dark, at the given opacity.
QColor ink(qreal opacity = 1.0);
// Ink at one opacity in light and another in dark.
QColor ink(qreal lightOpacity, qreal darkOpacity);
QColor inkColor(); // full ink, for labels
QColor accent(qreal opacity = 1.0);
QColor secondaryText(); // 0.55 light, 0.45 dark
QColor mutedText();     // 0.4 light, 0.28 dark
QColor wash();          // 0.06
QColor hairline();      // 0.12 light, 0.1 dark
QColor errorText();     // "e15f32"

QFont font(qreal pixelSize, int weight);

} // namespace OnboardingLook

// A label whose text colour is an onboarding colour, resolved again whenever the appearance
// changes.
class OnboardingLabel : public QLabel
{
    Q_OBJECT
public:
    using ColorFunction = QColor (*)();

    OnboardingLabel(const QString &text, const QFont &font, ColorFunction color, QWidget *parent = nullptr);

    // Wrapped within maxWidth (the label takes the width of its longest line), with extra
    // space between lines; each line is placed by the alignment's horizontal part.
    void setWrapped(int maxWidth, qreal lineSpacing, Qt::Alignment alignment = Qt::AlignHCenter);
    // The text as given, whatever markup spacing the lines needed.
    QString plainText() const { return m_plainText; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyColor();
    // Lays the text out within width; returns the size it takes.
    QSizeF layOut(QTextLayout &layout, qreal width) const;
    QString layoutText() const;

    ColorFunction m_color;
    QString m_plainText;
    qreal m_lineSpacing = 0;
    int m_wrapWidth = 0; // 0: an ordinary label
    Qt::Alignment m_lineAlignment = Qt::AlignHCenter;
};
