/*
 * Builds the edit mode's column: an underlined toolbar strip holding an overflow row of tiles, an
 * underlined title field, the note editor filling the rest, and any foot widgets under it.
 * Formatting tiles call into the markdown format proxy, undo and redo go straight to the editor,
 * and the screenshot button opens a menu whose choices emit screenshotRequested. Editor edits
 * refresh the word count and are passed on; load replaces title, text and count together. Text
 * colours are checked on every paint, so they follow the appearance.
 */
#include "views/detail/EditForm.h"

#include "views/common/DividerLine.h"
#include "views/common/KitLabel.h"
#include "views/common/OverflowRow.h"
#include "views/common/PaintedButton.h"
#include "views/common/SymbolIcon.h"
#include "views/common/ViewColors.h"
#include "views/common/ViewFont.h"
#include "views/detail/DetailColors.h"
#include "views/detail/MarkdownFormatProxy.h"
#include "views/detail/NoteEditorView.h"
#include "views/detail/TranscriptText.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The strip's bottom pixel is its divider line; the toolbar layout's bottom margin of 1 keeps the
// tiles off it.
constexpr int toolbarHeight = 38;
constexpr int toolbarPadding = 20;
constexpr int toolbarSpacing = 4;
constexpr int tileWidth = 28;
constexpr int tileHeight = 26;
constexpr qreal tileRadius = 5;
constexpr qreal iconTileSize = 12;
constexpr int titlePaddingH = 24;
constexpr int titlePaddingV = 12;
constexpr qreal titleFontSize = 17;
// The toolbar while the form takes nothing (its note being saved).
constexpr qreal disabledOpacity = 0.4;

// One item of the screenshot menu: the mode it emits, its text, and the symbol drawn as its icon.
struct ScreenshotChoice
{
    ScreenshotMode mode;
    const char *text;
    const char *symbol;
};

// The menu's items in the order shown, used both by the button's own menu and by its submenu in
// the overflow menu.
const ScreenshotChoice screenshotChoices[] = {
    {ScreenshotMode::fullScreen, "Screen", "display"},
    {ScreenshotMode::window, "Window", "macwindow"},
    {ScreenshotMode::region, "Region", "crop"},
};

// The look every toolbar tile shares: blank content, chip fill, rounded corners, 28 by 26 pixels,
// and faded when disabled.
PaintedButton *tile(const QString &help, QWidget *parent)
{
    auto *button = new PaintedButton(QString(), parent);
    button->setContentColor(ViewColors::secondaryText);
    button->setFill(ViewColors::chipFill);
    button->setShape(PaintedButton::Shape::roundedRect, tileRadius);
    button->setFixedSize(tileWidth, tileHeight);
    button->setToolTip(help);
    button->setDisabledOpacity(disabledOpacity);
    // A click leaves the keyboard focus in the editor, so undo and the formatting act on its
    // selection; Tab reaches the tile as it reaches every control.
    button->setFocusPolicy(Qt::TabFocus);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

PaintedButton *iconTile(const QString &symbol, const QString &help, QWidget *parent)
{
    PaintedButton *button = tile(help, parent);
    button->setSymbol(symbol);
    button->setSymbolPixelSize(iconTileSize);
    return button;
}

PaintedButton *letterTile(const QString &letter, const QFont &font, const QString &help, QWidget *parent)
{
    PaintedButton *button = tile(help, parent);
    button->setText(letter);
    button->setTextFont(font);
    return button;
}

// A 16-pixel vertical line held with 2 pixels either side, so the divider takes 5 pixels of the
// row.
QWidget *toolbarDivider(QWidget *parent)
{
    auto *holder = new QWidget(parent);
    auto *layout = new QHBoxLayout(holder);
    layout->setContentsMargins(2, 0, 2, 0);
    auto *line = new DividerLine(Qt::Vertical, holder);
    line->setColor(ViewColors::divider);
    line->setFixedSize(1, 16);
    layout->addWidget(line);
    return holder;
}

// A strip whose bottom edge carries the 1-pixel divider line.
class UnderlinedStrip : public QWidget
{
public:
    UnderlinedStrip(const ColorPair &fill, QWidget *parent)
        : QWidget(parent)
        , m_fill(fill)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // An invalid fill, as the title strip passes, leaves the background unpainted, so only the
        // line is drawn.
        if (m_fill.isValid())
            painter.fillRect(rect(), m_fill.color());
        // Painted after the fill so the line is never covered by it.
        painter.fillRect(QRect(0, height() - 1, width(), 1), ViewColors::divider.color());
    }

private:
    ColorPair m_fill;
};

} // namespace

