#include "model/AnyCategory.h"
#include "model/CustomCategory.h"
#include "views/detail/CategoryChip.h"

#include "DrawnText.h"
#include "FocusMarkCheck.h"
#include "MenuItems.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QUuid>

namespace {

AnyCategory customCategory(const QString &name)
{
    return AnyCategory::custom(
        CustomCategory{QUuid::createUuid(), name, QStringLiteral("star.fill"), QStringLiteral("aa3377")});
}

// A chip shown at its size hint draws its category's whole name, also one whose exact advance
// lies a fraction above a whole pixel, which a rounded measure leaves short.
TEST(CategoryChip, DrawsTheWholeNameAtItsSizeHint)
{
    for (const qreal chevron : {CategoryChip::normalChevronSize, CategoryChip::editChevronSize}) {
        SCOPED_TRACE(chevron);
        CategoryChip chip(chevron);
        chip.setCategory(customCategory(QStringLiteral("Meeting")));
        chip.resize(chip.sizeHint());
        const QList<DrawnText> drawn = drawnTexts(chip);
        ASSERT_EQ(drawn.size(), 1);
        const QString name = textJustPastWholePixel(
            drawn.first().font,
            {QStringLiteral("Customer follow-ups"), QStringLiteral("Reading list"),
             QStringLiteral("Travel plans"), QStringLiteral("Garden"), QStringLiteral("Side project"),
             QStringLiteral("Book club"), QStringLiteral("Home repairs"), QStringLiteral("Recipes")});
        ASSERT_FALSE(name.isEmpty());

        chip.setCategory(customCategory(name));
        chip.resize(chip.sizeHint());
        const QString fault = textDrawnWhole(chip, name);
        EXPECT_TRUE(fault.isEmpty()) << fault.toStdString();
    }
}

// The chip takes the focus; it marks it where the keyboard brought it, and nowhere else. A
// click opens its menu.
TEST(CategoryChip, MarksTheFocusOnlyWhereTheKeyboardBroughtIt)
{
    auto *chip = new CategoryChip(CategoryChip::normalChevronSize);
    chip->setCategory(customCategory(QStringLiteral("Meeting")));
    expectFocusMarkedOnlyFromTheKeyboard(chip, FocusByClick::pressOnly);
}

// An eliding chip narrower than its name ends the name in an ellipsis, the whole name in its
// tooltip; at the least it keeps its symbol. Its menu ticks the category it shows, so the name
// can be read there too. Given room, it shows the name whole, untipped.
TEST(CategoryChip, AChipCutShortStillSaysItsCategory)
{
    const QString name = QStringLiteral("Customer follow-ups and renewals");
    const AnyCategory category = customCategory(name);
    CategoryChip chip(CategoryChip::editChevronSize);
    chip.setElidesName(true);
    chip.setCustomCategories([&] { return QList<CustomCategory>{category.customCategory()}; });
    chip.setCategory(category);
    EXPECT_LT(chip.minimumSizeHint().width(), chip.sizeHint().width() / 2);

    chip.resize(chip.sizeHint());
    EXPECT_TRUE(textDrawnWhole(chip, name).isEmpty());
    EXPECT_TRUE(chip.toolTip().isEmpty());

    chip.resize(chip.sizeHint().width() / 2, chip.sizeHint().height());
    const QList<DrawnText> drawn = drawnTexts(chip);
    ASSERT_EQ(drawn.size(), 1);
    EXPECT_TRUE(drawn.first().text.endsWith(QChar(0x2026))) << drawn.first().text.toStdString();
    EXPECT_LE(drawn.first().right, chip.width());
    EXPECT_EQ(chip.toolTip(), name);

    QStringList offered;
    QTimer look;
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            look.stop();
            offered = menuItems(*menu);
            menu->close();
        }
    });
    look.start();
    chip.show();
    QTest::mouseClick(&chip, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !offered.isEmpty(); }));
    EXPECT_TRUE(offered.contains(QStringLiteral("[x] ") + name))
        << offered.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(offered.filter(QStringLiteral("[x] ")).size(), 1);
}

} // namespace
