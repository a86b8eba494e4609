#pragma once

#include <QFont>

// The system font at a size in device-independent pixels (the sizes the layouts give in
// points), with the weights the layouts name.
namespace ViewFont {

enum class Weight { regular, medium, semibold, bold, heavy, black };

QFont font(qreal pixelSize, Weight weight = Weight::regular);
// The monospaced design of the system font, for key caps and figures.
QFont monospaced(qreal pixelSize, Weight weight = Weight::regular);
// Shown in capitals with the given letter tracking, as section captions are.
QFont caption(qreal pixelSize, Weight weight, qreal tracking);

QFont::Weight qtWeight(Weight weight);

} // namespace ViewFont
