/*
 * Checks the live mark's geometry functions against worked numbers for a mark of 30 (and 40 for
 * the glyph drop), steps the dot and label cycles by hand with animations made instant, checks
 * when the mark starts animating, and paints the error glyph and the tray icon to inspect pixels.
 * Pupil heights run as a parameterised table whose row names become the test names.
 */
#include "recorder/LiveMarkGeometry.h"
#include "recorder/RecorderAnimation.h"
#include "recorder/TranscribingLabel.h"
#include "recorder/VellicotLiveMark.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

// One case: the state, the mark's size, the audio level, the blink scale and the pupil height
// expected within 1e-9.
struct MeasureRow
{
    const char *name;
    MarkState state;
    qreal size;
    float level;
    qreal blinkScale;
    qreal pupilHeight;
};

// Lets gtest print a failing row by its name rather than as raw bytes.
void PrintTo(const MeasureRow &row, std::ostream *os)
{
    *os << row.name;
}

class PupilHeight : public ::testing::TestWithParam<MeasureRow>
{
};

TEST_P(PupilHeight, FollowsStateLevelAndBlink)
{
    const MeasureRow &row = GetParam();
    EXPECT_NEAR(livemark::pupilHeight(row.state, row.size, row.level, row.blinkScale), row.pupilHeight, 1e-9);
}

