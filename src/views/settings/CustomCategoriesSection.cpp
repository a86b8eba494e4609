/*
 * Builds the custom categories settings section from a UserProfile that it holds by reference. The
 * section shows a card row per stored category, then an "Add Category" button that swaps places
 * with a form for a new category. Adding and deleting edit a copy of the profile's list and write
 * the whole list back; the rows are replaced whenever the profile emits customCategoriesChanged.
 * The form keeps its name, symbol and colour in members, marks the chosen swatch and cell through
 * refreshChoices, and enables Add only for a name with non-space text.
 */
#include "views/settings/CustomCategoriesSection.h"

#include "model/CustomCategory.h"
#include "model/UserProfile.h"
#include "views/common/CardFrame.h"
#include "views/common/FocusHandOver.h"
#include "views/common/KitLabel.h"
#include "views/common/PaintedButton.h"
#include "views/common/TabOrder.h"
#include "views/common/ViewFont.h"
#include "views/settings/CategoryChoiceButton.h"
#include "views/settings/IconTile.h"
#include "views/settings/SettingsCard.h"
#include "views/settings/SettingsControls.h"
#include "views/settings/SettingsPalette.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

constexpr int itemSpacing = 8;
constexpr int rowSpacing = 10;
constexpr int rowPadding = 10;
constexpr int categoryTileSide = 28;
constexpr qreal categoryTileRadius = 7;
constexpr qreal categorySymbolSize = 13;
constexpr qreal nameSize = 13;
constexpr qreal trashSize = 12;
constexpr int addButtonPadding = 12;
constexpr int addButtonSpacing = 7;
constexpr qreal addButtonRadius = 10;
constexpr qreal addButtonFillOpacity = 0.07;
constexpr qreal addButtonOutlineOpacity = 0.2;
constexpr int formSpacing = 10;
constexpr int formPadding = 12;
constexpr int fieldPadding = 10;
constexpr qreal fieldRadius = 8;
constexpr int pickerLabelSpacing = 6;
constexpr qreal pickerLabelSize = 11;
constexpr int swatchSpacing = 8;
constexpr int symbolColumns = 7;
constexpr int symbolSpacing = 6;
constexpr qreal formButtonTextSize = 12;
constexpr int formButtonPadding = 12;
constexpr int formButtonHeight = 28;
constexpr qreal formButtonRadius = 7;
constexpr qreal disabledAddOpacity = 0.4;

// The form's starting symbol and colour, restored by resetNewCategoryForm. Both are in the choice
// lists, so one cell and one swatch start chosen.
const QString initialSymbol = QStringLiteral("tag.fill");
const QString initialColorHex = QStringLiteral("4f6fb5");

} // namespace

const QStringList &CustomCategoriesSection::colorChoices()
{
    // Built once on the first call and returned by reference. The order here is the swatch order
    // in the picker.
    static const QStringList choices{
        QStringLiteral("4f6fb5"), QStringLiteral("2f7f74"), QStringLiteral("e15f32"),
        QStringLiteral("7a6a2f"), QStringLiteral("8b5cf6"), QStringLiteral("e91e8c"),
        QStringLiteral("0e7c7b"), QStringLiteral("9b8f80"),
    };
    return choices;
}

const QStringList &CustomCategoriesSection::symbolChoices()
{
    // With seven columns in the symbol grid, these fourteen names fill exactly two rows.
    static const QStringList choices{
        QStringLiteral("tag.fill"),
        QStringLiteral("star.fill"),
        QStringLiteral("heart.fill"),
        QStringLiteral("flag.fill"),
        QStringLiteral("bookmark.fill"),
        QStringLiteral("folder.fill"),
        QStringLiteral("archivebox.fill"),
        QStringLiteral("lightbulb.fill"),
        QStringLiteral("checkmark.circle.fill"),
        QStringLiteral("bell.fill"),
        QStringLiteral("person.fill"),
        QStringLiteral("house.fill"),
        QStringLiteral("briefcase.fill"),
        QStringLiteral("leaf.fill"),
    };
    return choices;
}

