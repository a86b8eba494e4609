#include "model/AnyCategory.h"
#include "model/CustomCategory.h"
#include "views/detail/CategoryChip.h"

#include "DrawnText.h"
#include "FocusMarkCheck.h"

#include <gtest/gtest.h>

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

} // namespace