EditForm::EditForm(MarkdownFormatProxy &proxy, QWidget *parent)
    : QWidget(parent)
    , m_proxy(proxy)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Made before the toolbar, because the undo and redo tiles connect to it while the toolbar is
    // built.
    m_editor = new NoteEditorView(this);
    column->addWidget(buildToolbar());
    column->addWidget(buildTitleField());
    column->addWidget(m_editor, 1);
    // The proxy is held by reference, so it must outlive the form and its editor.
    m_editor->installCommands(m_proxy);
    m_editor->setAcceptDrops(true);
    connect(m_editor, &NoteEditorView::contentEdited, this,
            [this](const QString &text, const std::optional<QByteArray> &formatted) {
                updateWordCount(text);
                Q_EMIT contentEdited(text, formatted);
            });
    connect(m_editor, &NoteEditorView::imagesOffered, this, &EditForm::imagesOffered);
}

QWidget *EditForm::buildToolbar()
{
    auto *bar = new UnderlinedStrip(ViewColors::columnBackground, this);
    bar->setFixedHeight(toolbarHeight);
    auto *strip = new QHBoxLayout(bar);
    strip->setContentsMargins(toolbarPadding, 0, toolbarPadding, 1);
    m_tools = new OverflowRow(bar);
    m_tools->setObjectName(QStringLiteral("editToolbar"));
    m_tools->setSpacing(toolbarSpacing);
    strip->addWidget(m_tools);

    // Each tile, left out for want of room, is offered in the "»" menu under its help text.
    const auto add = [this](PaintedButton *button, const QString &symbol, const QString &menuText) {
        m_tools->addItem(button, [button, symbol, menuText](QMenu &menu) {
            const QIcon icon = symbol.isEmpty()
                ? QIcon()
                : QIcon(SymbolIcon::pixmap(symbol, 16, menu.palette().color(QPalette::Text), 2.0));
            QAction *action = menu.addAction(icon, menuText);
            action->setEnabled(button->isEnabled());
            QObject::connect(action, &QAction::triggered, button, &QAbstractButton::click);
        });
    };

    PaintedButton *undo =
        iconTile(QStringLiteral("arrow.uturn.backward"), QStringLiteral("Undo Ctrl+Z"), bar);
    connect(undo, &QAbstractButton::clicked, m_editor, &QTextEdit::undo);
    PaintedButton *redo =
        iconTile(QStringLiteral("arrow.uturn.forward"), QStringLiteral("Redo Ctrl+Shift+Z"), bar);
    connect(redo, &QAbstractButton::clicked, m_editor, &QTextEdit::redo);
    // The italic tile's letter uses medium weight with the italic flag, unlike the bold B and the
    // heavy H.
    QFont italic = ViewFont::font(12, ViewFont::Weight::medium);
    italic.setItalic(true);
    PaintedButton *bold = letterTile(QStringLiteral("B"), ViewFont::font(12, ViewFont::Weight::bold),
                                     QStringLiteral("Bold"), bar);
    connect(bold, &QAbstractButton::clicked, this, [this] { m_proxy.toggleBoldSelection(); });
    PaintedButton *italicTile = letterTile(QStringLiteral("I"), italic, QStringLiteral("Italic"), bar);
    connect(italicTile, &QAbstractButton::clicked, this, [this] { m_proxy.toggleItalicSelection(); });
    PaintedButton *heading = letterTile(QStringLiteral("H"), ViewFont::font(11, ViewFont::Weight::heavy),
                                        QStringLiteral("Heading"), bar);
    connect(heading, &QAbstractButton::clicked, this, [this] { m_proxy.applyHeadingSelection(); });
    PaintedButton *bullets = iconTile(QStringLiteral("list.bullet"), QStringLiteral("Bullet list"), bar);
    connect(bullets, &QAbstractButton::clicked, this, [this] { m_proxy.toggleBulletListSelection(); });
    PaintedButton *numbers = iconTile(QStringLiteral("list.number"), QStringLiteral("Numbered list"), bar);
    connect(numbers, &QAbstractButton::clicked, this, [this] { m_proxy.toggleNumberedListSelection(); });

    // A wide chip with text and an icon, not a fixed tile, so it sets its own look instead of
    // calling tile().
    auto *screenshot = new PaintedButton(QStringLiteral("Add Screenshot"), bar);
    screenshot->setSymbol(QStringLiteral("camera"));
    screenshot->setSymbolPixelSize(12);
    screenshot->setTextFont(ViewFont::font(12, ViewFont::Weight::bold));
    screenshot->setContentColor(DetailColors::controlText);
    screenshot->setFill(ViewColors::chipFill);
    screenshot->setShape(PaintedButton::Shape::roundedRect, tileRadius);
    screenshot->setPadding(QMargins(10, 0, 10, 0));
    screenshot->setContentHeight(tileHeight);
    screenshot->setToolTip(QStringLiteral("Attach a screenshot to this note"));
    screenshot->setDisabledOpacity(disabledOpacity);
    screenshot->setFocusPolicy(Qt::TabFocus);
    // A new menu on each click, run modally and opening under the button's bottom-left corner; it
    // is destroyed when exec returns, taking its actions with it.
    connect(screenshot, &QAbstractButton::clicked, this, [this, screenshot] {
        QMenu menu(screenshot);
        addScreenshotChoices(menu);
        menu.exec(screenshot->mapToGlobal(QPoint(0, screenshot->height())));
    });

    m_wordCount = new KitLabel(QString(), ViewFont::font(11), ViewColors::mutedText, bar);
    m_wordCount->setObjectName(QStringLiteral("wordCount"));

    const std::pair<QWidget *, const char *> names[] = {
        {undo, "undo"},       {redo, "redo"},       {bold, "bold"},       {italicTile, "italic"},
        {heading, "heading"}, {bullets, "bullets"}, {numbers, "numbers"}, {screenshot, "addScreenshot"},
    };
    for (const auto &[widget, name] : names)
        widget->setObjectName(QString::fromLatin1(name));

    add(undo, QStringLiteral("arrow.uturn.backward"), QStringLiteral("Undo"));
    add(redo, QStringLiteral("arrow.uturn.forward"), QStringLiteral("Redo"));
    m_tools->addItem(toolbarDivider(bar));
    add(bold, QString(), QStringLiteral("Bold"));
    add(italicTile, QString(), QStringLiteral("Italic"));
    add(heading, QString(), QStringLiteral("Heading"));
    add(bullets, QStringLiteral("list.bullet"), QStringLiteral("Bullet list"));
    add(numbers, QStringLiteral("list.number"), QStringLiteral("Numbered list"));
    m_tools->addItem(toolbarDivider(bar));
    // In the overflow menu the screenshot button becomes a submenu of the three choices, enabled
    // as the button is when the menu is built.
    m_tools->addItem(screenshot, [this, screenshot](QMenu &menu) {
        QMenu *choices = menu.addMenu(QIcon(SymbolIcon::pixmap(QStringLiteral("camera"), 16,
                                                               menu.palette().color(QPalette::Text), 2.0)),
                                      QStringLiteral("Add Screenshot"));
        choices->setObjectName(QStringLiteral("screenshotChoices"));
        choices->setEnabled(screenshot->isEnabled());
        addScreenshotChoices(*choices);
    });
    // After the items, where Tab reaches it.
    PaintedButton *more = letterTile(QStringLiteral("\u00bb"), ViewFont::font(14, ViewFont::Weight::bold),
                                     QStringLiteral("More"), bar);
    more->setObjectName(QStringLiteral("overflow"));
    m_tools->setOverflowButton(more);
    m_tools->setEndNote(m_wordCount);
    return bar;
}

