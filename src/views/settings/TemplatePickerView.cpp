/*
 * Builds a fixed-width, always-dark picker with a search field on top and a capped, scrolling
 * column of template rows below. rebuild() is the single place rows are made: it runs on every
 * search edit, every store change and every setActiveTemplate() call. Each run throws away the old
 * rows and creates one PickerRow per enabled template matching the query, check-marking the one
 * whose id equals m_active. A row's click emits picked() with the template captured when that row
 * was built. listedNames(), checkedName() and clickTemplate() read the direct button children of
 * m_rows, which are only PickerRows.
 */
#include "views/settings/TemplatePickerView.h"

#include "app/AppState.h"
#include "storage/TemplateStore.h"
#include "views/common/CardFrame.h"
#include "views/common/DividerLine.h"
#include "views/common/KitLabel.h"
#include "views/common/PaintedButton.h"
#include "views/common/SymbolView.h"
#include "views/common/ViewFont.h"
#include "views/settings/SettingsControls.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const ColorPair background = ColorPair::fixed(QStringLiteral("14100a"));
const ColorPair yellow = ColorPair::fixed(QStringLiteral("ffc940"));
const ColorPair white = ColorPair::fixed(QStringLiteral("ffffff"));
constexpr qreal searchFillOpacity = 0.06;
constexpr qreal nameOpacity = 0.9;
constexpr qreal kindSize = 11;
constexpr qreal nameSize = 12;
constexpr qreal checkSize = 10;
constexpr qreal searchSize = 12;
// Dynamic property holding each row's template id, read back by clickTemplate().
const char *const templateIdProperty = "templateId";