CustomCategoriesSection::CustomCategoriesSection(UserProfile &profile, QWidget *parent)
    : QWidget(parent)
    , m_profile(profile)
    , m_column(new QVBoxLayout(this))
    , m_newSymbol(initialSymbol)
    , m_newColorHex(initialColorHex)
{
    // This is the section's own layout. Rows are inserted at its front, and the button and the
    // form are appended after them.
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(itemSpacing);
    // Built first, the rows come before "Add Category" and the form in the Tab order, as they
    // show, and keep that place when the section joins the panel.
    addRows();

    m_addCategoryButton = new PaintedButton(QStringLiteral("Add Category"), this);
    m_addCategoryButton->setSymbol(QStringLiteral("plus.circle.fill"));
    m_addCategoryButton->setSymbolPixelSize(nameSize);
    m_addCategoryButton->setTextFont(ViewFont::font(nameSize, ViewFont::Weight::semibold));
    m_addCategoryButton->setContentColor(SettingsPalette::brandTeal);
    m_addCategoryButton->setFill(SettingsPalette::brandTeal, addButtonFillOpacity);
    m_addCategoryButton->setOutline(SettingsPalette::brandTeal, addButtonOutlineOpacity);
    m_addCategoryButton->setShape(PaintedButton::Shape::roundedRect, addButtonRadius);
    m_addCategoryButton->setPadding(
        QMargins(addButtonPadding, addButtonPadding, addButtonPadding, addButtonPadding));
    m_addCategoryButton->setSpacing(addButtonSpacing);
    m_addCategoryButton->setContentAlignment(PaintedButton::ContentAlignment::leading);
    m_addCategoryButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_addCategoryButton, &PaintedButton::clicked, this, [this] { showForm(true); });

    m_form = makeForm();
    m_column->addWidget(m_addCategoryButton);
    m_column->addWidget(m_form);
    // Runs only after both widgets are in the column, because showForm touches the button and the
    // form. The section starts with the form hidden.
    showForm(false);
    // Rows follow the profile: each customCategoriesChanged signal replaces them all, so adding
    // and deleting never touch the rows directly.
    connect(&profile, &UserProfile::customCategoriesChanged, this, &CustomCategoriesSection::rebuildRows);
}

QString CustomCategoriesSection::newCategoryName() const
{
    // Returns the field's text as typed, without trimming; addCustomCategory trims it before use.
    return m_nameField->text();
}

CategoryChoiceButton *CustomCategoriesSection::colorSwatch(const QString &hex) const
{
    for (CategoryChoiceButton *swatch : m_swatches) {
        if (swatch->value() == hex)
            return swatch;
    }
    return nullptr;
}

CategoryChoiceButton *CustomCategoriesSection::symbolCell(const QString &symbol) const
{
    for (CategoryChoiceButton *cell : m_cells) {
        if (cell->value() == symbol)
            return cell;
    }
    return nullptr;
}

PaintedButton *CustomCategoriesSection::deleteButton(const QUuid &id) const
{
    // m_deleteButtons is rebuilt with the rows, so the id of a deleted category finds no button
    // after the rebuild.
    for (const auto &[rowId, button] : m_deleteButtons) {
        if (rowId == id)
            return button;
    }
    return nullptr;
}

void CustomCategoriesSection::addCustomCategory()
{
    // A name that is empty or only whitespace adds nothing and leaves the form open. Add is
    // disabled in the same case.
    const QString name = m_nameField->text().trimmed();
    if (name.isEmpty())
        return;
    QList<CustomCategory> categories = m_profile.customCategories();
    // Each new category gets a fresh random id, so two categories with the same name stay separate
    // and are deleted independently.
    categories.append(CustomCategory{QUuid::createUuid(), name, m_newSymbol, m_newColorHex});
    m_profile.setCustomCategories(categories);
    // The reset follows the write, so the form closes and returns to its defaults only after a
    // category was actually added.
    resetNewCategoryForm();
}

void CustomCategoriesSection::deleteCustomCategory(const QUuid &id)
{
    QList<CustomCategory> categories = m_profile.customCategories();
    // Removes every category with this id. An unknown id leaves the list unchanged, but it is
    // still written back.
    categories.removeIf([&id](const CustomCategory &category) { return category.id == id; });
    m_profile.setCustomCategories(categories);
}

void CustomCategoriesSection::resetNewCategoryForm()
{
    // Hiding the form comes first; the name, symbol and colour are then restored, and the marks
    // and the Add button are refreshed to match.
    showForm(false);
    m_nameField->clear();
    m_newSymbol = initialSymbol;
    m_newColorHex = initialColorHex;
    refreshChoices();
    refreshAddButton();
}

void CustomCategoriesSection::rebuildRows()
{
    // Space on a delete button deletes its row: the row in its place, or what follows the rows,
    // takes the focus.
    const FocusHandOver focus(m_rows);
    for (QWidget *row : std::as_const(m_rows))
        delete row;
    m_rows.clear();
    // Cleared with the rows, because those buttons belonged to the deleted cards.
    m_deleteButtons.clear();
    addRows();
    // Built after "Add Category" and the form, the rows would come after them in the Tab order,
    // and, built into the open panel, after its last section.
    TabOrder::placeBefore(m_rows, m_addCategoryButton);
    if (!focus.held())
        return;
    // Focus goes to the row now at the same index. Deleting the second of three rows moves it to
    // the new second row, which was the third. Deleting the last row sends it past the rows: to
    // the name field if the form is open, otherwise to "Add Category".
    if (focus.index() < m_deleteButtons.size())
        focus.to(m_deleteButtons.at(focus.index()).second);
    else
        focus.to(m_showingForm ? static_cast<QWidget *>(m_nameField) : m_addCategoryButton);
}