void EditForm::addScreenshotChoices(QMenu &menu)
{
    // Each action's handler holds its own copy of the mode, and the actions belong to the menu
    // they were added to.
    for (const ScreenshotChoice &choice : screenshotChoices) {
        QAction *action = menu.addAction(QIcon(SymbolIcon::pixmap(QString::fromLatin1(choice.symbol), 16,
                                                                  menu.palette().color(QPalette::Text), 2.0)),
                                         QString::fromLatin1(choice.text));
        const ScreenshotMode mode = choice.mode;
        connect(action, &QAction::triggered, this, [this, mode] { Q_EMIT screenshotRequested(mode); });
    }
}

QWidget *EditForm::buildTitleField()
{
    auto *strip = new UnderlinedStrip(ColorPair(), this);
    auto *layout = new QHBoxLayout(strip);
    // The bottom padding is one pixel more than the top, keeping the field off the strip's divider
    // line.
    layout->setContentsMargins(titlePaddingH, titlePaddingV, titlePaddingH, titlePaddingV + 1);
    m_title = new QLineEdit(strip);
    m_title->setPlaceholderText(QStringLiteral("Title (optional)"));
    m_title->setFont(ViewFont::font(titleFontSize, ViewFont::Weight::bold));
    m_title->setFrame(false);
    // No macOS focus ring, no frame and a transparent background, so the title reads as a heading
    // on the strip.
    m_title->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_title->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    layout->addWidget(m_title);
    // textEdited, not textChanged, so the setText in load sends no titleEdited.
    connect(m_title, &QLineEdit::textEdited, this, &EditForm::titleEdited);
    return strip;
}

