#pragma once

#include <QList>
#include <QStringView>

#include <utility>

// What the live mark shows.
enum class MarkState { recording, quickDictation, transcribing, saved, error };

// The measures of the live mark for a side `size` (points). The face scales with the size;
// the level bars and the dots are absolute points.
namespace livemark {

inline constexpr qreal cornerRadiusFactor = 0.24;
inline constexpr qreal eyeDiameterFactor = 0.22;
inline constexpr qreal eyeGapFactor = 0.07;
inline constexpr qreal eyesRaiseFactor = 0.07;
inline constexpr qreal pupilWidthFactor = 0.12;
inline constexpr qreal transcribingPupilShiftFactor = 0.018;
inline constexpr qreal glyphDropFactor = 0.24;
inline constexpr qreal errorBarDropFactor = 0.25;
inline constexpr qreal errorBarWidthFactor = 0.3;
inline constexpr qreal errorBarHeightFactor = 0.055;
inline constexpr qreal checkmarkSizeFactor = 0.22;
inline constexpr qreal barWidth = 1.5;
inline constexpr qreal barSpacing = 1.5;
inline constexpr qreal dotDiameter = 2.5;
inline constexpr qreal dotSpacing = 2.5;
inline constexpr qreal blinkLowScale = 0.18;

// The default height factors of the seven level bars.
QList<qreal> defaultWaveMultipliers();

// The gradient colours (top-leading, bottom-trailing) as hex digits.
std::pair<QStringView, QStringView> gradient(MarkState state);
QStringView pupilColor(MarkState state);

qreal eyeDiameter(qreal size);
qreal eyeGap(qreal size);
qreal eyesRaise(qreal size);
qreal pupilWidth(qreal size);
qreal pupilHeight(MarkState state, qreal size, float audioLevel, qreal blinkScale);
// Horizontal pupil offset; negative is to the left.
qreal pupilShift(MarkState state, qreal size);
// How far the glyph sits below the centre of the mark.
qreal glyphDrop(MarkState state, qreal size);
qreal barHeight(float audioLevel, qreal multiplier);
// The opacity of dot `index` (0, 1, 2) at a dot phase.
qreal dotOpacity(int index, int dotPhase);

} // namespace livemark