void CustomCategoriesSection::addRows()
{
    const QList<CustomCategory> categories = m_profile.customCategories();
    for (int i = 0; i < categories.size(); ++i) {
        QWidget *row = makeRow(categories.at(i));
        // Inserting at index i from the column's start keeps the rows above the button and the
        // form, in profile order, even when they are built after them.
        m_column->insertWidget(i, row);
        m_rows.append(row);
    }
}

QWidget *CustomCategoriesSection::makeRow(const CustomCategory &category)
{
    auto *card = new SettingsCard(rowSpacing, rowPadding, this);
    auto *tile = new IconTile(category.sfSymbol, ColorPair::fixed(category.colorHex), card);
    tile->setGeometryLook(categoryTileSide, categoryTileRadius, categorySymbolSize);
    auto *name = new KitLabel(category.name, ViewFont::font(nameSize, ViewFont::Weight::semibold),
                              SettingsPalette::rowTitle, card);
    // Plain text, so a name containing markup characters shows exactly as typed.
    name->setTextFormat(Qt::PlainText);
    // A long name ends in an ellipsis instead of pushing the delete button away.
    name->setMaximumLines(1);
    name->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *trash = new PaintedButton(QString(), card);
    trash->setSymbol(QStringLiteral("trash"));
    trash->setSymbolPixelSize(trashSize);
    trash->setContentColor(SettingsPalette::brandRed);
    trash->setAccessibleName(QStringLiteral("Delete"));
    // The id is copied into the lambda, because category refers into a list local to addRows that
    // is gone by the time the button is clicked.
    const QUuid id = category.id;
    connect(trash, &PaintedButton::clicked, this, [this, id] { deleteCustomCategory(id); });
    // Kept in row order, one per row and parallel to m_rows; rebuildRows relies on this to move
    // the focus by index.
    m_deleteButtons.append({id, trash});
    card->addItems({tile, name, trash});
    return card;
}

CardFrame *CustomCategoriesSection::makeForm()
{
    auto *form = new CardFrame(this);
    form->setFill(SettingsPalette::cardFill);
    form->setOutline(SettingsPalette::cardOutline);
    form->setCornerRadius(SettingsCard::cornerRadius);
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(formPadding, formPadding, formPadding, formPadding);
    column->setSpacing(formSpacing);

    auto *fieldFrame = new CardFrame(form);
    fieldFrame->setFill(SettingsPalette::cardFill);
    fieldFrame->setOutline(SettingsPalette::cardOutline);
    fieldFrame->setCornerRadius(fieldRadius);
    auto *fieldLayout = new QHBoxLayout(fieldFrame);
    fieldLayout->setContentsMargins(fieldPadding, fieldPadding, fieldPadding, fieldPadding);
    m_nameField = SettingsControls::makePlainField(QStringLiteral("Category name"),
                                                   ViewFont::font(nameSize, ViewFont::Weight::semibold),
                                                   SettingsPalette::rowTitle, fieldFrame);
    fieldLayout->addWidget(m_nameField);
    // Every edit re-checks the name, so Add turns on and off as the user types.
    connect(m_nameField, &QLineEdit::textChanged, this, &CustomCategoriesSection::refreshAddButton);

    column->addWidget(fieldFrame);
    column->addWidget(makeColorPicker(form), 0, Qt::AlignHCenter);
    column->addWidget(makeSymbolPicker(form), 0, Qt::AlignHCenter);
    column->addWidget(makeFormButtons(form));
    // Runs after both pickers exist, so the starting colour and symbol are marked before the form
    // first shows.
    refreshChoices();
    refreshAddButton();
    return form;
}

QWidget *CustomCategoriesSection::makeColorPicker(QWidget *parent)
{
    auto *picker = new QWidget(parent);
    auto *column = new QVBoxLayout(picker);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(pickerLabelSpacing);
    column->addWidget(new KitLabel(QStringLiteral("Color"),
                                   ViewFont::font(pickerLabelSize, ViewFont::Weight::bold),
                                   SettingsPalette::rowSubtitle, picker));
    auto *swatches = new QHBoxLayout;
    // The swatches carry a margin for the chosen ring and the focus mark; the gaps make up the
    // 8-point spacing.
    swatches->setSpacing(swatchSpacing - 2 * CategoryChoiceButton::swatchMargin);
    for (const QString &hex : colorChoices()) {
        auto *swatch = new CategoryChoiceButton(CategoryChoiceButton::Kind::colorSwatch, hex, picker);
        // A click selects this swatch's colour and refreshes every swatch and every cell, since
        // the cells take the form's colour too.
        connect(swatch, &CategoryChoiceButton::clicked, this, [this, hex] {
            m_newColorHex = hex;
            refreshChoices();
        });
        m_swatches.append(swatch);
        swatches->addWidget(swatch);
    }
    column->addLayout(swatches);
    return picker;
}

