/*
 * Builds two rows of note actions up front, a wide row of labelled pills and a compact row of icon
 * buttons with a "More" menu, and keeps exactly one of them visible. offerWidth stores the width
 * the header can give, and chooseRow shows the wide row only when that row's size hint fits within
 * it. placeShownRow then places the shown row at the bar's right edge, vertically centred, after
 * every choice and every resize. Every button and menu item only emits a signal. The owner does
 * the work and reports back through setCopyConfirmed, setBundleCopyConfirmed, setHasScreenshots
 * and setEditRefused, which restyle the controls of both rows. The category state is stored and
 * read only when the "More" menu opens.
 */
#include "views/detail/DetailActionBar.h"

#include "views/common/PaintedButton.h"
#include "views/common/SymbolIcon.h"
#include "views/common/ViewColors.h"
#include "views/common/ViewFont.h"
#include "views/detail/CategoryChip.h"
#include "views/detail/DetailColors.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMenu>
#include <QPalette>

namespace {

// Both rows share this height; the compact row's icon buttons are 30 by 28.
constexpr int pillHeight = 28;
constexpr int pillPadding = 12;
constexpr qreal pillRadius = 7;
constexpr qreal pillFontSize = 12;
constexpr int iconWidth = 30;
constexpr int wideSpacing = 8;
constexpr int compactSpacing = 6;
constexpr qreal faintOpacity = 0.4;
// A refused Edit is drawn as faint as a bundle without screenshots.
constexpr qreal refusedOpacity = faintOpacity;
// The compact Edit's tooltip while no reason is set; the wide Edit then has an empty tooltip,
// since its label already says it.
const QString editHelp = QStringLiteral("Edit");
// Alpha of the teal fill behind a confirmed pill.
constexpr qreal confirmedFillOpacity = 0.1;

struct StyleChoice
{
    CleanupStyle style;
    const char *title;
    const char *symbol;
};

// The cleanup styles in menu order, used both by the wide row's Style menu and by the "More" menu.
const StyleChoice styleChoices[] = {
    {CleanupStyle::clean, "Clean", "sparkles"},
    {CleanupStyle::bullets, "Bullets", "list.bullet"},
    {CleanupStyle::tasks, "Tasks", "checklist"},
    {CleanupStyle::email, "Email", "envelope"},
};

// An empty symbol leaves the pill with text alone, as for Share and Edit.
PaintedButton *pill(const QString &text, const QString &symbol, QWidget *parent)
{
    auto *button = new PaintedButton(text, parent);
    if (!symbol.isEmpty())
        button->setSymbol(symbol);
    button->setSymbolPixelSize(pillFontSize);
    button->setTextFont(ViewFont::font(pillFontSize, ViewFont::Weight::bold));
    button->setContentColor(DetailColors::controlText);
    button->setFill(ViewColors::chipFill);
    button->setShape(PaintedButton::Shape::roundedRect, pillRadius);
    button->setPadding(QMargins(pillPadding, 0, pillPadding, 0));
    button->setContentHeight(pillHeight);
    button->setCursor(Qt::PointingHandCursor);
    // Reached by Tab; a click leaves the focus where it was (the text being read or edited).
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

// A fixed-size button whose only label is its tooltip.
PaintedButton *iconButton(const QString &symbol, qreal size, const QString &help, QWidget *parent)
{
    auto *button = new PaintedButton(QString(), parent);
    button->setSymbol(symbol);
    button->setSymbolPixelSize(size);
    button->setContentColor(DetailColors::controlText);
    button->setFill(ViewColors::chipFill);
    button->setShape(PaintedButton::Shape::roundedRect, pillRadius);
    button->setFixedSize(iconWidth, pillHeight);
    button->setToolTip(help);
    button->setCursor(Qt::PointingHandCursor);
    // Reached by Tab; a click leaves the focus where it was (the text being read or edited).
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

// Switches a button between its normal look and its confirmed look: a checkmark, teal content and
// a faint teal fill. updateGeometry lets the layout pick up the changed size hint.
void showConfirmed(PaintedButton *button, bool confirmed, const QString &normalText,
                   const QString &normalSymbol, const QString &confirmedText)
{
    button->setText(confirmed ? confirmedText : normalText);
    button->setSymbol(confirmed ? QStringLiteral("checkmark") : normalSymbol);
    button->setContentColor(confirmed ? ViewColors::brandTeal : DetailColors::controlText);
    if (confirmed)
        button->setFill(ViewColors::brandTeal, confirmedFillOpacity);
    else
        button->setFill(ViewColors::chipFill);
    button->updateGeometry();
}

// Measures the confirmed look, restores the normal one, then sets the minimum width to the larger
// of the two hints. For example, if "Copied!" measures 90 and "Copy" 80, the pill stays at least
// 90 wide in both states. The button is left in its normal state.
void keepWidestLabel(PaintedButton *button, const QString &normalText, const QString &normalSymbol,
                     const QString &confirmedText)
{
    showConfirmed(button, true, normalText, normalSymbol, confirmedText);
    const int confirmedWidth = button->sizeHint().width();
    showConfirmed(button, false, normalText, normalSymbol, confirmedText);
    button->setMinimumWidth(qMax(confirmedWidth, button->sizeHint().width()));
}

// Menu icons are drawn in the palette's text colour of the given widget, the menu itself in both
// callers.
QIcon menuIcon(const QString &symbol, const QWidget *widget)
{
    return QIcon(SymbolIcon::pixmap(symbol, 16, widget->palette().color(QPalette::Text), 2.0));
}

} // namespace

DetailActionBar::DetailActionBar(QWidget *parent)
    : QWidget(parent)
{
    buildWideRow();
    buildCompactRow();
    // It may be squeezed down to the compact row; the header offers it a width again then.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // m_offeredWidth is still 0 here, so the compact row shows until offerWidth gives at least the
    // wide row's hint.
    chooseRow();
}

void DetailActionBar::buildWideRow()
{
    m_wide = new QWidget(this);
    auto *row = new QHBoxLayout(m_wide);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(wideSpacing);

    m_copy = pill(QStringLiteral("Copy"), QStringLiteral("doc.on.clipboard"), m_wide);
    m_copy->setObjectName(QStringLiteral("copy"));
    // Signal to signal: the pill's click is forwarded unchanged.
    connect(m_copy, &QAbstractButton::clicked, this, &DetailActionBar::copyRequested);
    m_bundle = pill(QStringLiteral("Copy bundle"), QStringLiteral("square.and.arrow.up"), m_wide);
    m_bundle->setObjectName(QStringLiteral("bundle"));
    m_bundle->setToolTip(QStringLiteral("Copy transcript + screenshots as a single pasteable message"));
    // The effect is created once; setHasScreenshots only changes its opacity, after casting
    // graphicsEffect back to this type.
    m_bundle->setGraphicsEffect(new QGraphicsOpacityEffect(m_bundle));
    connect(m_bundle, &QAbstractButton::clicked, this, &DetailActionBar::bundleCopyRequested);
    PaintedButton *share = pill(QStringLiteral("Share"), QString(), m_wide);
    share->setObjectName(QStringLiteral("share"));
    connect(share, &QAbstractButton::clicked, this, &DetailActionBar::shareRequested);
    PaintedButton *exporting = pill(QStringLiteral("Export"), QStringLiteral("square.and.arrow.up"), m_wide);
    exporting->setObjectName(QStringLiteral("export"));
    connect(exporting, &QAbstractButton::clicked, this, &DetailActionBar::exportRequested);
    PaintedButton *style = pill(QStringLiteral("Style"), QStringLiteral("wand.and.stars"), m_wide);
    style->setObjectName(QStringLiteral("style"));
    // The Style menu is built on each click and opened below the pill.
    connect(style, &QAbstractButton::clicked, this, [this, style] {
        QMenu menu(style);
        addStyleItems(menu);
        menu.exec(style->mapToGlobal(QPoint(0, style->height())));
    });
    m_edit = pill(QStringLiteral("Edit"), QString(), m_wide);
    m_edit->setObjectName(QStringLiteral("edit"));
    // A refused Edit is disabled by setEditRefused and then drawn at this opacity.
    m_edit->setDisabledOpacity(refusedOpacity);
    connect(m_edit, &QAbstractButton::clicked, this, &DetailActionBar::editRequested);

    // The confirmations change the labels for a moment; the row keeps the width of the wider
    // label, so it does not jump while "Copied!" shows.
    keepWidestLabel(m_copy, QStringLiteral("Copy"), QStringLiteral("doc.on.clipboard"),
                    QStringLiteral("Copied!"));
    keepWidestLabel(m_bundle, QStringLiteral("Copy bundle"), QStringLiteral("square.and.arrow.up"),
                    QStringLiteral("Bundled!"));

    // Left-to-right order of the wide row.
    for (PaintedButton *button : {m_copy, m_bundle, share, exporting, style, m_edit})
        row->addWidget(button);
}

void DetailActionBar::buildCompactRow()
{
    m_compact = new QWidget(this);
    auto *row = new QHBoxLayout(m_compact);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(compactSpacing);

    // Its symbol, colour and tooltip are rewritten by showCompactConfirmed for either kind of
    // copy.
    m_compactCopy =
        iconButton(QStringLiteral("doc.on.clipboard"), pillFontSize, QStringLiteral("Copy"), m_compact);
    connect(m_compactCopy, &QAbstractButton::clicked, this, &DetailActionBar::copyRequested);
    // setEditRefused switches this tooltip between editHelp and the refusal reason.
    m_compactEdit = iconButton(QStringLiteral("pencil"), pillFontSize, editHelp, m_compact);
    m_compactEdit->setDisabledOpacity(refusedOpacity);
    connect(m_compactEdit, &QAbstractButton::clicked, this, &DetailActionBar::editRequested);
    PaintedButton *more =
        iconButton(QStringLiteral("ellipsis.circle"), 14, QStringLiteral("More"), m_compact);
    more->setObjectName(QStringLiteral("more"));
    // The "More" menu is rebuilt on each click, so a category set or offered since the last
    // opening shows at once.
    connect(more, &QAbstractButton::clicked, this, [this, more] {
        QMenu menu(more);
        fillMoreMenu(menu);
        menu.exec(more->mapToGlobal(QPoint(0, more->height())));
    });
    row->addWidget(m_compactCopy);
    row->addWidget(m_compactEdit);
    row->addWidget(more);
}

void DetailActionBar::fillMoreMenu(QMenu &menu)
{
    // The categories come first only when they are offered, built by the chip's own menu code with
    // m_category ticked. The bundle, Share, Export and style items always follow.
    if (m_offersCategories) {
        QMenu *categories = menu.addMenu(menuIcon(QStringLiteral("tag"), &menu), QStringLiteral("Category"));
        categories->setObjectName(QStringLiteral("categories"));
        CategoryChip::fillMenu(
            *categories, m_customCategories ? m_customCategories() : QList<CustomCategory>(),
            [this](const AnyCategory &category) { Q_EMIT categoryChosen(category); }, m_category);
        menu.addSeparator();
    }
    // The wide row's bundle copy, which the compact row has no room for.
    QAction *bundle =
        menu.addAction(menuIcon(QStringLiteral("doc.on.doc"), &menu), QStringLiteral("Copy bundle"));
    // Reuses the wide pill's tooltip text, so both places describe the bundle in the same words.
    bundle->setToolTip(m_bundle->toolTip());
    connect(bundle, &QAction::triggered, this, &DetailActionBar::bundleCopyRequested);
    connect(menu.addAction(menuIcon(QStringLiteral("square.and.arrow.up"), &menu), QStringLiteral("Share")),
            &QAction::triggered, this, &DetailActionBar::shareRequested);
    connect(menu.addAction(menuIcon(QStringLiteral("doc"), &menu), QStringLiteral("Export Markdown")),
            &QAction::triggered, this, &DetailActionBar::exportRequested);
    menu.addSeparator();
    addStyleItems(menu);
}

void DetailActionBar::addStyleItems(QMenu &menu)
{
    for (const StyleChoice &choice : styleChoices) {
        QAction *action = menu.addAction(menuIcon(QString::fromLatin1(choice.symbol), &menu),
                                         QString::fromLatin1(choice.title));
        // The style is copied into a local so that each action's lambda carries its own value.
        const CleanupStyle style = choice.style;
        connect(action, &QAction::triggered, this, [this, style] { Q_EMIT styleRequested(style); });
    }
}

void DetailActionBar::setCopyConfirmed(bool confirmed)
{
    // The flag is kept because the compact copy button stands for both copies and must know which
    // one is confirmed.
    m_copyConfirmed = confirmed;
    showConfirmed(m_copy, confirmed, QStringLiteral("Copy"), QStringLiteral("doc.on.clipboard"),
                  QStringLiteral("Copied!"));
    showCompactConfirmed();
}

// The compact row confirms both copies on its copy button: a bundle copied from "More" has no
// pill of its own there.
void DetailActionBar::showCompactConfirmed()
{
    // Either confirmation shows the checkmark. When both are on, the copy wins the tooltip: copy
    // and bundle both confirmed give "Copied".
    const bool confirmed = m_copyConfirmed || m_bundleConfirmed;
    m_compactCopy->setSymbol(confirmed ? QStringLiteral("checkmark") : QStringLiteral("doc.on.clipboard"));
    m_compactCopy->setContentColor(confirmed ? ViewColors::brandTeal : DetailColors::controlText);
    m_compactCopy->setToolTip(m_copyConfirmed         ? QStringLiteral("Copied")
                                  : m_bundleConfirmed ? QStringLiteral("Bundled")
                                                      : QStringLiteral("Copy"));
    // Only a repaint is needed, as the button's size is fixed.
    m_compactCopy->update();
}

void DetailActionBar::setBundleCopyConfirmed(bool confirmed)
{
    m_bundleConfirmed = confirmed;
    showConfirmed(m_bundle, confirmed, QStringLiteral("Copy bundle"), QStringLiteral("square.and.arrow.up"),
                  QStringLiteral("Bundled!"));
    showCompactConfirmed();
}

void DetailActionBar::setHasScreenshots(bool hasScreenshots)
{
    // Only the opacity changes; the pill stays clickable either way.
    static_cast<QGraphicsOpacityEffect *>(m_bundle->graphicsEffect())
        ->setOpacity(hasScreenshots ? 1.0 : faintOpacity);
}

void DetailActionBar::setEditRefused(const QString &reason)
{
    // Both Edit buttons follow the same reason. The compact one falls back to editHelp because it
    // has no text label.
    m_edit->setEnabled(reason.isEmpty());
    m_edit->setToolTip(reason);
    m_compactEdit->setEnabled(reason.isEmpty());
    m_compactEdit->setToolTip(reason.isEmpty() ? editHelp : reason);
}

void DetailActionBar::offerCategories(bool offered)
{
    // Read by fillMoreMenu at the next opening; nothing is rebuilt now.
    m_offersCategories = offered;
}

void DetailActionBar::setCategory(const AnyCategory &category)
{
    m_category = category;
}

void DetailActionBar::setCustomCategories(std::function<QList<CustomCategory>()> source)
{
    m_customCategories = std::move(source);
}

void DetailActionBar::offerWidth(int width)
{
    m_offeredWidth = width;
    // Each offer reruns the choice, so a larger offer brings the wide row back.
    chooseRow();
}

bool DetailActionBar::showsWideRow() const
{
    // isHidden rather than isVisible, so the answer holds even while the bar itself is not shown.
    return !m_wide->isHidden();
}

int DetailActionBar::wideRowWidth() const
{
    // This hint already includes the minimum widths set by keepWidestLabel.
    return m_wide->sizeHint().width();
}

PaintedButton *DetailActionBar::wideButton(const QString &name) const
{
    return m_wide->findChild<PaintedButton *>(name);
}

QSize DetailActionBar::sizeHint() const
{
    // Switching rows changes this hint, which is why chooseRow calls updateGeometry.
    return (showsWideRow() ? m_wide : m_compact)->sizeHint();
}

QSize DetailActionBar::minimumSizeHint() const
{
    // With the Maximum policy, a layout may squeeze the bar from the shown row's hint down to the
    // compact row.
    return m_compact->sizeHint();
}

void DetailActionBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeShownRow();
}

// The wide row keeps the width of its wider labels, so "Copied!" and "Bundled!" never change
// which row fits.
void DetailActionBar::chooseRow()
{
    const bool wide = m_offeredWidth >= wideRowWidth();
    // changed is true when a row's current visibility disagrees with the choice. For example, with
    // an offer of 500, a wide hint of 480 and the compact row showing, wide is true and m_wide is
    // hidden, so the layout is told the hint moved.
    const bool changed = m_wide->isHidden() == wide || m_compact->isHidden() != wide;
    m_wide->setVisible(wide);
    m_compact->setVisible(!wide);
    if (changed)
        updateGeometry();
    // The row is placed even when the choice is unchanged, since the bar's own size may have
    // changed.
    placeShownRow();
}

void DetailActionBar::placeShownRow()
{
    QWidget *shown = showsWideRow() ? m_wide : m_compact;
    const QSize size = shown->sizeHint();
    // The row keeps its own size hint, is aligned to the right and centred vertically, whatever
    // the bar's size.
    shown->setGeometry(width() - size.width(), (height() - size.height()) / 2, size.width(), size.height());
}
