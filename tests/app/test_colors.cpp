/*
 * Checks the colour helpers and the Appearance class: colorFromHex over a table of inputs, the
 * fixed brand colours, how Appearance picks dark or light from a stored setting or the desktop's
 * preference, and whether its palettes are complete. It also checks that dressApplication puts the
 * chosen palette on the whole application, including menus, message boxes and pop-up lists. The
 * DressedApplication fixture installs a dark desktop palette before each of its tests and restores
 * the old one afterwards, so each test shows the stored choice winning over the desktop.
 */
#include "app/Appearance.h"
#include "app/Colors.h"
#include "model/Settings.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <ostream>

namespace {

// One table row: the input text and the red, green and blue it should read as. The name serves
// both as the gtest test name and as the printed label.
struct HexCase
{
    const char *name;
    const char16_t *text;
    int red, green, blue;
};

// Lets gtest print a failing row by its name instead of dumping its bytes.
std::ostream &operator<<(std::ostream &out, const HexCase &c)
{
    return out << c.name;
}

class ColorFromHex : public ::testing::TestWithParam<HexCase>
{
};

// Worked rows: "ff8c00ff" reads as 0xff8c00ff, whose low 24 bits 0x8c00ff give 140, 0, 255; "fff"
// reads as 0x000fff, giving 0, 15, 255. Alpha is expected to be 255 in every case.
TEST_P(ColorFromHex, ReadsTheLow24BitsOfTheLeadingHexNumber)
{
    const HexCase &c = GetParam();
    const QColor color = colorFromHex(QStringView(c.text));
    EXPECT_EQ(color.red(), c.red);
    EXPECT_EQ(color.green(), c.green);
    EXPECT_EQ(color.blue(), c.blue);
    EXPECT_EQ(color.alpha(), 255);
}

// The lambda turns each row's name into its test name, so names must stay unique and valid
// identifiers. "ff-8c-00" stops scanning at the first '-', leaving 0xff, which is blue 255.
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

// A stored "dark" or "light" overrides the desktop's preference whichever way it points. Any other
// value, including "Dark" (case matters) and the empty string, follows the desktop.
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
    // Once the key is removed, the stored choice reads back as "system".
    EXPECT_EQ(appearance.storedChoice(), QStringLiteral("system"));
    EXPECT_GE(changes.count(), 6);
}

TEST(AppearanceTest, EachAppearanceHasAFullPaletteOfItsOwn)
{
    // For both modes, every brush in every colour group must be set. The lightness cut at 128
    // checks that Window and Base are dark and Text is light only in dark mode.
    for (const bool dark : {false, true}) {
        const QPalette palette = Appearance::palette(dark);
        for (int group = 0; group < QPalette::NColorGroups; ++group) {
            for (int role = 0; role < QPalette::NColorRoles; ++role) {
                EXPECT_TRUE(palette.isBrushSet(QPalette::ColorGroup(group), QPalette::ColorRole(role)))
                    << "dark " << dark << ", group " << group << ", role " << role;
            }
        }
        EXPECT_EQ(palette.color(QPalette::Window).lightness() < 128, dark);
        EXPECT_EQ(palette.color(QPalette::Base).lightness() < 128, dark);
        EXPECT_EQ(palette.color(QPalette::Text).lightness() < 128, !dark);
    }
}

// The desktop's palette is dark before the first window is made; the stored choice still
// decides every colour the application shows, its menus and pop-up lists included.
class DressedApplication : public ::testing::Test
{
protected:
    // Saves the application palette, then installs a dark desktop palette with a distinct Base
    // colour, so any role the stored choice fails to replace shows up as a mismatch.
    void SetUp() override
    {
        saved = QApplication::palette();
        QPalette desktop(QColor(0x30, 0x10, 0x40), QColor(0x20, 0x08, 0x30));
        desktop.setColor(QPalette::Base, QColor(0x10, 0x30, 0x10));
        QApplication::setPalette(desktop);
    }
    // Restoring the saved palette keeps the dark desktop palette from leaking into later tests in
    // the same process.
    void TearDown() override { QApplication::setPalette(saved); }

    static void expectApplicationWears(const QPalette &expected)
    {
        const QPalette worn = QApplication::palette();
        for (int group = 0; group < QPalette::NColorGroups; ++group) {
            for (int role = 0; role < QPalette::NColorRoles; ++role) {
                const auto g = QPalette::ColorGroup(group);
                const auto r = QPalette::ColorRole(role);
                EXPECT_EQ(worn.color(g, r), expected.color(g, r)) << "group " << group << ", role " << role;
            }
        }
        // The menu, message box and combo view are created after dressing, so they must inherit
        // the chosen palette, not just the application itself.
        QMenu menu;
        QMessageBox box;
        QComboBox combo;
        for (QWidget *widget : {static_cast<QWidget *>(&menu), static_cast<QWidget *>(&box),
                                static_cast<QWidget *>(combo.view())}) {
            EXPECT_EQ(widget->palette().color(QPalette::Window), expected.color(QPalette::Window))
                << widget->metaObject()->className();
            EXPECT_EQ(widget->palette().color(QPalette::Base), expected.color(QPalette::Base))
                << widget->metaObject()->className();
        }
    }

    QTemporaryDir dir;
    QPalette saved;
};

TEST_F(DressedApplication, LightAndDarkEachWearTheirOwnPalette)
{
    Settings settings(dir.filePath(QStringLiteral("s.json")));
    settings.setValue(Appearance::appearanceKey, QStringLiteral("light"));
    Appearance appearance(settings);
    appearance.dressApplication();
    expectApplicationWears(Appearance::palette(false));

    // Only the setting changes here; dressApplication is not called again, so the palette must
    // switch because of the setting change alone.
    settings.setValue(Appearance::appearanceKey, QStringLiteral("dark"));
    expectApplicationWears(Appearance::palette(true));
}

// With no stored choice the mode is "system", and nothing has reported a desktop preference, so
// isDark follows the dark starting palette.
TEST_F(DressedApplication, SystemFollowsTheStartingPaletteWithoutAPortal)
{
    Settings settings(dir.filePath(QStringLiteral("s.json")));
    Appearance appearance(settings);
    appearance.dressApplication();
    EXPECT_TRUE(appearance.isDark());
    expectApplicationWears(Appearance::palette(true));
}

TEST_F(DressedApplication, ADesktopThemeChangeDoesNothingWhileLightOrDarkIsChosen)
{
    Settings settings(dir.filePath(QStringLiteral("s.json")));
    for (const QString &choice : {QStringLiteral("light"), QStringLiteral("dark")}) {
        settings.setValue(Appearance::appearanceKey, choice);
        Appearance appearance(settings);
        appearance.dressApplication();
        QSignalSpy changes(&appearance, &Appearance::changed);
        // While light or dark is chosen, neither desktop preference changes nor rewriting the same
        // choice may emit changed, and the palette must stay the chosen one.
        appearance.setSystemPrefersDark(true);
        appearance.setSystemPrefersDark(false);
        appearance.setSystemPrefersDark(std::nullopt);
        settings.setValue(Appearance::appearanceKey, choice);
        EXPECT_EQ(changes.count(), 0) << choice.toStdString();
        expectApplicationWears(Appearance::palette(choice == u"dark"));
    }
}

} // namespace
