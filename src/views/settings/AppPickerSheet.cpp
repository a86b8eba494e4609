/*
 * Shows a fixed-size dialog that lists installed applications, with a search field that filters
 * the list; a click on a row toggles that application's id in the selection. The scan runs on a
 * worker thread each time the sheet is shown, and its watcher's finished signal stores the result.
 * Each change of scan result, search text or selection goes through refreshList, which deletes and
 * recreates every row. A stacked widget switches between the loading page at index 0 and the list
 * at index 1.
 */
#include "views/settings/AppPickerSheet.h"

#include "views/common/CardFrame.h"
#include "views/common/DividerLine.h"
#include "views/common/KitLabel.h"
#include "views/common/PaintedButton.h"
#include "views/common/SymbolIcon.h"
#include "views/common/SymbolView.h"
#include "views/common/ViewColors.h"
#include "views/common/ViewFont.h"
#include "views/common/WholeTextWidth.h"
#include "views/settings/SettingsControls.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QtConcurrent>
#include <QVBoxLayout>

namespace {

// Each item keeps its application id under this role; chosenRole sits at UserRole + 1, so the two
// never collide.
constexpr int idRole = Qt::UserRole;
constexpr qreal headlineSize = 13;
constexpr qreal rowTextSize = 13;
constexpr qreal searchBackgroundOpacity = 0.07;
constexpr int headerPadding = 12;
constexpr int rowHeight = 28;
constexpr int rowPadding = 10;
const ColorPair checkBlue = ColorPair::fixed(QStringLiteral("0a84ff"));

// A row: the name on one line and, when chosen, a blue check mark at the trailing edge.
class AppRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The text rectangle gives up the mark's width plus one padding even on unchosen rows, so a
    // name elides at the same width whether or not its check shows.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (option.state & QStyle::State_MouseOver)
            painter->fillRect(option.rect, ViewColors::secondaryText.color(0.08));
        const QRect content = option.rect.adjusted(rowPadding, 0, -rowPadding, 0);
        const int markSide = SymbolIcon::pixelSizeForFont(rowTextSize);
        const bool chosen = index.data(AppPickerSheet::chosenRole).toBool();
        painter->setFont(ViewFont::font(rowTextSize));
        painter->setPen(ViewColors::primaryText.color());
        const QRect textRect = content.adjusted(0, 0, -(markSide + rowPadding), 0);
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                          elidedToWidth(painter->font(), index.data().toString(), textRect.width()));
        if (chosen) {
            // The mark sits flush with the right edge of the padded content and is centred
            // vertically: for a row centred at y 14 and a mark of side 12, it spans y 8 to 20.
            SymbolIcon::paint(
                *painter,
                QRectF(content.right() - markSide, content.center().y() - markSide / 2.0, markSide, markSide),
                QStringLiteral("checkmark"), markSide, checkBlue.color());
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The row keeps the base width but always takes rowHeight, whatever the font metrics.
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), rowHeight);
    }
};

} // namespace