// At size 30 a silent recording gives 2.232 and full level 4.752; transcribing with a blink of
// 0.18 is held at 1.2 rather than 3.6 x 0.18 = 0.648.
INSTANTIATE_TEST_SUITE_P(
    LiveMark, PupilHeight,
    ::testing::Values(MeasureRow{"recordingSilentHeldAtFloor", MarkState::recording, 30, 0, 1, 2.232},
                      MeasureRow{"recordingFullLevel", MarkState::recording, 30, 1, 1, 4.752},
                      MeasureRow{"quickDictationSameAsRecording", MarkState::quickDictation, 30, 1, 1, 4.752},
                      MeasureRow{"transcribingOpen", MarkState::transcribing, 30, 0, 1, 3.6},
                      MeasureRow{"transcribingBlinkNeverBelowFloor", MarkState::transcribing, 30, 0, 0.18,
                                 1.2},
                      MeasureRow{"saved", MarkState::saved, 30, 0, 1, 2.7},
                      MeasureRow{"error", MarkState::error, 30, 0, 1, 3.3}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(LiveMarkGeometry, FaceScalesWithTheSize)
{
    // The expected values are 0.12, 0.22, 0.07 and 0.07 of the size 30.
    EXPECT_NEAR(livemark::pupilWidth(30), 3.6, 1e-9);
    EXPECT_NEAR(livemark::eyeDiameter(30), 6.6, 1e-9);
    EXPECT_NEAR(livemark::eyeGap(30), 2.1, 1e-9);
    EXPECT_NEAR(livemark::eyesRaise(30), 2.1, 1e-9);
    // Transcribing shifts the pupils by -0.54, that is 0.018 of 30; recording leaves them centred.
    EXPECT_NEAR(livemark::pupilShift(MarkState::transcribing, 30), -0.54, 1e-9);
    EXPECT_EQ(livemark::pupilShift(MarkState::recording, 30), 0.0);
    // At size 40 the error glyph drops 10 (a quarter of the size) and the saved glyph 9.6.
    EXPECT_NEAR(livemark::glyphDrop(MarkState::error, 40), 10, 1e-9);
    EXPECT_NEAR(livemark::glyphDrop(MarkState::saved, 40), 9.6, 1e-9);
}

TEST(LiveMarkGeometry, LevelBarsAreAbsolutePoints)
{
    // The same heights for a mark of 16 and of 32: the bars do not scale.
    EXPECT_EQ(livemark::barHeight(0, 1.0), 1.5);
    // Level 0 and level -1 both give the 1.5 floor; with multiplier 0.5 the height 4.25 is midway
    // between 1.5 and 7.
    EXPECT_EQ(livemark::barHeight(1, 1.0), 7.0);
    EXPECT_EQ(livemark::barHeight(1, 0.5), 4.25);
    EXPECT_EQ(livemark::barHeight(-1, 1.0), 1.5);
    EXPECT_EQ(livemark::defaultWaveMultipliers().size(), 7);
}

TEST(LiveMarkGeometry, GradientsDifferOnlyWhereTheStateDoes)
{
    // Recording and transcribing share a gradient; quick dictation starts from its own colour but
    // keeps the recording pupil colour.
    EXPECT_EQ(livemark::gradient(MarkState::recording), livemark::gradient(MarkState::transcribing));
    EXPECT_EQ(livemark::gradient(MarkState::quickDictation).first, u"1a80c4");
    EXPECT_EQ(livemark::pupilColor(MarkState::quickDictation), livemark::pupilColor(MarkState::recording));
}

TEST(LiveMark, DotsStepThroughThePhases)
{
    // With instant animations the dot phase changes only through advanceDots.
    recorderanimation::setInstant(true);
    VellicotLiveMark mark(30, MarkState::transcribing);
    EXPECT_EQ(livemark::dotOpacity(0, mark.dotPhase()), 0.9);
    EXPECT_EQ(livemark::dotOpacity(1, mark.dotPhase()), 0.3);
    // Three steps bring the phase back to 0, so the cycle has three phases; a fourth step lights
    // dot 1.
    for (int tick = 0; tick < 3; ++tick)
        mark.advanceDots();
    EXPECT_EQ(mark.dotPhase(), 0);
    mark.advanceDots();
    EXPECT_EQ(livemark::dotOpacity(1, mark.dotPhase()), 0.9);
}

TEST(LiveMark, AnimatesOnlyWhenItComesOnScreenTranscribing)
{
    VellicotLiveMark shownTranscribing(30, MarkState::transcribing);
    shownTranscribing.show();
    EXPECT_TRUE(shownTranscribing.animationsRunning());

    // Switching to transcribing after the mark is shown leaves the animations stopped and the
    // phase at 0.
    VellicotLiveMark laterTranscribing(30, MarkState::recording);
    laterTranscribing.show();
    laterTranscribing.setState(MarkState::transcribing);
    EXPECT_FALSE(laterTranscribing.animationsRunning());
    EXPECT_EQ(laterTranscribing.dotPhase(), 0);
}

TEST(LiveMark, ErrorGlyphIsABarBelowTheCentre)
{
    // Paint a large mark and look for the white bar 0.25 x size below the centre.
    constexpr int side = 200;
    // Unpainted pixels stay transparent and read with low lightness.
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    VellicotLiveMark::paintMark(painter, QRectF(0, 0, side, side), MarkState::error, 0);
    painter.end();
    // The sampled point is 200 / 4 = 50 below the centre.
    const QColor barCentre = image.pixelColor(side / 2, side / 2 + side / 4);
    EXPECT_GT(barCentre.lightness(), 200) << "the bar is white";
    // This point is 40 to the right of the centre, beyond half of a 60-wide bar.
    const QColor besideBar = image.pixelColor(side / 2 + side / 5, side / 2 + side / 4);
    EXPECT_LT(besideBar.lightness(), 200) << "the bar is 0.3 x size wide";
}

TEST(LiveMark, IconForTheTrayHasBothScales)
{
    const QIcon icon = VellicotLiveMark::icon(MarkState::recording, 16);
    EXPECT_EQ(icon.availableSizes(), (QList<QSize>{QSize(16, 16), QSize(32, 32)}));
    const QImage image = icon.pixmap(QSize(16, 16)).toImage();
    // An opaque pixel one in from the left edge at mid-height.
    EXPECT_EQ(image.pixelColor(1, 8).alpha(), 255) << "the rounded square reaches the edge";
}

TEST(TranscribingLabel, CyclesThroughItsLabels)
{
    recorderanimation::setInstant(true);
    // Four advances over four labels wrap back to the first.
    TranscribingLabel label(
        {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")});
    QStringList seen{label.text()};
    for (int tick = 0; tick < 4; ++tick) {
        label.advance();
        seen << label.text();
    }
    EXPECT_EQ(seen,
              (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                           QStringLiteral("A")}));
}

} // namespace
