/*
 * Shows the number of notes in the store as one centred label, refreshed on every notesChanged.
 * Each time the widget is shown, it starts a reload of the notes without waiting for it.
 */
#include "views/main/MainWindowView.h"

#include "app/AppState.h"
#include "storage/NoteStore.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// showEvent starts this task and does not await it, so a failing reload is caught here rather than
// escaping the task.
QCoro::Task<> reloadQuietly(NoteStore *store)
{
    try {
        auto reloading = store->reloadNotes();
        co_await reloading;
    } catch (const std::exception &) {
        // The list keeps what it had; the next write reloads it again.
    }
}

} // namespace

MainWindowView::MainWindowView(AppState &appState, QWidget *parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_summary(new QLabel(this))
{
    setObjectName(QStringLiteral("MainWindowView"));
    auto *layout = new QVBoxLayout(this);
    m_summary->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_summary);
    connect(m_appState.noteStore(), &NoteStore::notesChanged, this, &MainWindowView::updateSummary);
    // Fills the label at once, before any notesChanged arrives.
    updateSummary();
}

void MainWindowView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    reloadQuietly(m_appState.noteStore());
}

void MainWindowView::updateSummary()
{
    // For example, 3 notes give "3 captures".
    m_summary->setText(QString::number(m_appState.noteStore()->notes().size()) + QStringLiteral(" captures"));
}