void EditForm::load(const QString &title, const QString &text, const std::optional<QByteArray> &formatted)
{
    m_title->setText(title);
    // A title longer than its field opens at its first word, not scrolled to its end.
    m_title->setCursorPosition(0);
    m_editor->load(text, formatted);
    // The count is set here from the loaded text itself rather than left to the editor's signal.
    updateWordCount(text);
}

QString EditForm::title() const
{
    return m_title->text();
}

void EditForm::addFoot(QWidget *foot)
{
    // Added to the form's column after the editor, which keeps its stretch of 1, so the foot takes
    // only its own height.
    layout()->addWidget(foot);
}

QString EditForm::wordCountText() const
{
    return m_wordCount->text();
}

void EditForm::updateWordCount(const QString &text)
{
    const QString count = TranscriptText::wordCountLabel(TranscriptText::wordCount(text));
    // A count unchanged by an edit returns here, sparing the toolbar a relayout.
    if (count == m_wordCount->text())
        return;
    m_wordCount->setText(count);
    // A count left out for want of room says nothing of its new width: the row asks again.
    m_tools->updateGeometry();
    m_tools->arrange();
}

void EditForm::paintEvent(QPaintEvent *)
{
    // The texts' colours follow the appearance; a form that takes nothing shows them muted.
    const QColor text = ViewColors::primaryText.color();
    const QColor muted = ViewColors::mutedText.color();
    // Each palette is set only when its colours differ, so a paint with nothing changed sets no
    // palette and causes no further repaint.
    for (QWidget *field : {static_cast<QWidget *>(m_title), static_cast<QWidget *>(m_editor)}) {
        QPalette colours = field->palette();
        if (colours.color(QPalette::Active, QPalette::Text) == text &&
            colours.color(QPalette::Disabled, QPalette::Text) == muted)
            continue;
        colours.setColor(QPalette::Text, text);
        colours.setColor(QPalette::Disabled, QPalette::Text, muted);
        // Placeholder text, such as the title's "Title (optional)", is muted too.
        colours.setColor(QPalette::PlaceholderText, muted);
        field->setPalette(colours);
    }
}
