#include "app/Appearance.h"
#include "app/Colors.h"
#include "model/Settings.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <ostream>

namespace {

struct HexCase
{
    const char *name;
    const char16_t *text;
    int red, green, blue;
};

std::ostream &operator<<(std::ostream &out, const HexCase &c)
{
    return out << c.name;
}

class ColorFromHex : public ::testing::TestWithParam<HexCase>
{
};

TEST_P(ColorFromHex, ReadsTheLow24BitsOfTheLeadingHexNumber)
{
    const HexCase &c = GetParam();
    const QColor color = colorFromHex(QStringView(c.text));
    EXPECT_EQ(color.red(), c.red);
    EXPECT_EQ(color.green(), c.green);
    EXPECT_EQ(color.blue(), c.blue);
    EXPECT_EQ(color.alpha(), 255);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ColorFromHex,
    ::testing::Values(HexCase{"bare", u"ff8c00", 255, 140, 0}, HexCase{"numberSign", u"#ff8c00", 255, 140, 0},
                      HexCase{"blanksAround", u"  ff8c00 \n", 255, 140, 0},
                      HexCase{"prefix0x", u"0xff8c00", 255, 140, 0},
                      HexCase{"upperCase", u"FF8C00", 255, 140, 0},
                      HexCase{"threeDigitsAreNoShortForm", u"fff", 0, 15, 255},
                      HexCase{"eightDigitsKeepTheLow24Bits", u"ff8c00ff", 140, 0, 255},
                      HexCase{"scanStopsAtInnerSeparator", u"ff-8c-00", 0, 0, 255},
                      HexCase{"empty", u"", 0, 0, 0}, HexCase{"loneNumberSign", u"#", 0, 0, 0},
                      HexCase{"notHex", u"zz", 0, 0, 0},
                      HexCase{"tooLargeReadsAsAllOnes", u"fffffffffffffffffff", 255, 255, 255}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(BrandColors, AreTheFixedValues)
{
    EXPECT_EQ(BrandColor::orange(), QColor(255, 140, 0));
    EXPECT_EQ(BrandColor::yellow(), QColor(255, 201, 64));
    EXPECT_EQ(BrandColor::red(), QColor(225, 95, 50));
    EXPECT_EQ(BrandColor::teal(), QColor(47, 127, 116));
    EXPECT_EQ(BrandColor::blue(), QColor(79, 111, 181));
}

TEST(AppearanceTest, StoredChoiceWinsAndAnythingElseFollowsTheDesktop)
{
    QTemporaryDir dir;
    Settings settings(dir.filePath(QStringLiteral("s.json")));
    Appearance appearance(settings);
    QSignalSpy changes(&appearance, &Appearance::changed);

    appearance.setSystemPrefersDark(false);
    settings.setValue(Appearance::appearanceKey, QStringLiteral("dark"));
    EXPECT_TRUE(appearance.isDark());
    appearance.setSystemPrefersDark(true);
    settings.setValue(Appearance::appearanceKey, QStringLiteral("light"));
    EXPECT_FALSE(appearance.isDark());

    for (const QString &other : {QStringLiteral("system"), QStringLiteral("Dark"), QString()}) {
        settings.setValue(Appearance::appearanceKey, other);
        appearance.setSystemPrefersDark(true);
        EXPECT_TRUE(appearance.isDark()) << other.toStdString();
        appearance.setSystemPrefersDark(false);
        EXPECT_FALSE(appearance.isDark()) << other.toStdString();
    }
    settings.remove(Appearance::appearanceKey);
    EXPECT_EQ(appearance.storedChoice(), QStringLiteral("system"));
    EXPECT_GE(changes.count(), 6);
}

TEST(AppearanceTest, DarkChoiceGivesADarkPalette)
{
    QTemporaryDir dir;
    Settings settings(dir.filePath(QStringLiteral("s.json")));
    Appearance appearance(settings);
    settings.setValue(Appearance::appearanceKey, QStringLiteral("dark"));
    EXPECT_LT(appearance.palette().color(QPalette::Window).lightness(), 128);
    settings.setValue(Appearance::appearanceKey, QStringLiteral("light"));
    EXPECT_EQ(appearance.palette().color(QPalette::Window),
              QGuiApplication::palette().color(QPalette::Window));
}

} // namespace
