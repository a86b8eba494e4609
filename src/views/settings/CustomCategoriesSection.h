#pragma once

#include <QList>
#include <QUuid>
#include <QWidget>

class CardFrame;
class CategoryChoiceButton;
class PaintedButton;
class QLineEdit;
class QVBoxLayout;
class UserProfile;

// "Custom Categories": one row per category with a delete button, then the "Add Category"
// button or the form that makes a new one (name, one of eight colours, one of fourteen
// symbols). The form's values live as long as the section, so closing the panel drops them.
class CustomCategoriesSection : public QWidget
{
    Q_OBJECT

public:
    static const QStringList &colorChoices();
    static const QStringList &symbolChoices();

    explicit CustomCategoriesSection(UserProfile &profile, QWidget *parent = nullptr);

    bool isFormShown() const { return m_showingForm; }
    QString newCategoryName() const;
    QString newCategorySymbol() const { return m_newSymbol; }
    QString newCategoryColorHex() const { return m_newColorHex; }

    PaintedButton *addCategoryButton() const { return m_addCategoryButton; }
    QLineEdit *nameField() const { return m_nameField; }
    PaintedButton *addButton() const { return m_addButton; }
    PaintedButton *cancelButton() const { return m_cancelButton; }
    CategoryChoiceButton *colorSwatch(const QString &hex) const;
    CategoryChoiceButton *symbolCell(const QString &symbol) const;
    // The delete button of the category's row, none when it has no row.
    PaintedButton *deleteButton(const QUuid &id) const;
    int rowCount() const { return m_rows.size(); }

    void addCustomCategory();
    void deleteCustomCategory(const QUuid &id);
    void resetNewCategoryForm();

private:
    void rebuildRows();
    void addRows();
    QWidget *makeRow(const struct CustomCategory &category);
    CardFrame *makeForm();
    QWidget *makeColorPicker(QWidget *parent);
    QWidget *makeSymbolPicker(QWidget *parent);
    QWidget *makeFormButtons(QWidget *parent);
    void showForm(bool shown);
    void refreshChoices();
    void refreshAddButton();

    UserProfile &m_profile;
    QVBoxLayout *m_column;
    QList<QWidget *> m_rows;
    QList<QPair<QUuid, PaintedButton *>> m_deleteButtons;
    PaintedButton *m_addCategoryButton = nullptr;
    CardFrame *m_form = nullptr;
    QLineEdit *m_nameField = nullptr;
    PaintedButton *m_addButton = nullptr;
    PaintedButton *m_cancelButton = nullptr;
    QList<CategoryChoiceButton *> m_swatches;
    QList<CategoryChoiceButton *> m_cells;
    bool m_showingForm = false;
    QString m_newSymbol;
    QString m_newColorHex;
};