QWidget *CustomCategoriesSection::makeSymbolPicker(QWidget *parent)
{
    auto *picker = new QWidget(parent);
    auto *column = new QVBoxLayout(picker);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(pickerLabelSpacing);
    column->addWidget(new KitLabel(QStringLiteral("Icon"),
                                   ViewFont::font(pickerLabelSize, ViewFont::Weight::bold),
                                   SettingsPalette::rowSubtitle, picker));
    auto *grid = new QGridLayout;
    grid->setSpacing(symbolSpacing);
    const QStringList &symbols = symbolChoices();
    for (int i = 0; i < symbols.size(); ++i) {
        const QString symbol = symbols.at(i);
        auto *cell = new CategoryChoiceButton(CategoryChoiceButton::Kind::symbolCell, symbol, picker);
        connect(cell, &CategoryChoiceButton::clicked, this, [this, symbol] {
            m_newSymbol = symbol;
            refreshChoices();
        });
        m_cells.append(cell);
        // Fills row by row: index 8 lands in row 1, column 1, from 8 / 7 and 8 % 7.
        grid->addWidget(cell, i / symbolColumns, i % symbolColumns);
    }
    column->addLayout(grid);
    return picker;
}

QWidget *CustomCategoriesSection::makeFormButtons(QWidget *parent)
{
    auto *buttons = new QWidget(parent);
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(itemSpacing);
    const auto style = [](PaintedButton *button, ViewFont::Weight weight) {
        button->setTextFont(ViewFont::font(formButtonTextSize, weight));
        button->setShape(PaintedButton::Shape::roundedRect, formButtonRadius);
        button->setPadding(QMargins(formButtonPadding, 0, formButtonPadding, 0));
        button->setContentHeight(formButtonHeight);
    };
    m_cancelButton = new PaintedButton(QStringLiteral("Cancel"), buttons);
    style(m_cancelButton, ViewFont::Weight::semibold);
    m_cancelButton->setContentColor(SettingsPalette::secondaryText);
    m_cancelButton->setFill(SettingsPalette::neutralChipFill);
    // Cancel discards the form's values through the same reset that follows a successful add.
    connect(m_cancelButton, &PaintedButton::clicked, this, &CustomCategoriesSection::resetNewCategoryForm);

    m_addButton = new PaintedButton(QStringLiteral("Add"), buttons);
    style(m_addButton, ViewFont::Weight::bold);
    m_addButton->setContentColor(ViewColors::white);
    connect(m_addButton, &PaintedButton::clicked, this, &CustomCategoriesSection::addCustomCategory);

    row->addWidget(m_cancelButton);
    row->addStretch(1);
    row->addWidget(m_addButton);
    return buttons;
}

void CustomCategoriesSection::showForm(bool shown)
{
    // Space on "Add Category", "Add" or "Cancel" hides the button it pressed: what shows in its
    // place takes the focus.
    const FocusHandOver focus(shown ? static_cast<QWidget *>(m_addCategoryButton) : m_form);
    // rebuildRows reads this to choose where focus goes after the last row.
    m_showingForm = shown;
    m_addCategoryButton->setVisible(!shown);
    m_form->setVisible(shown);
    focus.to(shown ? static_cast<QWidget *>(m_nameField) : m_addCategoryButton);
}

void CustomCategoriesSection::refreshChoices()
{
    // Exactly one swatch and one cell are chosen, since every value this section assigns comes
    // from the choice lists.
    for (CategoryChoiceButton *swatch : std::as_const(m_swatches))
        swatch->setChosen(swatch->value() == m_newColorHex);
    for (CategoryChoiceButton *cell : std::as_const(m_cells)) {
        cell->setChosen(cell->value() == m_newSymbol);
        // Every cell gets the colour, chosen or not, so a later symbol change shows in the current
        // colour without another pass.
        cell->setChosenColorHex(m_newColorHex);
    }
}

void CustomCategoriesSection::refreshAddButton()
{
    // Trimmed the same way as in addCustomCategory, so the button's state matches what a click
    // would do: a name of only spaces gives a disabled Add.
    const bool hasName = !m_nameField->text().trimmed().isEmpty();
    m_addButton->setEnabled(hasName);
    // The disabled state also shows by fading the teal fill to 0.4 opacity.
    m_addButton->setFill(SettingsPalette::brandTeal, hasName ? 1.0 : disabledAddOpacity);
}
