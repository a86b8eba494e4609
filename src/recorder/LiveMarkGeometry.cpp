/*
 * Functions without state that turn a mark state, a side length and an audio level into the live
 * mark's measures and colours, so a painter can call them on every frame. Face measures are
 * factors of the size, while the level bars and the dots are fixed points. The colours come back
 * as hex digit strings for the caller to convert.
 */
#include "recorder/LiveMarkGeometry.h"

#include <QtGlobal>

namespace livemark {
namespace {

constexpr qreal recordingPupilLevelGain = 0.72;
constexpr qreal recordingPupilBase = 0.6;
constexpr qreal recordingPupilFloor = 0.62;
constexpr qreal blinkFloorFactor = 0.04;
constexpr qreal savedPupilFactor = 0.09;
constexpr qreal errorPupilFactor = 0.11;
constexpr qreal barLevelGain = 5.5;
constexpr qreal barMinimum = 1.5;
constexpr qreal litDotOpacity = 0.9;
constexpr qreal dimDotOpacity = 0.3;
constexpr int dotCount = 3;

} // namespace

QList<qreal> defaultWaveMultipliers()
{
    // Symmetric about the middle bar, which is the tallest.
    return {0.5, 0.9, 0.7, 1.0, 0.7, 0.9, 0.5};
}

std::pair<QStringView, QStringView> gradient(MarkState state)
{
    // recording and transcribing fall through to the orange pair returned after the switch.
    switch (state) {
    case MarkState::quickDictation:
        return {u"1a80c4", u"5eb8e8"};
    case MarkState::saved:
        return {u"2f7f74", u"34a87a"};
    case MarkState::error:
        return {u"d93622", u"ff7048"};
    case MarkState::recording:
    case MarkState::transcribing:
        break;
    }
    return {u"ff8c00", u"ffc940"};
}

QStringView pupilColor(MarkState state)
{
    return state == MarkState::recording || state == MarkState::quickDictation ? u"d92b2b" : u"1a0800";
}

qreal eyeDiameter(qreal size)
{
    return eyeDiameterFactor * size;
}

qreal eyeGap(qreal size)
{
    return eyeGapFactor * size;
}

qreal eyesRaise(qreal size)
{
    return eyesRaiseFactor * size;
}

qreal pupilWidth(qreal size)
{
    return pupilWidthFactor * size;
}

qreal pupilHeight(MarkState state, qreal size, float audioLevel, qreal blinkScale)
{
    switch (state) {
    case MarkState::recording:
    case MarkState::quickDictation:
        // The pupil grows with the level but never below 0.62 of its width: level 0 gives max(0.6,
        // 0.62) = 0.62, level 0.5 gives 0.96. For size 40, the width is 4.8 and the silent height
        // is 2.976.
        return pupilWidthFactor * size *
            qMax(recordingPupilLevelGain * qreal(audioLevel) + recordingPupilBase, recordingPupilFloor);
    case MarkState::transcribing:
        // blinkScale squeezes the pupil, with a floor of 0.04 of the size: for size 40 and scale
        // 0.18, 4.8 × 0.18 = 0.864 gives way to the floor of 1.6.
        return qMax(pupilWidthFactor * size * blinkScale, blinkFloorFactor * size);
    case MarkState::saved:
        return savedPupilFactor * size;
    case MarkState::error:
        break;
    }
    return errorPupilFactor * size;
}

qreal pupilShift(MarkState state, qreal size)
{
    return state == MarkState::transcribing ? -transcribingPupilShiftFactor * size : 0.0;
}

qreal glyphDrop(MarkState state, qreal size)
{
    return (state == MarkState::error ? errorBarDropFactor : glyphDropFactor) * size;
}

qreal barHeight(float audioLevel, qreal multiplier)
{
    // Level 0 gives the 1.5 minimum, and level 1 with multiplier 1.0 gives 7.0. qMax stops a
    // negative level from going under the minimum.
    return qMax(qreal(audioLevel) * barLevelGain * multiplier + barMinimum, barMinimum);
}

qreal dotOpacity(int index, int dotPhase)
{
    // The double modulo also wraps negative phases: phase -1 lights dot 2, and phase 4 lights dot
    // 1.
    const int lit = ((dotPhase % dotCount) + dotCount) % dotCount;
    return index == lit ? litDotOpacity : dimDotOpacity;
}

} // namespace livemark
