#pragma once

#include "model/Note.h"
#include "model/NoteCategory.h"

#include <QScrollArea>

#include <functional>
#include <optional>

class DashboardStats;
class NoteStore;
class NoteTextIndex;
class QVBoxLayout;
class UserProfile;

// The statistics page: a banner counting the captured thoughts, four cards (notes, words,
// recording time, top category), the notes by category and the three newest captures. A tap
// on a category or a capture hands the choice to the main window. Redrawn whole whenever the
// store's notes or the custom categories change.
class DashboardView : public QScrollArea
{
    Q_OBJECT

public:
    DashboardView(NoteStore &store, NoteTextIndex &texts, UserProfile &profile, QWidget *parent = nullptr);

Q_SIGNALS:
    void selectNote(const QUuid &id);
    void selectCategory(const std::optional<NoteCategory> &category);

private:
    void rebuild();
    // Each part is built from the figures, or without them (null) while the notes are loading.
    QWidget *buildStatCards(const DashboardStats *stats);
    QWidget *topCategoryValue(const DashboardStats *stats);
    QWidget *buildBreakdownPanel(const DashboardStats *stats);
    QWidget *buildRecentPanel(const DashboardStats *stats);
    QWidget *panel(const QString &title, QVBoxLayout *&body);
    QWidget *panelNote(const DashboardStats *stats);

    NoteStore &m_store;
    NoteTextIndex &m_texts;
    UserProfile &m_profile;
    QWidget *m_content = nullptr;
};