// One row: kind symbol, name and, for the active template, a check mark; the whole padded
// row takes the click.
class PickerRow : public QAbstractButton
{
public:
    // setText() stores the name so listedNames() and checkedName() can read it from the button
    // without looking at its labels.
    PickerRow(const Template &tmpl, bool checked, QWidget *parent)
        : QAbstractButton(parent)
    {
        setText(tmpl.name);
        setProperty(templateIdProperty, tmpl.id);
        setCursor(Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 7, 12, 7);
        auto *kind = new SymbolView(tmpl.slotOrder.isEmpty() ? QStringLiteral("doc.plaintext")
                                                             : QStringLiteral("doc.richtext"),
                                    kindSize, yellow, 0, this);
        row->addWidget(kind);
        auto *name =
            new KitLabel(tmpl.name, ViewFont::font(nameSize, ViewFont::Weight::semibold), white, this);
        name->setTextFormat(Qt::PlainText);
        name->setColor(white, nameOpacity);
        name->setMaximumLines(1);
        row->addWidget(name, 1);
        if (checked)
            row->addWidget(new SymbolView(QStringLiteral("checkmark"), checkSize, yellow, 0, this));
        m_checked = checked;
        // Runs after every child is added: the labels and symbols let clicks through, so a press
        // anywhere in the padded row lands on the button.
        for (QWidget *child : findChildren<QWidget *>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    bool isCheckMarked() const { return m_checked; }

protected:
    // QAbstractButton's paintEvent is pure virtual; the row draws nothing of its own, only its
    // children.
    void paintEvent(QPaintEvent *) override { }

private:
    bool m_checked = false;
};

} // namespace

TemplatePickerView::TemplatePickerView(TemplateStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_search(SettingsControls::makePlainField(QStringLiteral("Find template…"), ViewFont::font(searchSize),
                                                white, this))
    , m_rows(new QWidget)
    , m_rowsLayout(new QVBoxLayout(m_rows))
{
    // pickerWidth fixes the width at 240, whatever the contents.
    setFixedWidth(pickerWidth);
    setAutoFillBackground(true);
    QPalette fixedDark = palette();
    // Window feeds the auto-filled background and Base the field, so both stay dark in either
    // appearance.
    fixedDark.setColor(QPalette::Window, background.color());
    fixedDark.setColor(QPalette::Base, background.color());
    setPalette(fixedDark);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *searchBox = new CardFrame(this);
    searchBox->setFill(white, searchFillOpacity);
    auto *searchRow = new QHBoxLayout(searchBox);
    searchRow->setContentsMargins(10, 8, 10, 8);
    // The field was created with this view as parent; it moves into the tinted search box here.
    m_search->setParent(searchBox);
    QPalette searchPalette = m_search->palette();
    // The placeholder is drawn in white at 40% opacity, so it stays readable on the dark fill.
    searchPalette.setColor(QPalette::PlaceholderText, white.color(0.4));
    m_search->setPalette(searchPalette);
    searchRow->addWidget(m_search);
    column->addWidget(searchBox);
    column->addWidget(new DividerLine(white, 0.1, this));

    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // Resizable, so the rows stretch to the viewport's width; past maximumListHeight (280) the
    // list scrolls vertically only.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMaximumHeight(maximumListHeight);
    scroll->setWidget(m_rows);
    // Both the viewport and the rows are left unfilled, so the view's dark background shows
    // through.
    scroll->viewport()->setAutoFillBackground(false);
    m_rows->setAutoFillBackground(false);
    column->addWidget(scroll);
    // The stretch holds the search box and list at the top when the view is taller than they are.
    column->addStretch(1);

    connect(m_search, &QLineEdit::textChanged, this, &TemplatePickerView::rebuild);
    connect(&store, &TemplateStore::templatesChanged, this, &TemplatePickerView::rebuild);
    // The first build has no active template, so no row carries a check mark yet.
    rebuild();
}

TemplatePickerView::TemplatePickerView(AppState &appState, QWidget *parent)
    : TemplatePickerView(*appState.templateStore(), parent)
{
    // The delegating constructor has already built the rows once; this rebuilds them with the
    // check mark.
    setActiveTemplate(appState.activeTemplate());
    connect(&appState, &AppState::activeTemplateChanged, this,
            [this, &appState] { setActiveTemplate(appState.activeTemplate()); });
}

// Only spaces and tabs are trimmed from each end, then the key is lower-cased; "  Mail\t" becomes
// "mail" and matches "Email Draft". An empty or blank query keeps every enabled template, and a
// disabled one is never kept.
QList<Template> TemplatePickerView::filteredTemplates(const QList<Template> &templates, const QString &query)
{
    QString key = query;
    while (!key.isEmpty() && (key.front() == QLatin1Char(' ') || key.front() == QLatin1Char('\t')))
        key.remove(0, 1);
    while (!key.isEmpty() && (key.back() == QLatin1Char(' ') || key.back() == QLatin1Char('\t')))
        key.chop(1);
    key = key.toLower();
    QList<Template> result;
    for (const Template &tmpl : templates) {
        if (tmpl.isEnabled && (key.isEmpty() || tmpl.name.toLower().contains(key)))
            result.append(tmpl);
    }
    return result;
}

void TemplatePickerView::setActiveTemplate(const std::optional<Template> &active)
{
    m_active = active;
    rebuild();
}

QStringList TemplatePickerView::listedNames() const
{
    QStringList names;
    // Direct children only, so the labels inside each row are not counted; removed rows no longer
    // have this parent.
    for (const QAbstractButton *row : m_rows->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly))
        names << row->text();
    return names;
}

QString TemplatePickerView::checkedName() const
{
    for (const QAbstractButton *row : m_rows->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly)) {
        // The cast holds because rebuild() puts only PickerRows under m_rows; the first
        // check-marked row wins.
        if (static_cast<const PickerRow *>(row)->isCheckMarked())
            return row->text();
    }
    return {};
}

bool TemplatePickerView::clickTemplate(const QUuid &id)
{
    for (QAbstractButton *row : m_rows->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly)) {
        // A template hidden by the current search has no row, so the id is not found and the
        // result is false.
        if (row->property(templateIdProperty).toUuid() == id) {
            // click() emits clicked(), so picked() fires exactly as for a user's click.
            row->click();
            return true;
        }
    }
    return false;
}

void TemplatePickerView::rebuild()
{
    // A row may be the sender of the click being handled: it goes at the next turn.
    for (QAbstractButton *row : m_rows->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly)) {
        // Steps in this order: the row leaves the layout, stops painting, and is detached so the
        // findChildren() calls above no longer see it before it is deleted.
        m_rowsLayout->removeWidget(row);
        row->hide();
        row->setParent(nullptr);
        row->deleteLater();
    }
    for (const Template &tmpl : filteredTemplates(m_store.templates(), m_search->text())) {
        // With no active template, no row is checked.
        auto *row = new PickerRow(tmpl, m_active && m_active->id == tmpl.id, m_rows);
        // The template is captured by value, so picked() carries the template as it was at this
        // rebuild.
        connect(row, &QAbstractButton::clicked, this, [this, tmpl] { Q_EMIT picked(tmpl); });
        m_rowsLayout->addWidget(row);
    }
}