AppPickerSheet::AppPickerSheet(const QStringList &selection, const QStringList &folders, QWidget *parent)
    : QDialog(parent)
    , m_selection(selection)
    , m_folders(folders)
    , m_search(SettingsControls::makePlainField(QStringLiteral("Search"), ViewFont::font(rowTextSize),
                                                ViewColors::primaryText, this))
    , m_list(new QListWidget(this))
    , m_content(new QStackedWidget(this))
{
    setWindowTitle(QStringLiteral("Choose Apps"));
    setFixedSize(sheetWidth, sheetHeight);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(headerPadding, headerPadding, headerPadding, headerPadding);
    header->addWidget(new KitLabel(QStringLiteral("Choose Apps"),
                                   ViewFont::font(headlineSize, ViewFont::Weight::semibold),
                                   ViewColors::primaryText, this));
    header->addStretch(1);
    auto *done = new PaintedButton(QStringLiteral("Done"), this);
    done->setTextFont(ViewFont::font(headlineSize, ViewFont::Weight::semibold));
    done->setContentColor(ViewColors::brandOrange);
    connect(done, &PaintedButton::clicked, this, &QDialog::accept);
    header->addWidget(done);
    column->addLayout(header);
    column->addWidget(new DividerLine(Qt::Horizontal, this));

    auto *searchRow = new CardFrame(this);
    searchRow->setFill(ViewColors::secondaryText, searchBackgroundOpacity);
    auto *searchLayout = new QHBoxLayout(searchRow);
    searchLayout->setContentsMargins(12, 8, 12, 8);
    searchLayout->addWidget(new SymbolView(QStringLiteral("magnifyingglass"), rowTextSize,
                                           ViewColors::secondaryText, 0, searchRow));
    // The field was created with the dialog as its parent, so it is moved into the search row's
    // tinted background before the row layout takes it.
    m_search->setParent(searchRow);
    searchLayout->addWidget(m_search, 1);
    column->addWidget(searchRow);
    column->addWidget(new DividerLine(Qt::Horizontal, this));

    auto *loading = new QWidget(m_content);
    auto *loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addStretch(1);
    auto *spinner = new QProgressBar(loading);
    // A range of 0 to 0 makes QProgressBar show a busy animation instead of a percentage.
    spinner->setRange(0, 0);
    spinner->setMaximumWidth(120);
    spinner->setTextVisible(false);
    loadingColumn->addWidget(spinner, 0, Qt::AlignHCenter);
    loadingColumn->addWidget(new KitLabel(QStringLiteral("Loading apps…"), ViewFont::font(rowTextSize),
                                          ViewColors::secondaryText, loading),
                             0, Qt::AlignHCenter);
    loadingColumn->addStretch(1);
    m_content->addWidget(loading);

    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setItemDelegate(new AppRowDelegate(m_list));
    m_list->setMouseTracking(true);
    // Qt's selection highlight stays off; only the chosenRole check mark shows whether a row is
    // chosen.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setStyleSheet(QStringLiteral("QListWidget { background: transparent; }"));
    m_content->addWidget(m_list);
    column->addWidget(m_content, 1);

    // The id comes from idRole, so a toggle goes by id and not by the displayed name.
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { toggleApp(item->data(idRole).toString()); });
    // Other rows show from their first, not at the offset the user had scrolled the last ones to;
    // a tick keeps the rows, and the place.
    connect(m_search, &QLineEdit::textChanged, this, [this] {
        refreshList();
        m_list->scrollToTop();
    });
    // m_apps is written only here, so it stays empty until the first scan ends.
    connect(&m_scan, &QFutureWatcher<QList<InstalledApplications::Entry>>::finished, this, [this] {
        m_apps = m_scan.result();
        refreshList();
        Q_EMIT appsLoaded();
    });
}

QList<InstalledApplications::Entry> AppPickerSheet::filteredApps() const
{
    return InstalledApplications::filter(m_apps, m_search->text());
}

bool AppPickerSheet::isLoading() const
{
    // An empty result also counts as loading, so a scan that finds nothing shows the loading page.
    return m_apps.isEmpty();
}

void AppPickerSheet::toggleApp(const QString &id)
{
    // toggle returns a whole new list built from the old selection and m_apps. The rows are
    // rebuilt so the check marks follow, and the new list is then emitted.
    m_selection = InstalledApplications::toggle(m_selection, id, m_apps);
    refreshList();
    Q_EMIT selectionChanged(m_selection);
}

void AppPickerSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ViewColors::sheetBackground.color());
}

void AppPickerSheet::keyPressEvent(QKeyEvent *event)
{
    // "Done" is the default action; the search field passes Return on to the sheet.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Return and Enter always accept, even while typing in the search field.
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void AppPickerSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The scan restarts on every show; until it ends, the rows from the previous scan stay in
    // m_apps.
    loadApps();
}

void AppPickerSheet::loadApps()
{
    // A show that happens during a running scan is ignored, so the pending future is never
    // replaced.
    if (m_scan.isRunning())
        return;
    // Desktop entries are files: they are read off the main thread.
    m_scan.setFuture(QtConcurrent::run(InstalledApplications::scanWithRunning, m_folders, m_running));
}

void AppPickerSheet::refreshList()
{
    // Nothing found looks the same as still looking, as the list only shows found entries.
    m_content->setCurrentIndex(m_apps.isEmpty() ? 0 : 1);
    m_list->clear();
    for (const InstalledApplications::Entry &entry : filteredApps()) {
        auto *item = new QListWidgetItem(entry.name, m_list);
        item->setData(idRole, entry.id);
        item->setData(AppPickerSheet::chosenRole,
                      InstalledApplications::isChosen(m_selection, m_apps, entry));
        item->setToolTip(entry.id);
    }
}
