#pragma once

#include "model/AnyCategory.h"
#include "model/CustomCategory.h"
#include "views/common/KeyboardFocusMark.h"

#include <QAbstractButton>
#include <QList>

#include <functional>
#include <optional>

class QMenu;

// The category of a note as a tinted chip with a chevron; a click opens the category menu:
// the six system categories, then, when there are any, the custom ones after a divider.
class CategoryChip : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr qreal normalChevronSize = 8;
    static constexpr qreal editChevronSize = 9;

    explicit CategoryChip(qreal chevronSize, QWidget *parent = nullptr);

    void setCategory(const AnyCategory &category);
    // Lets the chip be narrower than its name, which then ends in an ellipsis with the whole
    // name as the tooltip: where the chip is the only way to read and change the category (while
    // editing), it shows at any width rather than being left out.
    void setElidesName(bool elides);
    AnyCategory category() const { return m_category; }
    // Read when the menu opens, so categories added in the settings show at once.
    void setCustomCategories(std::function<QList<CustomCategory>()> source);

    // The menu's items, in order (also for tests): fills `menu`, calling `chosen` on a choice.
    // Where no chip beside the menu shows the category, `marked` ticks its item.
    static void fillMenu(QMenu &menu, const QList<CustomCategory> &customCategories,
                         const std::function<void(const AnyCategory &)> &chosen,
                         const std::optional<AnyCategory> &marked = std::nullopt);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void categoryChosen(const AnyCategory &category);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void openMenu();
    // The width the chip takes besides its name.
    int widthBesideName() const;
    QString shownName() const;
    int symbolOnlyWidth() const;
    bool showsSymbolOnly() const;
    void updateTip();

    AnyCategory m_category;
    qreal m_chevronSize;
    bool m_elidesName = false;
    std::function<QList<CustomCategory>()> m_customCategories;
    KeyboardFocusMark m_focusMark{this};
};
