/*
 * Builds the shared controls of the settings views and recolours them when the appearance changes.
 * Pop-ups and plain fields connect to Appearance::changed when made, with the control as context,
 * so the connection ends with the control. refreshColors walks a widget tree and reapplies colours
 * in one pass. A plain field is recognised by a dynamic property holding its ColorPair, and
 * colorPlainField reads its colours back from there.
 */
#include "views/settings/SettingsControls.h"

#include "app/Appearance.h"
#include "views/common/ViewColors.h"
#include "views/settings/ToggleSwitch.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

// The name of the dynamic property that stores a plain field's ColorPair. Its presence alone tells
// refreshColors that a line edit is a plain field.
const char *const textColorProperty = "plainFieldColor";
constexpr qreal placeholderOpacity = 0.45;

// A pop-up that the wheel passes over: scrolling the panel must never change a setting. It
// changes only when opened, or focused (by click or Tab) and used with the keyboard.
class PopUpMenu : public QComboBox
{
public:
    using QComboBox::QComboBox;

protected:
    // An ignored wheel event goes on to the parent, so the scroll area behind the pop-up scrolls
    // instead.
    void wheelEvent(QWheelEvent *event) override { event->ignore(); }
};

void colorPlainField(QLineEdit *field)
{
    const auto color = field->property(textColorProperty).value<ColorPair>();
    QPalette palette = field->palette();
    palette.setColor(QPalette::Text, color.color());
    // The placeholder takes the pair's colour at placeholderOpacity. The transparent base lets the
    // card fill show through.
    palette.setColor(QPalette::PlaceholderText, color.color(placeholderOpacity));
    palette.setColor(QPalette::Base, Qt::transparent);
    field->setPalette(palette);
}

} // namespace

QAbstractButton *SettingsControls::makeToggle(QWidget *parent)
{
    return new ToggleSwitch(parent);
}

SegmentedPicker *SettingsControls::makeSegmentedPicker(int width, QWidget *parent)
{
    auto *picker = new SegmentedPicker(parent);
    // Zero or a negative width, such as -1, leaves the width free, so the picker sizes itself from
    // its labels.
    if (width > 0)
        picker->setFixedWidth(width);
    return picker;
}

QComboBox *SettingsControls::makePopUp(int width, QWidget *parent)
{
    auto *popUp = new PopUpMenu(parent);
    // StrongFocus lets both Tab and a click focus the pop-up; with the wheel ignored, focus and
    // opening are its only ways to take input.
    popUp->setFocusPolicy(Qt::StrongFocus);
    popUp->setFixedWidth(width);
    popUp->setPalette(Appearance::shared().palette());
    QObject::connect(&Appearance::shared(), &Appearance::changed, popUp,
                     [popUp] { popUp->setPalette(Appearance::shared().palette()); });
    return popUp;
}

QLineEdit *SettingsControls::makePlainField(const QString &placeholder, const QFont &font,
                                            const ColorPair &color, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setPlaceholderText(placeholder);
    field->setFrame(false);
    field->setFont(font);
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    field->setProperty(textColorProperty, QVariant::fromValue(color));
    // The style sheet removes the frame, background and padding the style would draw. The text
    // colours still come from the palette that colorPlainField sets.
    field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));
    colorPlainField(field);
    QObject::connect(&Appearance::shared(), &Appearance::changed, field, [field] { colorPlainField(field); });
    return field;
}

void SettingsControls::refreshColors(QWidget *root)
{
    const QPalette appearance = Appearance::shared().palette();
    for (QComboBox *popUp : root->findChildren<QComboBox *>())
        popUp->setPalette(appearance);
    for (QPlainTextEdit *editor : root->findChildren<QPlainTextEdit *>())
        editor->setPalette(appearance);
    for (QScrollBar *bar : root->findChildren<QScrollBar *>())
        bar->setPalette(appearance);
    for (QLineEdit *field : root->findChildren<QLineEdit *>()) {
        // A line edit without the property whose parent is a combo box is the pop-up's own editor.
        // It is left to its combo box and gets no palette here.
        if (field->property(textColorProperty).isValid())
            colorPlainField(field);
        else if (!qobject_cast<QComboBox *>(field->parentWidget()))
            field->setPalette(appearance);
    }
}
