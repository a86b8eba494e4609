#include "app/VellicotLogoMark.h"
#include "views/common/DateText.h"
#include "views/common/Duration.h"
#include "views/common/SymbolIcon.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTimeZone>

namespace {

struct DurationCase
{
    const char *name;
    qint64 seconds;
    const char *text;
};

void PrintTo(const DurationCase &row, std::ostream *out)
{
    *out << row.name;
}

class FormatDuration : public ::testing::TestWithParam<DurationCase>
{
};

TEST_P(FormatDuration, ReadsMinutesAndTwoDigitSeconds)
{
    EXPECT_EQ(formatDuration(GetParam().seconds), QString::fromUtf8(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Table, FormatDuration,
                         ::testing::Values(DurationCase{"zero", 0, "0:00"},
                                           DurationCase{"underAMinute", 9, "0:09"},
                                           DurationCase{"minuteAndAQuarter", 75, "1:15"},
                                           DurationCase{"justUnderTen", 599, "9:59"},
                                           DurationCase{"anHourStaysMinutes", 3600, "60:00"},
                                           DurationCase{"negativeKeepsSignInBoth", -75, "-1:-15"},
                                           DurationCase{"negativeUnderAMinute", -5, "0:-5"}),
                         [](const auto &info) { return std::string(info.param.name); });

// Every symbol the window's views name is drawn: by the theme when it has the icon, else by
// our own painter; none comes out blank.
TEST(SymbolIcon, EverySymbolOfTheViewsDrawsVisiblePixels)
{
    const char *names[] = {"mic.fill",
                           "magnifyingglass",
                           "line.3.horizontal.decrease.circle",
                           "rectangle.stack.badge.plus",
                           "ellipsis.circle",
                           "trash",
                           "checkmark",
                           "lightbulb.fill",
                           "checkmark.circle.fill",
                           "calendar",
                           "book.closed.fill",
                           "paperclip",
                           "tray.fill",
                           "tray.2.fill",
                           "square.grid.2x2.fill",
                           "exclamationmark.triangle.fill",
                           "xmark.circle",
                           "gearshape",
                           "mic.slash.fill",
                           "doc.on.clipboard",
                           "pencil",
                           "text.alignleft",
                           "timer",
                           "chart.bar.fill",
                           "chevron.right",
                           "doc.text",
                           "waveform",
                           "waveform.slash",
                           "camera.fill",
                           "clock.fill",
                           "icloud.slash",
                           "no.such.symbol"};
    for (const char *name : names) {
        const QImage image =
            SymbolIcon::pixmap(QString::fromLatin1(name), 16, QColor(0xff, 0x8c, 0x00)).toImage();
        int painted = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                painted += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        EXPECT_GT(painted, 8) << name;
    }
}

TEST(SymbolIcon, ThemeSymbolsAreTintedInTheRequestedColour)
{
    const QImage image = SymbolIcon::pixmap(QStringLiteral("trash"), 24, QColor(0x2f, 0x7f, 0x74)).toImage();
    ASSERT_FALSE(SymbolIcon::isDrawn(QStringLiteral("trash")));
    bool found = false;
    for (int y = 0; y < image.height() && !found; ++y)
        for (int x = 0; x < image.width() && !found; ++x)
            if (qAlpha(image.pixel(x, y)) == 255)
                found = QColor(image.pixel(x, y)) == QColor(0x2f, 0x7f, 0x74);
    EXPECT_TRUE(found);
}

TEST(VellicotLogoMark, DrawsGradientBodyWithEyes)
{
    const QImage mark = VellicotLogoMark::image(80);
    // Corners lie outside the rounded body.
    EXPECT_EQ(qAlpha(mark.pixel(0, 0)), 0);
    // Top-leading is orange, bottom-trailing yellow (inside the rounding).
    const QColor topLeading(mark.pixel(22, 8));
    const QColor bottomTrailing(mark.pixel(72, 58));
    EXPECT_GT(bottomTrailing.green(), topLeading.green());
    // The eyes are white with dark pupils, 10.4 below the centre and 11.2 either side of it.
    EXPECT_EQ(QColor(mark.pixel(40 - 11 - 7, 50)), QColor(Qt::white));
    EXPECT_LT(QColor(mark.pixel(40 - 11, 50)).lightness(), 40);
    QDir().mkpath(QStringLiteral(VELLICOT_BINARY_DIR "/shots"));
    mark.save(QStringLiteral(VELLICOT_BINARY_DIR "/shots/logo-mark.png"));
}

TEST(DateText, RowDateHasMonthDayAndTimeButNoYear)
{
    const QDateTime when(QDate(2026, 3, 7), QTime(14, 5), QTimeZone::systemTimeZone());
    const QString text = DateText::monthDayTime(when);
    EXPECT_TRUE(text.contains(QStringLiteral("Mar"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("7"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("05"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("2026"))) << text.toStdString();
    EXPECT_TRUE(DateText::abbreviatedDateShortTime(when).contains(QStringLiteral("2026")));
}

TEST(DateText, RelativeCountsTheLargestWholeUnit)
{
    const QDateTime now(QDate(2026, 3, 7), QTime(14, 5), Qt::UTC);
    EXPECT_EQ(DateText::relative(now.addSecs(-3 * 3600 - 50), now), QStringLiteral("3 hours ago"));
    EXPECT_EQ(DateText::relative(now.addDays(-2), now), QStringLiteral("2 days ago"));
}

} // namespace
